#pragma once
// The content of the owner pin step: the square photo, a pin the owner drops on it with a tap
// and drags with a finger, a badge with the goods item's initial that replaces the pin once an
// item is picked, a mark and a tip under the photo, and the "修改" button along the bottom. It
// keeps the pin point, tells its screen of taps on the pin, the badge and "修改" through
// PinActionEvent, and is told when an item was picked, when the user gave up without one, and
// the goods kind whose texts it shows. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/Model.h"
#include "pin/PinMotion.h"
#include "pin/PinnedPhotoView.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace kv {

class PinPhotoContentView : public PinnedPhotoView {
 public:
  // Told the centre of the tapped pin or badge, in the photo's points.
  using PinActionEvent = std::function<void(gfx::Point point)>;

  static constexpr gfx::Color kTipColor = style::kBorder;
  static constexpr gfx::Color kBadgeLetterColor = kPinBadgeLetterColor;
  static constexpr gfx::Color kHairlineColor = style::kDarkHairline;

  // The tip before a pick and the first line of the tip after one, for goods kind `kind`.
  static std::string tipText(long kind);
  static std::string pickedLine(long kind);
  // What the badge shows for a goods item titled `title`: its first character as a reader sees
  // one, upper-cased; "" for no title.
  static std::string badgeInitial(const Text& title);

  // The photo as a square of the frame's width at the top, the pin point at the middle of a
  // screen-wide photo, the kind's tip shown; the pin, the badge and "修改" hidden.
  PinPhotoContentView(const gfx::Rect& frame, gfx::ImagePtr image, long goodsType);
  ~PinPhotoContentView() override;
  std::string className() const override { return "PinPhotoContentView"; }

  long goodsType() const { return goodsType_; }
  // Stores the kind and its tip; while no goods item shows, the tip label takes it at once.
  void setGoodsType(long goodsType);
  const std::string& pinTipText() const { return pinTipText_; }

  const std::shared_ptr<ui::ImageView>& tipImageView() const { return tipImageView_; }
  const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }
  const std::shared_ptr<ui::Button>& modifyButton() const { return modifyButton_; }

  const PinActionEvent& pinActionEvent() const { return pinActionEvent_; }
  void setPinActionEvent(PinActionEvent action) { pinActionEvent_ = std::move(action); }

  // A goods item titled `title` was picked: the badge with its initial where the pin point is,
  // "修改", and the title quoted under the kind's line in the tip (the line alone without a
  // title).
  void handlePinSelectedCompletion(const Text& title);
  // Back to the unplaced state: no pin, badge or "修改", the mark and the kind's tip. The pin
  // point stays.
  void resetPinView();

  // PinActionEvent with the sender's centre, or for "修改" the badge's; nothing when unset.
  void pinButtonPressed(ui::Control& sender) override;
  void modifyButtonPressed(ui::Control& sender);

 private:
  // The before-pick tip, sized to fit under the mark.
  void showTip();
  // The tip's height fitted to its width, and the tip placed at `y` with it.
  double tipHeight() const;
  void placeTip(double y);
  void reportPinAction(gfx::Point point);

  long goodsType_;
  std::string pinTipText_;
  std::shared_ptr<ui::ImageView> tipImageView_;
  std::shared_ptr<ui::Label> tipLabel_;
  std::shared_ptr<ui::Button> modifyButton_;
  PinActionEvent pinActionEvent_;
};

}  // namespace kv
