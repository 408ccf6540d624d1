/*
 * Builds a collection cell with a fixed label, a source label and a horizontal thumbnail strip.
 * setRecommend fills the source text and rebuilds the strip, and layoutSubviews places the labels
 * along the top and the strip along the bottom. Each thumbnail's tag is its index plus
 * kFirstThumbnailTag, and imageButtonPressed turns that tag back into the index it hands to the
 * action.
 */
#include "picture/PictureDetailRecommendViewCell.h"

#include <algorithm>

#include "base/ImageAddress.h"
#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kRecommendEdge = 10;
constexpr double kRecommendTop = 15;
constexpr double kStripBottom = 15;
// Room after the last thumbnail: 10 before the first, 12 after the last (n x 87 + 20).
constexpr double kStripEnds = 20;

}  // namespace

// The strip is first framed from the construction frame; layoutSubviews frames it again once the
// cell has its real bounds.
PictureDetailRecommendViewCell::PictureDetailRecommendViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  setBackgroundColor(gfx::Color::whiteColor());

  textLabel_ = std::make_shared<ui::Label>();
  textLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textLabel_->setTextColor(style::kText);
  textLabel_->setText(kText);

  titleLabel_ = std::make_shared<ui::Label>();

  scrollView_ = std::make_shared<ui::ScrollView>(stripFrame());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setDirectionalLockEnabled(true);

  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{textLabel_, titleLabel_, scrollView_})
    contentView()->addSubview(view);
}

// The strip hugs the bottom edge, 15 points up, 85 high and full width: a 200-point-high cell puts
// its top at 200 − 15 − 85 = 100.
gfx::Rect PictureDetailRecommendViewCell::stripFrame() const {
  const gfx::Rect b = bounds();
  return {0, b.height() - kStripBottom - kThumbnailSide, b.width(), kThumbnailSide};
}

void PictureDetailRecommendViewCell::setRecommend(std::shared_ptr<RecommendModel> recommend) {
  // A null group becomes an empty one, so recommend_ is never null after this call and the strip
  // simply ends up empty.
  recommend_ = recommend ? std::move(recommend) : std::make_shared<RecommendModel>();
  const RecommendModel& group = *recommend_;

  titleLabel_->setHidden(group.type == 2);
  if (group.type != 2) {
    const std::string prefix = group.type == 0 ? "来自话题：" : "来自：";
    const std::string source = "#" + group.title.value_or("");
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(style::kBodyTextSize);
    attributes.foregroundColor = style::kSecondaryText;
    gfx::AttributedString text(prefix + source, attributes);
    gfx::TextAttributes accent;
    accent.foregroundColor = style::kAccent;
    text.addAttributes(accent, {prefix.size(), source.size()});
    titleLabel_->setAttributedText(text);
  }

  // The subviews are copied before removal, because removing a view changes the list being walked.
  const auto old = scrollView_->subviews();
  for (const auto& view : old) view->removeFromSuperview();
  // Images are asked for at twice the thumbnail side, 170 by 170.
  const int side = 2 * static_cast<int>(kThumbnailSide);
  for (size_t i = 0; i < group.pictures.size(); ++i) {
    // Thumbnail i starts at i × 87 + 10, so 10, 97, 184 and on, which leaves 2 points between the
    // 85-point squares.
    auto button = std::make_shared<ui::Button>(
        gfx::Rect{static_cast<double>(i) * kThumbnailPitch + kRecommendEdge, 0, kThumbnailSide, kThumbnailSide});
    button->setBackgroundColor(kThumbnailBackground);
    const auto& picture = group.pictures[i];
    svc::setImageWithURL(button, imageURLWithAddress(picture ? picture->src : Text(), side, side),
                         ui::ControlStates::Normal);
    button->setTag(kFirstThumbnailTag + static_cast<int>(i));
    button->addAction(this, ui::ControlEvent::TouchUpInside,
                      fnd::weakBind(this, [](PictureDetailRecommendViewCell& self, ui::Control& sender) {
                        self.imageButtonPressed(static_cast<const ui::Button&>(sender));
                      }));
    scrollView_->addSubview(button);
  }
  scrollView_->setContentSize(
      {static_cast<double>(group.pictures.size()) * kThumbnailPitch + kStripEnds, kThumbnailSide});
  setNeedsLayout();
}

void PictureDetailRecommendViewCell::imageButtonPressed(const ui::Button& button) {
  if (!pictureItemAtIndexAction_) return;
  pictureItemAtIndexAction_(button.tag() - kFirstThumbnailTag,
                            recommend_ ? recommend_->pictures : ModelList<PictureModel>{});
}

void PictureDetailRecommendViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width();
  textLabel_->sizeToFit();
  textLabel_->setFrame({{kRecommendEdge, kRecommendTop}, textLabel_->frame().size});

  titleLabel_->sizeToFit();
  const gfx::Size fitted = titleLabel_->frame().size;
  // The title is right-aligned and capped to the room right of the fixed label: with a width of
  // 375, a label 60 wide and a title fitting 400, a = 295 at x = 70, which is the label's right
  // edge.
  const double a = std::min(fitted.width, w - 2 * kRecommendEdge - textLabel_->frame().width());
  titleLabel_->setFrame({w - kRecommendEdge - a, kRecommendTop, a, fitted.height});

  scrollView_->setFrame(stripFrame());
}

}  // namespace kv
