#pragma once
// The content of the guess-the-goods screen: the guessed picture's square photo under the
// navigation bar, the badge the guesser drags to the goods, a tip naming the owner (and, once an
// item is picked, its title) and "嗯，提交" along the bottom. It tells its screen of badge taps
// and of the submission through PinActionEvent and is told when an item was picked. No
// networking. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "pin/PinnedPhotoView.h"
#include "platform/foundation/url.h"
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace kv {

class PicturePinView : public PinnedPhotoView {
 public:
  // `submit` false: the badge was tapped; true: "嗯，提交". The point is the badge's centre in
  // the photo's points.
  using PinActionEvent = std::function<void(bool submit, gfx::Point point)>;

  static constexpr gfx::Color kDarkTextColor = style::kText;
  static constexpr gfx::Color kTipGreyColor = style::kSecondaryText;
  static constexpr double kPhotoTop = style::kTopBarsHeight;
  static constexpr double kSubmitHeight = 44;

  // The address of the photo of `picture` as the picture page showed it: twice the screen width
  // square ("?imageView/1/w/750/h/750" on a 375-point screen); none without a usable "src".
  static std::optional<fnd::URL> photoURL(const PictureModel& picture);
  // That photo, read from the image downloader's disk cache only; null when not cached.
  static gfx::ImagePtr cachedPhoto(const PictureModel& picture);
  // The tip: "<owner>\n照片中分享的好物是", then a line with the title in curly quotes, or an
  // empty line without a title.
  static gfx::AttributedString tipText(const Text& ownerName, const std::string& title);

  PicturePinView(const gfx::Rect& frame, std::shared_ptr<PictureModel> pictureModel);
  ~PicturePinView() override;
  std::string className() const override { return "PicturePinView"; }

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }
  const std::shared_ptr<ui::Button>& modifyButton() const { return modifyButton_; }

  const PinActionEvent& pinActionEvent() const { return pinActionEvent_; }
  void setPinActionEvent(PinActionEvent action) { pinActionEvent_ = std::move(action); }

  // A goods item titled `title` was picked: the badge with its initial where it stands,
  // "嗯，提交", and the title quoted in the tip.
  void handlePinSelectedCompletion(const Text& title);

  // The badge tapped (the guess screen reopens the search).
  void pinButtonPressed(ui::Control& sender) override;
  void modifyButtonPressed(ui::Control& sender);

 private:
  void placeTip(double gapUnderPhoto);
  void reportPinAction(bool submit, gfx::Point point);

  std::shared_ptr<PictureModel> pictureModel_;
  std::shared_ptr<ui::Label> tipLabel_;
  std::shared_ptr<ui::Button> modifyButton_;
  PinActionEvent pinActionEvent_;
};

}  // namespace kv
