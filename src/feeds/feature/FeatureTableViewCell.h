#pragma once
// One picture of a feature article as a row: a white, shadowed card holding the square photo
// (with the goods pin card once it has loaded), the owner's avatar and name and the pin and like
// buttons under it; below the card the editor's title and description of the picture.
//
// The row likes the picture (like button or a double tap on the photo), shows or hides the pin
// card, opens the goods page from the pin card and the owner's profile from the avatar; a tap
// elsewhere is the list's. Sizes follow the main screen's height (667, 736, any other). The row
// height is a pure function of the picture, measured by the text system. Main thread only.
#include <memory>
#include <string>

#include "feeds/cells/PinCardView.h"
#include "feeds/cells/TimelineCellParts.h"
#include "models/CoreModels.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

// The editor's description as the row shows and measures it: system font 15 in the body colour,
// 5 points between lines.
gfx::AttributedString FeatureDescriptionAttributedText(const std::string& text);

class FeatureTableViewCell : public ui::TableViewCell, public timeline::PictureCardParts {
 public:
  static constexpr double kButtonSide = 25;

  // The card's size, the photo's side and the base row height on the main screen: 294 x 329,
  // 274 and 344 on a 667-point-high screen, 323 x 358, 303 and 373 on a 736-point one, else
  // 250 x 285, 230 and 300. The texts wrap at the card's width.
  static gfx::Size cardSize();
  static double photoSide();

  // The base height, 25 more with an editor title, and with an editor description its measured
  // height (at the card's width, unlimited) plus 30.
  static double heightForCellWithPicture(const PictureModel& picture);

  // The style is the table's business; the row always builds the same parts.
  explicit FeatureTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = "");
  std::string className() const override { return "FeatureTableViewCell"; }

  const std::shared_ptr<PictureModel>& picture() const { return picture_; }
  // Keeps the picture and fills the row anew; the pin button and card stay hidden until the
  // photo (at twice the screen's width) has loaded, and show then only for a picture with goods
  // that the row still shows.
  void setPicture(std::shared_ptr<PictureModel> picture);

  void layoutSubviews() override;

  // --- Actions ---
  // A double tap on the photo of a picture not yet liked is a tap on the like button.
  void pictureGestureHandle(ui::GestureRecognizer& recognizer);
  // Likes the picture behind the login gate: a bounce, the like sent at once, the picture
  // counted liked as the bounce ends (the row refilled if it still shows it) and the points
  // banner for an accepted like; a refused or failed one is taken back with a notice. The first
  // tap closes the button to further likes until then.
  void featureLikeButtonPressed();
  // Shows or hides the pin card; the pin button is selected while it shows.
  void featurePinButtonPressed();
  // The goods page of the first goods item.
  void featurePinImageButtonPressed();
  // The owner's profile.
  void avatarButtonPressed();

  // --- Parts ---
  const std::shared_ptr<ui::View>& cardView() const { return cardView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<PinCardView>& pinCardView() const { return pinCardView_; }

 private:
  void photoDidLoad(const std::shared_ptr<PictureModel>& picture, bool loaded);
  bool showsPicture(const std::shared_ptr<PictureModel>& picture) const { return picture && picture_ == picture; }

  std::shared_ptr<PictureModel> picture_;
  // The picture whose like this row has started; further likes of it are ignored.
  std::weak_ptr<PictureModel> liking_;

  std::shared_ptr<ui::View> cardView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<PinCardView> pinCardView_;
  // Lets the actions, which may outlive the row, tell that it is gone.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
