#pragma once
// The 35-point banner that slides up at the bottom of the current screen, in two forms:
// - counts: one icon and number per kind of unread message, on blue, for 10 s; a tap opens the
//   messages tab (popping the current tab to its root first);
// - notices: one image and a short text on grey (points awarded, a refusal), for the caller's
//   delay; taps are ignored.
// Both start just below the screen's bottom edge, spring up to rest above the tab bar (or the
// bottom bar of the picture pages) or at the bottom edge, stay `afterDelay` seconds, spring down
// again and remove themselves, then run `DismissBlock`. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "models/MessageNewCountModel.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/view.h"

namespace kv {

class MessageBannerView : public ui::View {
 public:
  using Block = std::function<void()>;

  static constexpr double kBannerHeight = 35;
  // The tab bar, and the tool bar at the bottom of the picture pages.
  static constexpr double kBottomBarHeight = 49;
  static constexpr double kCountDelay = 10;
  static constexpr double kAnimationDuration = 0.6;
  static constexpr double kSpringDamping = 0.7;
  static constexpr double kSpringVelocity = 0.3;
  // The messages tab of the root tab bar.
  static constexpr size_t kMessagesTabIndex = 3;

  // A notice banner (see the constructor below), not yet shown.
  static std::shared_ptr<MessageBannerView> bannerWithImage(gfx::ImagePtr image, const std::string& text,
                                                            double afterDelay);

  // The notice form: grey, one button over the whole banner showing `image` and `text` in
  // white, leaving after `afterDelay` seconds. Taps are ignored.
  MessageBannerView(gfx::ImagePtr image, std::string text, double afterDelay);
  // The count form: blue, one icon-and-count button per kind with unread messages, left to
  // right, leaving after 10 s. A null model shows no button.
  explicit MessageBannerView(std::shared_ptr<MessageNewCountModel> countModel);

  std::string className() const override { return "MessageBannerView"; }

  // Shows the banner, resting above a bottom bar when the current screen is a tab root (its
  // navigation stack holds one screen) or one of the picture pages, else at the bottom edge.
  void show();
  // Adds the banner to the current screen's view and springs it up to rest; with `hasTabbar`
  // it starts behind the 49-point bar and rests on top of it. Once resting, `dismiss` follows
  // `afterDelay` seconds later. Without a current screen the banner goes through the same
  // timing off screen, so its `DismissBlock` still runs. A banner is shown once.
  void showWithHasTabbar(bool hasTabbar);
  // Cancels the timed leave, springs the banner down by its height while fading it out, then
  // removes it and runs `DismissBlock`. Only the first call does anything.
  void dismiss();

  // One icon-and-count button of the count form: the image with the text in white system 13
  // after it, 5 points apart, as wide as both and as high as the banner; it takes no touches.
  static std::shared_ptr<ui::Button> buttonWithImage(const gfx::ImagePtr& image, const std::string& text);

  // The count form's tap: leaves, pops the current tab to its root, selects the messages tab.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

  // Run once, after the banner has left the screen.
  const Block& DismissBlock() const { return dismissBlock_; }
  void setDismissBlock(Block block) { dismissBlock_ = std::move(block); }
  // The notice form's one button; null in the count form.
  const std::shared_ptr<ui::Button>& bannerButton() const { return bannerButton_; }
  const gfx::ImagePtr& image() const { return image_; }
  const std::string& text() const { return text_; }
  double afterDelay() const { return afterDelay_; }
  void setAfterDelay(double seconds) { afterDelay_ = seconds; }
  const std::shared_ptr<MessageNewCountModel>& countModel() const { return countModel_; }
  bool isTipMessage() const { return isTipMessage_; }

 private:
  // Lays out the count form's buttons from the model.
  void commonInit();
  static gfx::Rect startFrame();

  Block dismissBlock_;
  std::shared_ptr<ui::Button> bannerButton_;
  gfx::ImagePtr image_;
  std::string text_;
  double afterDelay_ = 0;
  std::shared_ptr<MessageNewCountModel> countModel_;
  bool isTipMessage_ = false;

  bool shown_ = false;
  bool dismissing_ = false;
  fnd::TaskHandle scheduledDismiss_;
};

}  // namespace kv
