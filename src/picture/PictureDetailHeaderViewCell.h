#pragma once
// The first item of a picture's detail list: the square photo with the goods pin card on it; a
// two-page pager over the photo whose second page holds the picture's tag cloud over a dimmed,
// blurred copy of the photo (page dots 10 points above the photo's bottom); the owner row
// (avatar, name, age); the description; the topic the picture joined; and, when it has likes, the
// likers strip with the count and a button to the full list. Every tap goes through
// GlobalManager: the owner's and the likers' profiles, the goods page, the topic page, the
// likers list and, for a tag in the cloud, the related-content screen of that tag. The detail
// list drives the tag page from outside (updateTags, showTagCloudView, hiddenTagCloudView).
//
// The height is a pure function of the picture and the screen width measured by the text system;
// no cell is built for it. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "feeds/cells/PictureHorizontalView.h"
#include "feeds/cells/PinCardView.h"
#include "models/CoreModels.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "platform/ui/lists/scroll_view.h"
#include "services/blur_view/blur_view.h"
#include "tags/TagCloudView.h"

namespace kv {

class PictureDetailHeaderViewCell : public ui::CollectionViewCell {
 public:
  static constexpr double kProgressSide = 60;
  // After the photo arrives, the backdrop of a picture with tags is prepared this much later.
  static constexpr double kBlurDelay = 0.5;
  static constexpr double kAvatarSide = 35;

  // The header's height for `picture` on the main screen (W wide): the photo (W), the owner row
  // (12 + 35 + 10), the description at W - 20, the topic line (15 without a topic) and the
  // likers block (70, only with likes).
  static double heighForCelltWithPictureModel(const PictureModel& picture);
  // The description as the header draws and measures it: system font 14.5 in the body colour,
  // 3 points between lines.
  static gfx::AttributedString descriptionText(const PictureModel& picture);
  // The more button's title: the count below 1000, else whole thousands and "k" (1999 → "1k").
  static std::string moreLikeTitle(std::int64_t likeCount);

  explicit PictureDetailHeaderViewCell(const gfx::Rect& frame = {});
  ~PictureDetailHeaderViewCell() override;
  std::string className() const override { return "PictureDetailHeaderViewCell"; }

  const std::shared_ptr<PictureModel>& picture() const { return picture_; }
  // Shows `picture` (never changed here): the photo at twice the screen width with a progress
  // ring, the owner row, texts, topic, likers and page dots. Backdrop and pin card stay hidden
  // until the photo arrives.
  void setPicture(std::shared_ptr<PictureModel> picture);

  // Turns to the tag page (animated) and lets the pager scroll; `tags`, when given, fill the
  // cloud at once. Arriving on the tag page fills it with the picture's own tags.
  void updateTags(const std::optional<ModelList<TagModel>>& tags);
  // The same without a list.
  void showTagCloudView();
  // Back to the photo page, no more swiping, no dots; only for a picture without tags.
  void hiddenTagCloudView();

  // The pager's scrolling: backdrop alpha p and pin card 1 - p for p = offset / width; resting
  // on a page sets the dots, and fills (page 1) or empties (page 0) the cloud.
  void scrollViewDidScroll(ui::ScrollView& scrollView);

  void pictureDetailAvatarPressed();
  void pinButtonPressed();
  void takeTopicButtonPressed();
  void moreLikeButtonPressed();

  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<svc::BlurView>& blurView() const { return blurView_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<TagCloudView>& tagCloudView() const { return tagCloudView_; }
  const std::shared_ptr<PinCardView>& pinButton() const { return pinButton_; }
  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Button>& takeTopicButton() const { return takeTopicButton_; }
  const std::shared_ptr<ui::Label>& likeCountLabel() const { return likeCountLabel_; }
  const std::shared_ptr<PictureHorizontalView>& likedUsersView() const { return likedUsersView_; }
  const std::shared_ptr<ui::Button>& moreLikeButton() const { return moreLikeButton_; }
  const std::shared_ptr<ui::ImageView>& centerLineView() const { return centerLineView_; }
  const std::shared_ptr<ui::ImageView>& bottomLineView() const { return bottomLineView_; }

 private:
  class PagerDelegate;
  // The photo of `shown` arrived (or failed): pin card and backdrop, if the cell still shows it.
  void photoDidArrive(const std::shared_ptr<PictureModel>& shown, bool loaded);
  void turnToTagPage();
  bool hasTags() const { return picture_ && !picture_->tags.empty(); }
  bool hasGoods() const { return picture_ && !picture_->goods_list.empty() && picture_->goods_list.front(); }

  std::shared_ptr<PictureModel> picture_;
  std::shared_ptr<PagerDelegate> pagerDelegate_;

  std::shared_ptr<ui::ImageView> pictureView_;
  std::shared_ptr<svc::BlurView> blurView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<TagCloudView> tagCloudView_;
  std::shared_ptr<PinCardView> pinButton_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Button> takeTopicButton_;
  std::shared_ptr<ui::Label> likeCountLabel_;
  std::shared_ptr<PictureHorizontalView> likedUsersView_;
  std::shared_ptr<ui::Button> moreLikeButton_;
  std::shared_ptr<ui::ImageView> centerLineView_;
  std::shared_ptr<ui::ImageView> bottomLineView_;
};

}  // namespace kv
