/*
 * The goods page's section header. The constructor creates every subview once and wires the share
 * button and the list/grid switch through anchor_. setGoodsModel fills the image, name and
 * description, then asks for layout. layoutSubviews places the image, name and description from
 * the top, and the separator, share button and switch against the bottom bar.
 * HeightForHeaderWithGoodsModel measures the description with the same descriptionText the label
 * shows, so the reserved height follows the shown text.
 */
#include "goods/GoodsDetailHeaderView.h"

#include <algorithm>

#include "Managers/ShareManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/screen.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kLineSpacing = 2;
constexpr double kNameGap = 10;
constexpr double kDescriptionTopGap = 10;
constexpr double kSeparatorAboveBottom = 44.5;
const gfx::Rect kSwitchFrame{0, 0, 90, 44};
constexpr double kStripeHeight = 3;

// The description as shown, and as measured for the header's height.
gfx::AttributedString descriptionText(const GoodsModel& goods) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kCardTextSize);
  attributes.foregroundColor = style::kText;
  // Both the label and the height measurement take this 2-point spacing from here, so they agree.
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = kLineSpacing};
  // A missing or empty description is replaced by kNoDescriptionText, so the placeholder is both
  // shown and measured.
  const bool described = goods.desc && !goods.desc->empty();
  return gfx::AttributedString(described ? *goods.desc : GoodsDetailHeaderView::kNoDescriptionText, attributes);
}

}  // namespace

GoodsDetailHeaderView::GoodsDetailHeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
  setBackgroundColor(gfx::Color::whiteColor());

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kImageSide, kImageSide});
  // A corner radius of half the 30-point side, 15, makes the button round.
  addRoundedCorners(*avatarButton_, kImageSide / 2, 1, style::kHairline);
  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  nameLabel_->setTextColor(style::kAccent);
  descLabel_ = std::make_shared<ui::Label>();
  descLabel_->setFont(gfx::Font::systemFont(style::kCardTextSize));
  descLabel_->setTextColor(style::kText);
  // Zero lines lets the description wrap freely, matching the unbounded 1e7 height used when
  // measuring it.
  descLabel_->setNumberOfLines(0);
  lineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));

  shareButton_ = std::make_shared<ui::Button>();
  shareButton_->setImage(gfx::Image::named("topic_header_button_share"), ui::ControlStates::Normal);
  shareButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                          fnd::weakBind(anchor_, this, &GoodsDetailHeaderView::goodsHeaderShareButtonPressed));

  std::vector<gfx::ImagePtr> images, selected;
  // Builds names such as "topic_detail_list_normal" and "topic_detail_grid_selected". List comes
  // first, so segment 0 is list and 1 is grid, as kListSegment and kGridSegment say.
  for (const char* style : {"list", "grid"}) {
    images.push_back(gfx::Image::named(std::string("topic_detail_") + style + "_normal"));
    selected.push_back(gfx::Image::named(std::string("topic_detail_") + style + "_selected"));
  }
  segmentedControl_ = std::make_shared<svc::SegmentedControl>(images, selected, kSwitchFrame);
  segmentedControl_->setSelectionStyle(svc::SegmentedControl::SelectionStyle::FullWidthStripe);
  segmentedControl_->setSelectionIndicatorLocation(svc::SegmentedControl::IndicatorLocation::Down);
  segmentedControl_->setSelectionIndicatorHeight(kStripeHeight);
  segmentedControl_->setSelectionIndicatorColor(style::kAccent);
  // Grid is selected before the ValueChanged action is added. This starting choice is never handed
  // to goodsStyleChangeAction; only later switch changes are.
  segmentedControl_->setSelectedSegmentIndex(kGridSegment);
  segmentedControl_->addAction(this, ui::ControlEvent::ValueChanged,
                               fnd::weakBind(anchor_, this, &GoodsDetailHeaderView::segmentedControlChange));

  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{avatarButton_, nameLabel_, descLabel_, lineView_,
                                                                    shareButton_, segmentedControl_})
    addSubview(view);
}

