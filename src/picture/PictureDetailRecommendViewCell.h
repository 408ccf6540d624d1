#pragma once
// One row of related pictures under a picture's detail: "猜你喜欢" on the left, the group's
// source on the right ("来自话题：#<title>" for a topic's group, "来自：#<title>" for another
// source, nothing for type 2), and the group's pictures as a horizontally scrolling strip of
// 85-point square thumbnails 2 points apart. A thumbnail tap reports its index and the group's
// pictures to the list; a tap elsewhere is an ordinary selection of the row. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "models/CoreModels.h"
#include "models/RecordModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

class PictureDetailRecommendViewCell : public ui::CollectionViewCell {
 public:
  using PictureItemAtIndexAction = std::function<void(std::int64_t index, const ModelList<PictureModel>& pictures)>;

  static constexpr char kText[] = "猜你喜欢";
  static constexpr double kThumbnailSide = 85;
  static constexpr double kThumbnailPitch = 87;
  static constexpr int kFirstThumbnailTag = 1000;
  static constexpr gfx::Color kThumbnailBackground = gfx::Color::rgb(244, 242, 238);

  explicit PictureDetailRecommendViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "PictureDetailRecommendViewCell"; }

  const std::shared_ptr<RecommendModel>& recommend() const { return recommend_; }
  // Shows `recommend` (none shows an empty group): the source text and a new strip, nothing of
  // the group shown before left.
  void setRecommend(std::shared_ptr<RecommendModel> recommend);
  const PictureItemAtIndexAction& pictureItemAtIndexAction() const { return pictureItemAtIndexAction_; }
  void setPictureItemAtIndexAction(PictureItemAtIndexAction action) { pictureItemAtIndexAction_ = std::move(action); }

  // A thumbnail's tap: the block, when set, with the thumbnail's index and the group's pictures.
  void imageButtonPressed(const ui::Button& button);

  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

 private:
  gfx::Rect stripFrame() const;

  std::shared_ptr<RecommendModel> recommend_;
  PictureItemAtIndexAction pictureItemAtIndexAction_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ScrollView> scrollView_;
};

}  // namespace kv
