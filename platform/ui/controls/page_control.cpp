/*
 * Keeps a page count and a current page for a row of dots, clamping the current page each time
 * either is set. dotRect places each dot from the width of the whole row, and drawRect fills one
 * circle per page, the current one in its own colour.
 */
#include "platform/ui/controls/page_control.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numbers>

namespace ui {

PageControl::PageControl(const gfx::Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(0, pages);
  // Shrinking the count pulls the current page back inside: on page 4 of 5, setting 3 pages leaves
  // page 2. With no pages it becomes 0.
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  setNeedsDisplay();
}

gfx::Size PageControl::sizeForNumberOfPages(int pages) {
  if (pages <= 0) return {0, kHeight};
  // For 3 pages: 2 pitches of 16 plus one 7-point dot gives a row 39 wide.
  return {(pages - 1) * kDotPitch + kDotDiameter, kHeight};
}

gfx::Rect PageControl::dotRect(int page) const {
  if (page < 0 || page >= pages_) return {};
  const gfx::Rect b = bounds();
  const double width = sizeForNumberOfPages(pages_).width;
  // The row is centred on the bounds' midpoint. With a width of 39 and midX 100, dot 0 starts at
  // 80.5 and dot 1 at 96.5.
  const double x = b.midX() - width / 2 + page * kDotPitch;
  return {x, b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter};
}

void PageControl::drawRect(gfx::DrawingContext& c, const gfx::Rect&) {
  // Nothing is drawn with no pages, or with one page while hiding is on.
  if (pages_ == 0 || (hidesForSinglePage_ && pages_ == 1)) return;
  for (int i = 0; i < pages_; ++i) {
    const gfx::Rect r = dotRect(i);
    gfx::Path dot;
    dot.arc(r.center(), kDotDiameter / 2, 0, 2 * std::numbers::pi, true);
    dot.close();
    c.setFillColor(i == current_ ? currentTint_ : pageTint_);
    c.fill(dot);
  }
}

void PageControl::addDumpFields(nlohmann::json& node) const {
  Control::addDumpFields(node);
  node["numberOfPages"] = pages_;
  node["currentPage"] = current_;
}

}  // namespace ui
