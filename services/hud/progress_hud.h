#pragma once
// The text and progress overlay: a dark rounded box in the middle of a view (or the window)
// holding a spinner and a label ("busy"), or the label alone ("text"), with an optional smaller
// detail text under it. The overlay covers the whole view it is shown on; its background is
// clear. A busy overlay takes every touch there while it is up, so nothing under it can be used
// meanwhile; a text overlay only tells, and lets every touch through to what lies under it.
//
// It fades in and out (kFadeDuration) on the run loop's clock; hide(animated, delay) hides it
// later on the same clock. Once hidden it stays in its superview unless it was told to remove
// itself on hide, as every caller in the app does. Main thread only, like every view.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/observer_token.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace svc {

enum class ProgressHUDMode {
  Indeterminate,  // busy: the spinner above the label
  Text,           // the label alone
};

class ProgressHUD : public ui::View {
 public:
  // How long showing and hiding fade, in seconds.
  static constexpr double kFadeDuration = 0.3;
  // Room between the box's edge and its content, and between the spinner and the label.
  static constexpr double kMargin = 20;
  static constexpr double kPadding = 4;
  static constexpr double kCornerRadius = 10;

  // A hidden overlay covering `frame`, in busy mode without text. Prefer showHUDAddedTo.
  explicit ProgressHUD(const gfx::Rect& frame = {});
  ~ProgressHUD() override;

  std::string className() const override { return "ProgressHUD"; }

  // --- Showing on a view ---

  // Makes an overlay over `view`'s bounds (following its size), adds it in front of `view`'s
  // subviews and shows it. Returns the overlay.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(ui::View& view, bool animated);
  // The front-most overlay that is a direct subview of `view` and has not been hidden; null
  // when there is none.
  static std::shared_ptr<ProgressHUD> HUDForView(const ui::View& view);
  // Every such overlay, back to front.
  static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const ui::View& view);
  // Hides (and, as it removes itself on hide, takes away) the front-most overlay of `view`;
  // false when there is none.
  static bool hideHUDForView(ui::View& view, bool animated);
  // Hides every overlay of `view`; returns how many.
  static size_t hideAllHUDsForView(ui::View& view, bool animated);

  // Shows the overlay where it is (it should already be in a superview): fades in when
  // animated. Calling it again while it is up does nothing; calling it while it fades out
  // brings it back (the pending removal is dropped). Cancels a pending delayed hide.
  void show(bool animated);
  // Hides the overlay: fades out when animated, then (or at once) hides it, and takes it out
  // of its superview when removeFromSuperViewOnHide is set. Nothing when it is not up.
  void hide(bool animated);
  // Hides it `delay` seconds from now on the main run loop's clock (a delay of 0 or less: at
  // the next turn). A later call replaces the earlier one; show() or hide() drops it. The
  // pending hide does not keep the overlay alive.
  void hide(bool animated, double delay);
  // Whether the overlay is up (shown and not hidden since), fading in included.
  bool isShowing() const { return showing_; }

  // --- Look ---

  ProgressHUDMode mode() const { return mode_; }
  // Switches between busy and text; may be called while the overlay is up (the box is laid
  // out again).
  void setMode(ProgressHUDMode mode);
  // The main text, bold 16 points, white, wrapped within the box's widest (the overlay's width
  // less four margins; the box grows in height); "" shows none.
  const std::string& labelText() const;
  void setLabelText(std::string text);
  // The detail text under it, bold 12 points, white, wrapped; "" shows none.
  const std::string& detailsLabelText() const;
  void setDetailsLabelText(std::string text);
  // Whether hiding also takes the overlay out of its superview (false by default).
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

  // The box in the overlay's bounds (laid out): centred, wrapping the spinner and texts.
  gfx::Rect boxFrame() const;

  // Places the box, spinner and texts.
  void layoutSubviews() override;
  // Busy: the overlay itself, wherever it covers. Text: nothing, so the touch goes to the view
  // under it.
  ui::ViewPtr hitTest(gfx::Point point) override;
  // Takes the touches that reach it, so they do not go on to the views under it or its
  // superview.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override {}
  void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override {}
  void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override {}
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override {}
  // Refuses the recognisers of the views behind it (a tap on a list, a back swipe) for touches
  // that come down on it.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
  // "mode": "indeterminate" or "text"; "showing": boolean.
  void addDumpFields(nlohmann::json& node) const override;

 private:
  void finishHide();
  void updateIndicator();

  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::Label> detailsLabel_;
  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  bool removeOnHide_ = false;
  bool showing_ = false;
  unsigned generation_ = 0;  // changes at every show and hide; stale fade completions check it
  fnd::TaskHandle delayedHide_;
  // The box stays in the part of the overlay the keyboard leaves: laid out again as it moves.
  std::vector<fnd::ObserverToken> keyboardObservers_;
};

}  // namespace svc
