/*
 * Implements a horizontally scrollable row of title or image segments, with a selection stripe and
 * box. All parts live in row_, whose bounds origin is offset_, so scrolling shifts one bounds
 * instead of every frame. rowRect works in row coordinates; segmentRect and contentRect subtract
 * offset_ to give control coordinates. Widths are recomputed from the current content and
 * attributes on every query. Changing content rebuilds the segment views. Changing the selection
 * restyles, scrolls and places the indicators. A touch either drags the row once past a slop, or
 * on release selects the tapped segment and sends ValueChanged.
 */
#include "services/segmented_control/segmented_control.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/graphics/text_layout.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace svc {

namespace {

constexpr double kIndicatorAnimationDuration = 0.15;
// How far a finger must move sideways before it drags the row instead of tapping.
constexpr double kDragSlop = 8;

// The base attributes; titleAttributes_ and then selectedTitleAttributes_ are merged on top of
// them.
gfx::TextAttributes defaultTitleAttributes() {
  gfx::TextAttributes a;
  a.font = gfx::Font::systemFont(17);
  a.foregroundColor = gfx::Color::black();
  return a;
}

// A view that only shows something: touches go to the control.
template <class V>
std::shared_ptr<V> inertView() {
  // Touches pass through these views to the control, which does its own hit testing in
  // segmentIndexAtPoint.
  auto v = std::make_shared<V>();
  v->setUserInteractionEnabled(false);
  return v;
}

}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> sectionTitles, const gfx::Rect& frame)
    : Control(frame), titles_(std::move(sectionTitles)) {
  // With no titles there is nothing to select.
  selected_ = titles_.empty() ? kNoSegment : 0;
  // The row can be wider than the control, and clipping hides the scrolled-away part.
  setClipsToBounds(true);
  row_ = inertView<ui::View>();
  box_ = inertView<ui::View>();
  stripe_ = inertView<ui::View>();
  addSubview(row_);
  row_->addSubview(box_);
  // The box goes in first and segments are later inserted below the stripe. The order from back to
  // front is box, segments, stripe, so the box sits behind the titles and the stripe over them.
  row_->addSubview(stripe_);
  rebuildSegments();
}

SegmentedControl::SegmentedControl(std::vector<gfx::ImagePtr> images, std::vector<gfx::ImagePtr> selectedImages,
                                   const gfx::Rect& frame)
    : SegmentedControl(std::vector<std::string>{}, frame) {
  // Builds the parts with no titles, then switches to image mode, which rebuilds the segments.
  setSectionImages(std::move(images), std::move(selectedImages));
}

SegmentedControl::~SegmentedControl() = default;

// Counts whichever kind is active, so stale vectors of the other kind never matter.
size_t SegmentedControl::numberOfSegments() const { return imageType_ ? images_.size() : titles_.size(); }

void SegmentedControl::setSectionTitles(std::vector<std::string> titles) {
  imageType_ = false;
  titles_ = std::move(titles);
  images_.clear();
  selectedImages_.clear();
  rebuildSegments();
}

void SegmentedControl::setSectionImages(std::vector<gfx::ImagePtr> images, std::vector<gfx::ImagePtr> selectedImages) {
  imageType_ = true;
  images_ = std::move(images);
  selectedImages_ = std::move(selectedImages);
  titles_.clear();
  rebuildSegments();
}

void SegmentedControl::rebuildSegments() {
  // Old views are removed so a rebuild leaves no stale labels in the row.
  for (auto& v : segmentViews_) v->removeFromSuperview();
  segmentViews_.clear();
  const int n = int(numberOfSegments());
  for (int i = 0; i < n; ++i) {
    std::shared_ptr<ui::View> v;
    if (imageType_) {
      v = inertView<ui::ImageView>();
    } else {
      auto label = inertView<ui::Label>();
      label->setTextAlignment(gfx::TextAlignment::Center);
      v = label;
    }
    row_->insertSubviewBelow(v, stripe_.get());
    segmentViews_.push_back(std::move(v));
  }
  // An out-of-range selection falls back to 0. For example, index 4 with five titles becomes 0
  // once three titles are set, or kNoSegment if none are.
  if (selected_ < 0 || selected_ >= n) selected_ = n > 0 ? 0 : kNoSegment;
  restyleSegments();
  setNeedsLayout();
}

