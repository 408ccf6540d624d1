/*
 * Keeps a content view that fills the cell, plus an optional background view and an optional
 * selected background view, stacked back to front as background, selected background, content. The
 * selected and highlighted flags decide together whether the selected background shows, and each
 * setter refreshes that visibility. prepareForReuse clears both flags through the virtual setters.
 * layoutSubviews sizes every view still attached to the cell to its bounds.
 */
#include "platform/ui/lists/collection_view_cell.h"

#include <nlohmann/json.hpp>

namespace ui {

namespace {

constexpr AutoresizingMask kFill = Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight;

}  // namespace

CollectionViewCell::CollectionViewCell(const gfx::Rect& frame)
    : CollectionReusableView(frame), contentView_(std::make_shared<View>(gfx::Rect({}, frame.size))) {
  contentView_->setAutoresizingMask(kFill);
  addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(ViewPtr view) {
  if (view == backgroundView_) return;
  // It is detached only while it is still this cell's subview, so a view the app has moved
  // elsewhere is left where it is.
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    backgroundView_->setAutoresizingMask(kFill);
    // Index 0 puts it behind the selected background and the content view.
    insertSubview(backgroundView_, 0);
  }
}

void CollectionViewCell::setSelectedBackgroundView(ViewPtr view) {
  if (view == selectedBackgroundView_) return;
  if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this)
    selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) {
    selectedBackgroundView_->setFrame(bounds());
    selectedBackgroundView_->setAutoresizingMask(kFill);
    // Above the background view, below the content.
    insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    // Hides the new view straight away unless the cell is selected or highlighted.
    updateSelectedBackground();
  }
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  updateSelectedBackground();
}

void CollectionViewCell::updateSelectedBackground() {
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::prepareForReuse() {
  CollectionReusableView::prepareForReuse();
  // Going through the virtual setters lets subclass overrides see the reset. The guards skip the
  // call when the state is already false.
  if (highlighted_) setHighlighted(false);
  if (selected_) setSelected(false);
}

void CollectionViewCell::layoutSubviews() {
  const gfx::Rect b = bounds();
  for (const ViewPtr* v : {&backgroundView_, &selectedBackgroundView_, &contentView_})
    if (*v && (*v)->superview() == this) (*v)->setFrame(b);
}

void CollectionViewCell::addDumpFields(nlohmann::json& node) const {
  CollectionReusableView::addDumpFields(node);
  node["selected"] = selected_;
  node["highlighted"] = highlighted_;
}

}  // namespace ui