double GoodsDetailHeaderView::HeightForHeaderWithGoodsModel(const std::shared_ptr<GoodsModel>& goods) {
  if (!goods) return 0;
  // On a 375-wide screen the width is 345. A description 40 high gives 40 + 15 + 99 = 154; one of
  // zero height gives 99.
  const double width = ui::Screen::main().bounds().width() - 2 * kEdge;
  const double description = heightWithConstraints(descriptionText(*goods), {width, 1e7});
  return description > 0 ? description + kDescriptionGap + kBaseHeight : kBaseHeight;
}

void GoodsDetailHeaderView::setGoodsModel(std::shared_ptr<GoodsModel> goods) {
  goodsModel_ = std::move(goods);
  const GoodsModel empty;
  // A null record is shown as a default GoodsModel. This clears the name and shows the placeholder
  // description.
  const GoodsModel& shown = goodsModel_ ? *goodsModel_ : empty;
  svc::setImageWithURL(avatarButton_, imageURLWithAddress(shown.picture_src), ui::ControlStates::Normal,
                       gfx::Image::named("image_placeholder70"));
  nameLabel_->setText(shown.title.value_or(""));
  descLabel_->setAttributedText(descriptionText(shown));
  setNeedsLayout();
}

void GoodsDetailHeaderView::goodsHeaderShareButtonPressed() {
  if (goodsModel_) ShareManager::sharedManager()->showShareSheetWithGoodsModel(goodsModel_);
}

void GoodsDetailHeaderView::segmentedControlChange() {
  // Works on a copy of the action, so the call still runs even if the action is replaced
  // meanwhile. With no action set, nothing happens.
  if (auto action = goodsStyleChangeAction_) action(segmentedControl_->selectedSegmentIndex());
}

void GoodsDetailHeaderView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();

  avatarButton_->setFrame({kEdge, kEdge, kImageSide, kImageSide});
  const gfx::Rect image = avatarButton_->frame();

  nameLabel_->sizeToFit();
  const gfx::Size name = nameLabel_->frame().size;
  const double nameX = image.maxX() + kNameGap;
  // The name starts 10 right of the image and is centred on it vertically. Its width is capped so
  // it ends 15 before the right edge.
  nameLabel_->setFrame({nameX, image.midY() - name.height / 2, std::min(name.width, w - nameX - kEdge), name.height});

  // The width is fixed before sizeToFit, so the text wraps at w - 30. That is the measuring width
  // when the header spans the screen.
  descLabel_->setFrame({0, 0, w - 2 * kEdge, 0});
  descLabel_->sizeToFit();
  const gfx::Size description = descLabel_->frame().size;
  descLabel_->setFrame({kEdge, image.maxY() + kDescriptionTopGap, description.width, description.height});

  const double lineHeight = lineView_->image() ? lineView_->image()->size().height : 0;
  // 44.5 above the bottom puts the line just over the 44-point bottom bar. Its height is its
  // image's height, or 0 without an image.
  lineView_->setFrame({kEdge, h - kSeparatorAboveBottom, w - 2 * kEdge, lineHeight});

  shareButton_->sizeToFit();
  const gfx::Size share = shareButton_->frame().size;
  // Centred in the bottom bar: with h 154 and a share image 24 high, the top is 154 - 22 - 12 =
  // 120.
  shareButton_->setFrame({kEdge, h - kBottomBarHeight / 2 - share.height / 2, share.width, share.height});

  const gfx::Size control = segmentedControl_->frame().size;
  // The switch keeps its own 90 by 44 size. It sits 15 from the right edge at the top of the
  // bottom bar.
  segmentedControl_->setFrame({w - kEdge - control.width, h - kBottomBarHeight, control.width, control.height});
}

}  // namespace kv