gfx::TextAttributes SegmentedControl::titleAttributesForSegment(int index) const {
  gfx::TextAttributes a = defaultTitleAttributes();
  a.merge(titleAttributes_);
  if (index == selected_) a.merge(selectedTitleAttributes_);
  return a;
}

void SegmentedControl::restyleSegments() {
  for (int i = 0; i < int(segmentViews_.size()); ++i) {
    if (imageType_) {
      // selectedImages_ may be shorter than images_; a missing or null selected image falls back
      // to the plain image.
      const auto& selectedImage = i < int(selectedImages_.size()) ? selectedImages_[size_t(i)] : nullptr;
      const auto& image = (i == selected_ && selectedImage) ? selectedImage : images_[size_t(i)];
      static_cast<ui::ImageView&>(*segmentViews_[size_t(i)]).setImage(image);
    } else {
      static_cast<ui::Label&>(*segmentViews_[size_t(i)])
          .setAttributedText(gfx::AttributedString(titles_[size_t(i)], titleAttributesForSegment(i)));
    }
  }
}

// --- Selection -------------------------------------------------------------------------------

void SegmentedControl::setSelectedSegmentIndex(int index, bool animated) {
  // An unchanged index does nothing, and an index out of range other than kNoSegment is ignored.
  if (index == selected_) return;
  if (index != kNoSegment && (index < 0 || index >= int(numberOfSegments()))) return;
  const bool hadIndicator = selected_ != kNoSegment;
  selected_ = index;
  // Animation only applies when an indicator already existed; from kNoSegment there is nothing to
  // slide from.
  selectionDidChange(animated && hadIndicator);
}

void SegmentedControl::selectionDidChange(bool animated) {
  // Restyling comes first, because the TextWidthStripe rect is measured from the selected
  // segment's styled content.
  restyleSegments();
  scrollToSelected(animated);
  placeIndicators(animated);
}

// --- Look ------------------------------------------------------------------------------------

void SegmentedControl::setTitleTextAttributes(const gfx::TextAttributes& attributes) {
  if (titleAttributes_ == attributes) return;
  titleAttributes_ = attributes;
  restyleSegments();
  setNeedsLayout();
}

void SegmentedControl::setSelectedTitleTextAttributes(const gfx::TextAttributes& attributes) {
  if (selectedTitleAttributes_ == attributes) return;
  selectedTitleAttributes_ = attributes;
  restyleSegments();
  setNeedsLayout();
}

void SegmentedControl::setSelectionStyle(SelectionStyle style) {
  style_ = style;
  setNeedsLayout();
}

void SegmentedControl::setSelectionIndicatorLocation(IndicatorLocation location) {
  location_ = location;
  setNeedsLayout();
}

void SegmentedControl::setSelectionIndicatorHeight(double height) {
  // Non-finite or negative heights become 0, which stripeRowRect turns into a hidden stripe.
  indicatorHeight_ = std::isfinite(height) ? std::max(0.0, height) : 0;
  setNeedsLayout();
}

void SegmentedControl::setSelectionIndicatorEdgeInsets(const gfx::EdgeInsets& insets) {
  indicatorInsets_ = insets;
  setNeedsLayout();
}

void SegmentedControl::setSelectionIndicatorColor(gfx::Color color) {
  indicatorColor_ = color;
  setNeedsLayout();
}

void SegmentedControl::setSelectionIndicatorBoxOpacity(double opacity) {
  // Clamped to 0…1; NaN or infinity gives 1.
  boxOpacity_ = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1;
  setNeedsLayout();
}

void SegmentedControl::setSegmentWidthStyle(WidthStyle style) {
  widthStyle_ = style;
  setNeedsLayout();
}

void SegmentedControl::setSegmentEdgeInset(const gfx::EdgeInsets& inset) {
  segmentInset_ = inset;
  setNeedsLayout();
}

