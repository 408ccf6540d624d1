#pragma once
// The row of counts at the bottom of the picture card: likes (the icon marked once the viewer
// liked the picture), comments and tags, each an icon with its number, and at the right the
// share button, whose touch area reaches 20 points beyond it and which opens the share sheet
// for the picture. The counts take no taps. Main thread only.
#include <memory>
#include <string>

#include "models/CoreModels.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/view.h"

namespace kv {

class TimelineToolView : public ui::View {
 public:
  // The row's height in the card.
  static constexpr double kHeight = 32;
  // How far the share button's touch area reaches beyond its frame on every side.
  static constexpr double kShareTouchOutset = 20;

  // The four buttons; the card makes the row (0, 0, W - 20, 32).
  explicit TimelineToolView(const gfx::Rect& frame = {});
  std::string className() const override { return "TimelineToolView"; }

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  // Keeps the picture and shows its counts ("0" for none) and whether the viewer liked it.
  void setPictureModel(std::shared_ptr<PictureModel> pictureModel);

  // The counts from the left, 15 points apart; the share button 15 points from the right.
  void layoutSubviews() override;

  // Opens the share sheet for the picture (ShareManager::showShareSheetWithPicture).
  void timelineMoreButtonPressed();

  const std::shared_ptr<ui::Button>& likeButton() const { return likeButton_; }
  const std::shared_ptr<ui::Button>& commentButton() const { return commentButton_; }
  const std::shared_ptr<ui::Button>& tagButton() const { return tagButton_; }
  const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }

 private:
  std::shared_ptr<PictureModel> pictureModel_;
  std::shared_ptr<ui::Button> likeButton_;
  std::shared_ptr<ui::Button> commentButton_;
  std::shared_ptr<ui::Button> tagButton_;
  std::shared_ptr<ui::Button> moreButton_;
  // Lets the share button's action, which may outlive the row, tell that it is gone.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
