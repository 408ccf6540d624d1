/*
 * Lays out a section heading as a white panel, inset by the cell margin on the top and both sides.
 * The label sits inside it, vertically centred, and the divider lies just below the panel. setText
 * stores the text and asks for layout. layoutSubviews then takes the panel's width from the
 * current bounds and keeps its 30-point height, so a reused header of another width still fits.
 */
#include "feeds/recommend/RecommendSectionHeaderView.h"

#include "base/Style.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"

namespace kv {

namespace {

constexpr double kInset = style::kCellMargin;
constexpr double kPanelHeight = 30;

// If the "line" image can't be loaded, the divider collapses to zero height instead of failing.
double lineHeight(const ui::ImageView& line) { return line.image() ? line.image()->size().height : 0; }

}  // namespace

RecommendSectionHeaderView::RecommendSectionHeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
  // The 30-point height is set only here; later layouts change just the width.
  contentView_ = std::make_shared<ui::View>(gfx::Rect{kInset, kInset, frame.width() - 2 * kInset, kPanelHeight});
  contentView_->setBackgroundColor(gfx::Color::whiteColor());
  addSubview(contentView_);
  textLabel_ = std::make_shared<ui::Label>();
  textLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textLabel_->setTextColor(style::kText);
  contentView_->addSubview(textLabel_);
  lineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));
  contentView_->addSubview(lineView_);
}

void RecommendSectionHeaderView::setText(const std::string& text) {
  text_ = text;
  textLabel_->setText(text);
  setNeedsLayout();
}

void RecommendSectionHeaderView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  const double W = bounds().width();
  contentView_->setFrame({kInset, kInset, W - 2 * kInset, contentView_->frame().height()});
  const gfx::Rect panel = contentView_->bounds();
  textLabel_->sizeToFit();
  const gfx::Size label = textLabel_->frame().size;
  // Example: a 30-point panel and an 18-point label give y = (30 - 18) / 2 = 6.
  textLabel_->setFrame({kInset, (panel.height() - label.height) / 2, label.width, label.height});
  // Just outside the panel's lower edge.
  lineView_->setFrame({0, panel.height(), panel.width(), lineHeight(*lineView_)});
}

}  // namespace kv