// type is a bit set of BorderTop, BorderBottom, BorderLeft and BorderRight. Borders only need
// redrawing, not layout.
void SegmentedControl::setBorderType(unsigned type) {
  borderType_ = type;
  setNeedsDisplay();
}
void SegmentedControl::setBorderColor(gfx::Color color) {
  borderColor_ = color;
  setNeedsDisplay();
}
void SegmentedControl::setBorderWidth(double width) {
  borderWidth_ = std::isfinite(width) ? std::max(0.0, width) : 0;
  setNeedsDisplay();
}

// --- Geometry --------------------------------------------------------------------------------

gfx::Size SegmentedControl::contentSize(int index) const {
  // Out-of-range indexes give an empty size.
  if (index < 0 || index >= int(numberOfSegments())) return {};
  if (imageType_) {
    const auto& selectedImage = index < int(selectedImages_.size()) ? selectedImages_[size_t(index)] : nullptr;
    const auto& image = (index == selected_ && selectedImage) ? selectedImage : images_[size_t(index)];
    return image ? image->size() : gfx::Size{};
  }
  return gfx::measureText(gfx::AttributedString(titles_[size_t(index)], titleAttributesForSegment(index)), {}, 1)
      .integralSize();
}

std::vector<double> SegmentedControl::segmentWidths() const {
  const int n = int(numberOfSegments());
  std::vector<double> widths(size_t(n), 0);
  if (n == 0) return widths;
  const double insets = segmentInset_.left + segmentInset_.right;
  // A segment is measured both ways (plain and selected) so the row does not shift when the
  // selection moves to a title with a wider selected font.
  auto widest = [&](int i) {
    gfx::Size plain, chosen;
    if (imageType_) {
      plain = images_[size_t(i)] ? images_[size_t(i)]->size() : gfx::Size{};
      const auto& sel = i < int(selectedImages_.size()) ? selectedImages_[size_t(i)] : nullptr;
      chosen = sel ? sel->size() : plain;
    } else {
      gfx::TextAttributes p = defaultTitleAttributes(), s;
      p.merge(titleAttributes_);
      s = p;
      s.merge(selectedTitleAttributes_);
      plain = gfx::measureText(gfx::AttributedString(titles_[size_t(i)], p), {}, 1).integralSize();
      chosen = gfx::measureText(gfx::AttributedString(titles_[size_t(i)], s), {}, 1).integralSize();
    }
    return std::max(plain.width, chosen.width) + insets;
  };
  if (widthStyle_ == WidthStyle::Dynamic) {
    for (int i = 0; i < n; ++i) widths[size_t(i)] = widest(i);
  } else {
    // Fixed style: each segment gets the larger of an equal share and the widest need. In a
    // 300-wide control, three segments get 100 each, but if one needs 120 all get 120, making the
    // row 360 wide and scrollable by 60.
    double w = bounds().width() / n;
    for (int i = 0; i < n; ++i) w = std::max(w, widest(i));
    std::fill(widths.begin(), widths.end(), w);
  }
  return widths;
}

double SegmentedControl::totalSegmentsWidth() const {
  const auto widths = segmentWidths();
  return std::accumulate(widths.begin(), widths.end(), 0.0);
}

gfx::Rect SegmentedControl::rowRect(int index) const {
  const auto widths = segmentWidths();
  if (index < 0 || index >= int(widths.size())) return {};
  // x is the sum of the earlier widths; with widths 100, 100, 100, index 2 starts at 200.
  const double x = std::accumulate(widths.begin(), widths.begin() + index, 0.0);
  return {x, 0, widths[size_t(index)], bounds().height()};
}

gfx::Rect SegmentedControl::segmentRect(int index) const { return rowRect(index).offsetBy(-offset_, 0); }

gfx::Rect SegmentedControl::contentRect(int index) const {
  const gfx::Rect seg = segmentRect(index);
  if (seg.isEmpty()) return {};
  const gfx::Size size = contentSize(index);
  // Content is centred in its segment, so a wide segment leaves equal room on both sides.
  return {seg.midX() - size.width / 2, seg.midY() - size.height / 2, size.width, size.height};
}

