#pragma once
// Page dots: one dot per page, the current one in its own colour, centred in the bounds.
// Main thread only.
#include "platform/ui/controls/control.h"

namespace ui {

class PageControl : public Control {
 public:
  static constexpr double kDotDiameter = 7;
  static constexpr double kDotPitch = 16;  // centre to centre
  static constexpr double kHeight = 37;

  explicit PageControl(const gfx::Rect& frame = {});

  std::string className() const override { return "PageControl"; }

  // >= 0 (negative counts as 0); the current page is kept within the pages.
  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  // 0 .. numberOfPages - 1 (clamped; 0 when there are no pages).
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  // Draws no dots while there is only one page (or none). Off by default.
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides) {
    if (hidesForSinglePage_ == hides) return;
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
  }

  // Other pages: white at alpha 0.2; the current page: white, until set.
  gfx::Color pageIndicatorTintColor() const { return pageTint_; }
  void setPageIndicatorTintColor(gfx::Color color) {
    if (pageTint_ == color) return;
    pageTint_ = color;
    setNeedsDisplay();
  }
  gfx::Color currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(gfx::Color color) {
    if (currentTint_ == color) return;
    currentTint_ = color;
    setNeedsDisplay();
  }

  // The room the dots of `pages` pages take: (pages - 1) pitches plus a dot wide (0 for no
  // pages), kHeight high.
  static gfx::Size sizeForNumberOfPages(int pages);
  // Where the dot of `page` is drawn in bounds space (an empty rect outside the pages).
  gfx::Rect dotRect(int page) const;

  gfx::Size sizeThatFits(gfx::Size size) const override { return sizeForNumberOfPages(pages_); }
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "numberOfPages", "currentPage".
  void addDumpFields(nlohmann::json& node) const override;

 private:
  int pages_ = 0;
  int current_ = 0;
  bool hidesForSinglePage_ = false;
  gfx::Color pageTint_ = gfx::Color::white(1, 0.2);
  gfx::Color currentTint_ = gfx::Color::whiteColor();
};

}  // namespace ui
