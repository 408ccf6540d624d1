/*
 * Lays out up to five tag records as pill-shaped controls at fixed places in this view.
 * setTagsArray drops null records, sorts the rest by count, largest first, and gives the i-th
 * record the i-th entry of a slot table. Each slot's font size and position functions combine the
 * view's bounds with TagCloudItemSize to give the item's frame. createTagItem draws the pill, and
 * fadeIn staggers the items' appearance by slot index. A tap reports the record through the
 * selected block, reached through a weak reference so the items never keep the view alive.
 */
#include "tags/TagCloudView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/label.h"
#include "tags/TagWidgets.h"

namespace kv {

namespace {

// Builds a label sized to its text that takes no touches, so taps on it reach the enclosing item
// control.
std::shared_ptr<ui::Label> itemLabel(const std::string& text, double fontSize) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::systemFont(fontSize));
  label->setTextColor(gfx::Color::whiteColor());
  label->setText(text);
  label->sizeToFit();
  label->setUserInteractionEnabled(false);
  return label;
}

// Centres `view` vertically in an item `height` high at `x`.
void placeAt(ui::View& view, double x, double height) {
  const gfx::Size size = view.frame().size;
  view.setFrame({x, (height - size.height) / 2, size.width, size.height});
}

}  // namespace

gfx::Size TagCloudItemSize(const Text& title, std::int64_t count, double fontSize) {
  // A null or empty title gives a zero size, so the item has no area.
  if (!title || title->empty()) return {0, 0};
  // The 26 is 13 of padding on each side, matching the title label's x of 13 in createTagItem.
  // Example: a title 40 wide at font 16 with count 3 (9 wide) gives 40 + 26 + 9 + 12 = 87 by 29.
  double width = tagTitleWidth(*title, fontSize) + 26;
  // The threshold matches createTagItem's count > 1, so room is kept exactly when a count label is
  // drawn: 12 from the title's right edge to the count label's left edge.
  if (count >= 2) width += tagTitleWidth(std::to_string(count), fontSize) + 12;
  return {width, fontSize + 13};
}

TagCloudView::TagCloudView(const gfx::Rect& frame) : View(frame) {}

void TagCloudView::removeAllTags() {
  // Iterates a copy because removeFromSuperview changes the subview list; only controls go.
  for (const auto& view : std::vector<ui::ViewPtr>(subviews()))
    if (std::dynamic_pointer_cast<ui::Control>(view)) view->removeFromSuperview();
}

void TagCloudView::setTagsArray(const ModelList<TagModel>& tags) {
  // Kept unfiltered and unsorted; the sorted list below is a separate copy.
  tagsArray_ = tags;
  removeAllTags();

  ModelList<TagModel> sorted;
  for (const auto& tag : tags)
    if (tag) sorted.push_back(tag);
  // Equal counts keep the giver's order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->count > b->count; });

  struct Slot {
    double fontSize;
    double (*x)(double W, double w);
    double (*y)(double H, double h);
  };
  // Slot 0 is centred; the others are offset from the bounds' centre or edges. Example: bounds 320
  // by 300 and an 80-wide item in slot 1 give x = 320 − 40 − 80 = 200 and y = 150 − 58 = 92.
  static constexpr Slot kSlots[kSlotCount] = {
      {18, [](double W, double w) { return (W - w) / 2; }, [](double H, double h) { return (H - h) / 2; }},
      {16, [](double W, double w) { return W - 40 - w; }, [](double H, double) { return H / 2 - 58; }},
      {16, [](double, double) { return 60.0; }, [](double H, double) { return H / 2 + 38; }},
      {14, [](double, double) { return 40.0; }, [](double H, double) { return H / 2 - 90; }},
      {14, [](double W, double w) { return W - 30 - w; }, [](double H, double) { return H / 2 + 73; }},
  };
  const gfx::Size cloud = bounds().size;
  auto weak = fnd::weakFrom(this);
  // Records past the fifth are never shown.
  for (size_t i = 0; i < sorted.size() && i < size_t(kSlotCount); ++i) {
    const auto& tag = sorted[i];
    const Slot& slot = kSlots[i];
    const gfx::Size size = TagCloudItemSize(tag->name, tag->count, slot.fontSize);
    auto item = createTagItem(
        {slot.x(cloud.width, size.width), slot.y(cloud.height, size.height), size.width, size.height}, slot.fontSize,
        tag->name, tag->count);
    item->setTag(viewTagForTagId(tag->tid));
    // The item hands over the record it was made for, whatever its id reads as.
    item->addAction(this, ui::ControlEvent::TouchUpInside, [weak, tag](ui::Control&) {
      auto self = weak.lock();
      if (self && self->tagCloudSelectedBlock_) self->tagCloudSelectedBlock_(tag);
    });
    // Starts invisible; fadeIn raises the alpha.
    item->setAlpha(0);
    addSubview(item);
    fadeIn(item, int(i));
  }
}

std::shared_ptr<ui::Control> TagCloudView::createTagItem(const gfx::Rect& frame, double fontSize, const Text& title,
                                                         std::int64_t count) {
  auto item = std::make_shared<ui::Control>(frame);
  const double height = frame.size.height;
  // A radius of half the height rounds both ends into a pill.
  item->layer().setCornerRadius(std::round(height / 2));
  item->layer().setBorderWidth(1);
  item->layer().setBorderColor(gfx::Color::whiteColor());
  item->setClipsToBounds(true);

  auto titleLabel = itemLabel(title.value_or(""), fontSize);
  placeAt(*titleLabel, 13, height);
  item->addSubview(titleLabel);
  // The separator sits 6 right of the title and the count 12 right of it, the spacing that
  // TagCloudItemSize reserves.
  if (count > 1) {
    const double titleRight = titleLabel->frame().maxX();
    auto separator = std::make_shared<ui::View>(gfx::Rect{0, 0, 0.5, 12});
    separator->setBackgroundColor(gfx::Color::white(1, 0.7));
    separator->setUserInteractionEnabled(false);
    placeAt(*separator, titleRight + 6, height);
    item->addSubview(separator);
    auto countLabel = itemLabel(std::to_string(count), fontSize - 2);
    placeAt(*countLabel, titleRight + 12, height);
    item->addSubview(countLabel);
  }
  return item;
}

void TagCloudView::fadeIn(const std::shared_ptr<ui::Control>& item, int slot) {
  std::weak_ptr<ui::Control> weak = item;
  // Item i starts after i × 0.3 s and swells to alpha 0.5 at 1.5× scale over 0.15 s; the
  // completion settles it at alpha 1 and normal size over another 0.15 s. Slot 2 therefore runs
  // from 0.6 s to 0.9 s.
  ui::View::animate(
      kFadeStep, slot * kFadeInterval, ui::AnimationOption::CurveLinear,
      [&item] {
        item->setAlpha(0.5);
        item->setTransform(gfx::AffineTransform::scale(1.5, 1.5));
      },
      [weak](bool) {
        auto item = weak.lock();
        if (!item) return;
        ui::View::animate(kFadeStep, 0, ui::AnimationOption::CurveLinear, [&item] {
          item->setAlpha(1);
          item->setTransform(gfx::AffineTransform::identity());
        });
      });
}

}  // namespace kv