gfx::Rect SegmentedControl::stripeRowRect() const {
  // An empty rect means no stripe is shown.
  if (selected_ == kNoSegment || location_ == IndicatorLocation::None || indicatorHeight_ <= 0) return {};
  const double y = location_ == IndicatorLocation::Up ? indicatorInsets_.top
                                                      : bounds().height() - indicatorHeight_ - indicatorInsets_.bottom;
  if (style_ == SelectionStyle::TextWidthStripe) {
    // contentRect is in control coordinates; adding offset_ back gives row coordinates. The stripe
    // takes the content's width, and left and right insets are not applied.
    const gfx::Rect content = contentRect(selected_).offsetBy(offset_, 0);
    return {content.x(), y, content.width(), indicatorHeight_};
  }
  const gfx::Rect seg = rowRect(selected_);
  // A 100-wide segment with insets 5 and 5 gets a 90-wide stripe starting 5 in; it never goes
  // below 0 wide.
  const double width = std::max(0.0, seg.width() - indicatorInsets_.left - indicatorInsets_.right);
  return {seg.x() + indicatorInsets_.left, y, width, indicatorHeight_};
}

gfx::Rect SegmentedControl::boxRowRect() const {
  if (style_ != SelectionStyle::Box || selected_ == kNoSegment) return {};
  return rowRect(selected_);
}

gfx::Rect SegmentedControl::selectionIndicatorStripeRect() const { return stripeRowRect().offsetBy(-offset_, 0); }
gfx::Rect SegmentedControl::selectionIndicatorBoxRect() const { return boxRowRect().offsetBy(-offset_, 0); }

int SegmentedControl::segmentIndexAtPoint(gfx::Point point) const {
  // Points above or below the control hit no segment.
  if (point.y < 0 || point.y >= bounds().height()) return kNoSegment;
  const auto widths = segmentWidths();
  // Starts at -offset_ because the point is in control coordinates. With offset 60 and widths of
  // 120, x = 70 falls in [60, 180), which is segment 1.
  double x = -offset_;
  for (int i = 0; i < int(widths.size()); ++i) {
    if (point.x >= x && point.x < x + widths[size_t(i)]) return i;
    x += widths[size_t(i)];
  }
  return kNoSegment;
}

// --- Scrolling and layout --------------------------------------------------------------------

double SegmentedControl::maxOffset() const { return std::max(0.0, totalSegmentsWidth() - bounds().width()); }

void SegmentedControl::setOffset(double offset, bool animated) {
  offset = std::clamp(offset, 0.0, maxOffset());
  // Returns only when both the stored offset and the row's bounds already match.
  if (offset == offset_ && row_->bounds().x() == offset) return;
  offset_ = offset;
  const gfx::Rect b{offset_, 0, bounds().width(), bounds().height()};
  if (animated)
    View::animate(kIndicatorAnimationDuration, 0,
                  ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::BeginFromCurrentState,
                  [&] { row_->setBounds(b); });
  else row_->setBounds(b);
}

void SegmentedControl::scrollToSelected(bool animated) {
  if (selected_ == kNoSegment) return;
  // The selected segment is centred when the row can scroll that far.
  setOffset(rowRect(selected_).midX() - bounds().width() / 2, animated);
}

void SegmentedControl::placeIndicators(bool animated) {
  const gfx::Rect stripe = stripeRowRect(), box = boxRowRect();
  stripe_->setBackgroundColor(indicatorColor_);
  // The box is filled with the indicator colour at alpha scaled by boxOpacity_, with a full-colour
  // border.
  box_->setBackgroundColor(indicatorColor_.withAlpha(indicatorColor_.alpha * boxOpacity_));
  box_->layer().setBorderColor(indicatorColor_);
  box_->layer().setBorderWidth(1);
  // A stripe or box that appears (nothing was selected) does not slide in from nowhere.
  const bool slide = animated && !stripe_->isHidden() && !stripe.isEmpty();
  const bool slideBox = animated && !box_->isHidden() && !box.isEmpty();
  stripe_->setHidden(stripe.isEmpty());
  box_->setHidden(box.isEmpty());
  auto move = [&] {
    // Empty rects are not applied, so a hidden indicator keeps its last frame.
    if (!stripe.isEmpty()) stripe_->setFrame(stripe);
    if (!box.isEmpty()) box_->setFrame(box);
  };
  if (slide || slideBox)
    View::animate(kIndicatorAnimationDuration, 0,
                  ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::BeginFromCurrentState, move);
  else move();
}

