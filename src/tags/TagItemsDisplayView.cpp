/*
 * Lays out up to five tags as rounded button chips that wrap into rows, and reports the tapped tag
 * through the stored action. Both the static height query and the view itself use `flow`, so a
 * height computed ahead of time matches the height the view later sets for itself. `setTagsData`
 * drops the old chips and, if any tags remain, calls `setupTagsLayout` to rebuild them. Each
 * chip's view tag is its index in `tagsData_`, and `tagItemPressed` maps a tap back to that index.
 */
#include "tags/TagItemsDisplayView.h"

#include <cmath>
#include <limits>

#include "base/RoundedCorners.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/controls/button.h"

namespace kv {

namespace {

// A null tag or a tag with no name gives an empty title, and so a chip that is only padding wide.
std::string titleOf(const std::shared_ptr<TagModel>& tag) { return tag && tag->name ? *tag->name : std::string(); }

// The title's width on one line in `font`.
double titleWidth(const std::string& title, const gfx::Font& font) {
  gfx::TextAttributes attributes;
  attributes.font = font;
  // The infinite width keeps the title on one line, so the measured width is the full unwrapped
  // width.
  const gfx::Size oneLine{std::numeric_limits<double>::infinity(), font.pointSize() + 4};
  return gfx::measureText(gfx::AttributedString(title, attributes), oneLine).size.width;
}

}  // namespace

TagItemsDisplayView::TagItemsDisplayView(const gfx::Rect& frame)
    : TagItemsDisplayView(frame, kDefaultItemBackgroundColor, gfx::Color::whiteColor(), kDefaultItemHeight,
                          gfx::Font::systemFont(kDefaultFontSize)) {}

TagItemsDisplayView::TagItemsDisplayView(const gfx::Rect& frame, gfx::Color itemBackgroundColor,
                                         gfx::Color itemTitleColor, double itemHeight, const gfx::Font& itemFont)
    : View(frame),
      itemBackgroundColor_(itemBackgroundColor),
      itemTitleColor_(itemTitleColor),
      itemHeight_(itemHeight),
      itemFont_(itemFont) {}

std::vector<gfx::Rect> TagItemsDisplayView::flow(const ModelList<TagModel>& tags, double width, double itemHeight,
                                                 const gfx::Font& itemFont) {
  std::vector<gfx::Rect> frames;
  int row = 0;
  for (size_t i = 0; i < tags.size() && i < kMaxItems; ++i) {
    // Example: a 20-point title gives a 40-point chip.
    const double w = titleWidth(titleOf(tags[i]), itemFont) + kTitlePadding;
    // Each chip after the first starts 5 points past the right edge of the previous one. Example
    // with width 100 and 40-point chips: x = 0, then 45 (45 + 40 = 85 fits), then 90 (90 + 40 =
    // 130 does not fit), so the third chip moves to row 1 at x = 0, y = 15 + 5 = 20.
    double x = frames.empty() ? 0 : frames.back().maxX() + kItemSpace;
    // A chip that does not fit starts the next row, the first one too.
    if (x + w > width) {
      ++row;
      x = 0;
    }
    frames.push_back({x, row * (itemHeight + kItemSpace), w, itemHeight});
  }
  return frames;
}

double TagItemsDisplayView::heightForDisplayView(const ModelList<TagModel>& tags, double menuWidth, double itemHeight,
                                                 const gfx::Font& itemFont) {
  const auto frames = flow(tags, menuWidth, itemHeight, itemFont);
  // The last frame is on the lowest row, so its bottom edge is the total height.
  return frames.empty() ? 0 : frames.back().maxY();
}

void TagItemsDisplayView::setTagsData(ModelList<TagModel> tags) {
  tagsData_ = std::move(tags);
  // Iterates over a copy of the subview list, because each removal changes the live list.
  for (const ui::ViewPtr& chip : std::vector(subviews())) chip->removeFromSuperview();
  if (tagsData_.empty()) {
    gfx::Rect frame = this->frame();
    frame.size.height = 0;
    setFrame(frame);
    return;
  }
  // Only reached with at least one tag, so `setupTagsLayout` always gets a non-empty `frames` and
  // can read `frames.back()`.
  setupTagsLayout();
}

void TagItemsDisplayView::setupTagsLayout() {
  const auto frames = flow(tagsData_, frame().size.width, itemHeight_, itemFont_);
  for (size_t i = 0; i < frames.size(); ++i) {
    auto chip = std::make_shared<ui::Button>(frames[i]);
    chip->setBackgroundColor(itemBackgroundColor_);
    // The radius is half the height, so each chip's ends are fully round.
    addRoundedCorners(*chip, std::round(itemHeight_ / 2));
    chip->setTitle(titleOf(tagsData_[i]), ui::ControlStates::Normal);
    chip->titleLabel()->setFont(itemFont_);
    chip->setTitleColor(itemTitleColor_, ui::ControlStates::Normal);
    chip->setHitTestEdgeInsets({-10, -10, -10, -10});
    // `tagItemPressed` uses this index to find the tag again, and it checks the index against the
    // current list.
    chip->setTag(static_cast<int>(i));
    // The chip reaches the row through its superview, so a chip that was taken out calls nobody.
    chip->addAction(this, ui::ControlEvent::TouchUpInside, [](ui::Control& sender) {
      if (auto* row = dynamic_cast<TagItemsDisplayView*>(sender.superview())) row->tagItemPressed(sender.tag());
    });
    addSubview(chip);
  }
  gfx::Rect frame = this->frame();
  frame.size.height = frames.back().maxY();
  setFrame(frame);
}

void TagItemsDisplayView::tagItemPressed(int index) {
  if (index < 0 || static_cast<size_t>(index) >= tagsData_.size()) return;
  // The action is copied before the call, so it can replace itself while it runs.
  if (auto action = tagItemAction_) action(tagsData_[index]);
}

}  // namespace kv
