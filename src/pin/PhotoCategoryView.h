#pragma once
// The guesser's goods-kind chooser: three round buttons, "用的", "吃的" and "其他", in a column
// over the blurred, darkened photo, under a bar with a back button and "分享的好物是" and an
// optional prompt. It answers through PhotoCategorySelectBlock (1 dining, 2 shopping, 3 other,
// 0 back); after a kind it only hides itself, so its owner can show it again. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/Model.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"
#include "services/blur_view/blur_view.h"

namespace kv {

class PhotoCategoryView : public ui::View {
 public:
  using SelectBlock = std::function<void(long answer)>;

  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr int kBackTag = 1000;
  static constexpr int kUsefulTag = 1001;
  static constexpr int kEdibleTag = 1002;
  static constexpr int kOtherTag = 1003;
  static constexpr double kBarHeight = 44;

  // Built hidden. `showNavbar` leaves 20 points for the status bar above the bar; `text`, when
  // not empty, is the prompt under the bar.
  PhotoCategoryView(const gfx::Rect& frame, gfx::ImagePtr image, Text text, bool showNavbar);
  PhotoCategoryView(const gfx::Rect& frame, gfx::ImagePtr image)
      : PhotoCategoryView(frame, std::move(image), Text(), false) {}
  ~PhotoCategoryView() override;
  std::string className() const override { return "PhotoCategoryView"; }

  bool showNavbar() const { return showNavbar_; }
  const Text& text() const { return text_; }
  const SelectBlock& photoCategorySelectBlock() const { return selectBlock_; }
  void setPhotoCategorySelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }

  const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<svc::BlurView>& blurView() const { return blurView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::View>& line() const { return line_; }
  // Null without a prompt.
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Button>& edibleButton() const { return edibleButton_; }
  const std::shared_ptr<ui::Button>& usefulButton() const { return usefulButton_; }
  const std::shared_ptr<ui::Button>& otherButton() const { return otherButton_; }

  // Shows the view; the prompt and the buttons rise 0.2 s later in 0.3 s. Animated, the view
  // itself first fades in over 0.3 s after 0.1 s; not animated, its alpha is left as it is.
  void startShowWithAnimated(bool animated);
  // Hides the view, animated after a 0.2 s fade; `remove` also takes it and its subviews off
  // their superviews.
  void hiddenWithAnimated(bool animated, bool remove);
  // Answers the sender's kind (0 for back) when the block is set, then hides: for good after
  // back, kept for a kind.
  void categoryButtonPressed(ui::Control& sender);

 private:
  Text text_;
  bool showNavbar_;
  SelectBlock selectBlock_;
  std::shared_ptr<ui::ImageView> backgroundView_;
  std::shared_ptr<svc::BlurView> blurView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Button> edibleButton_;
  std::shared_ptr<ui::Button> usefulButton_;
  std::shared_ptr<ui::Button> otherButton_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