void SegmentedControl::layoutSubviews() {
  const gfx::Rect b = bounds();
  row_->setFrame({0, 0, b.width(), b.height()});
  // Re-clamped because the control's width or the segment widths may have changed since offset_
  // was set.
  offset_ = std::clamp(offset_, 0.0, maxOffset());
  row_->setBounds({offset_, 0, b.width(), b.height()});
  for (int i = 0; i < int(segmentViews_.size()); ++i)
    segmentViews_[size_t(i)]->setFrame(contentRect(i).offsetBy(offset_, 0));
  // Layout places the indicators without animation.
  placeIndicators(false);
}

void SegmentedControl::drawRect(gfx::DrawingContext& c, const gfx::Rect&) {
  // Nothing is drawn without any border bits or with zero width.
  if (borderType_ == BorderNone || borderWidth_ <= 0) return;
  const gfx::Rect b = bounds();
  const double w = borderWidth_;
  c.setFillColor(borderColor_);
  // Each set bit fills a strip of width w inside the bounds; where two borders meet, their strips
  // overlap in the corner.
  if (borderType_ & BorderTop) c.fillRect({b.x(), b.y(), b.width(), w});
  if (borderType_ & BorderBottom) c.fillRect({b.x(), b.maxY() - w, b.width(), w});
  if (borderType_ & BorderLeft) c.fillRect({b.x(), b.y(), w, b.height()});
  if (borderType_ & BorderRight) c.fillRect({b.maxX() - w, b.y(), w, b.height()});
}

void SegmentedControl::addDumpFields(nlohmann::json& node) const {
  Control::addDumpFields(node);
  // The dump records the selected index.
  node["selectedSegmentIndex"] = selected_;
}

// --- Touches ---------------------------------------------------------------------------------

bool SegmentedControl::beginTrackingWithTouch(const ui::Touch& touch) {
  // The start point and offset are the base for the drag distance in continueTrackingWithTouch.
  touchStart_ = touch.locationInView(this);
  offsetAtTouchStart_ = offset_;
  dragging_ = false;
  return true;
}

void SegmentedControl::continueTrackingWithTouch(const ui::Touch& touch) {
  // A row that fits cannot be dragged, so the touch stays a tap.
  if (maxOffset() <= 0) return;
  const double dx = touch.locationInView(this).x - touchStart_.x;
  // Starting at x 100, a finger at 95 (dx -5) is still a tap, while at 90 (dx -10) the drag
  // begins. Once dragging, it stays a drag even if the finger comes back within the slop.
  if (!dragging_ && std::abs(dx) < kDragSlop) return;
  dragging_ = true;
  // Moving the finger left raises the offset by as much, so the row follows the finger.
  setOffset(offsetAtTouchStart_ - dx, false);
}

void SegmentedControl::endTrackingWithTouch(const ui::Touch& touch, bool inside) {
  // A drag, or a release outside, selects nothing.
  if (dragging_ || !inside) return;
  const gfx::Point p = touch.locationInView(this);
  // Also requires the point to lie within the control's own bounds.
  if (!bounds().contains(p)) return;
  const int index = segmentIndexAtPoint(p);
  if (index == kNoSegment || index == selected_) return;
  // ValueChanged is sent only here, for a tap of the user; setSelectedSegmentIndex called from
  // code sends nothing.
  setSelectedSegmentIndex(index, animateUserSelection_);
  sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}

// The row stays wherever the drag left it; only the flag is cleared.
void SegmentedControl::cancelTracking() { dragging_ = false; }

}  // namespace svc
