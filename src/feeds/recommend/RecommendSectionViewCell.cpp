/*
 * Adds a divider to the discover card's content view and pins it to the card's bottom edge. On
 * user cards the picture strip is cleared in two ways: its pictures are emptied, and its frame is
 * zeroed after the base layout.
 */
#include "feeds/recommend/RecommendSectionViewCell.h"

#include "platform/graphics/image.h"

namespace kv {

RecommendSectionViewCell::RecommendSectionViewCell(const gfx::Rect& frame) : DiscoverListViewCell(frame) {
  lineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));
  contentView()->addSubview(lineView_);
}

void RecommendSectionViewCell::setShowSeparatorLine(bool show) {
  showSeparatorLine_ = show;
  lineView_->setHidden(!show);
  setNeedsLayout();
}

void RecommendSectionViewCell::setUserModel(std::shared_ptr<UserModel> user) {
  DiscoverListViewCell::setUserModel(std::move(user));
  // The discover card would lay the strip from above this low card's top over its avatar.
  pictureView()->setPictures({});
}

void RecommendSectionViewCell::layoutSubviews() {
  DiscoverListViewCell::layoutSubviews();
  // This must run after the base layout, or the base's strip frame would overwrite it.
  if (userModel()) pictureView()->setFrame({});
  const double W = bounds().width(), H = bounds().height();
  const double h = lineView_->image() ? lineView_->image()->size().height : 0;
  // The divider's bottom meets the cell's bottom: with H = 58 and h = 1, y = 57.
  lineView_->setFrame({0, H - h, W, h});
}

}  // namespace kv
