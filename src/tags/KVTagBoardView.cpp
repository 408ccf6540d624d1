/*
 * Measures each tag title, lays the buttons out row by row into page views inside a paging scroll
 * view, and keeps the dots in step with scrolling. create finishes setup that the constructor
 * cannot do, making the board its scroll view's delegate. setTagsData drives the layout, and a tap
 * maps the button's view tag back to an index into tagsArray_.
 */
#include "tags/KVTagBoardView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/ui/core/screen.h"
#include "tags/TagWidgets.h"

namespace kv {

namespace {

// One of three values by the screen's height: 667 points, 736 points, any other.
double byScreenHeight(double at667, double at736, double other) {
  const double height = ui::Screen::main().bounds().size.height;
  // An exact match in practice, so 667.5 points falls to the other value.
  if (std::fabs(height - 667) < DBL_EPSILON) return at667;
  if (std::fabs(height - 736) < DBL_EPSILON) return at736;
  return other;
}

}  // namespace

double TagBoardItemWidth(const Text& title) {
  if (!title || title->empty()) return 0;
  // A title 40 points wide gives a 60-point button.
  return tagTitleWidth(*title, KVTagBoardView::kTitleFontSize) + 20;
}

double KVTagBoardView::boardHeight() { return byScreenHeight(216, 226, 181); }
double KVTagBoardView::buttonHeight() { return byScreenHeight(27, 29, 20); }

std::shared_ptr<KVTagBoardView> KVTagBoardView::create() {
  return create({0, 0, ui::Screen::main().bounds().size.width, boardHeight()});
}

std::shared_ptr<KVTagBoardView> KVTagBoardView::create(const gfx::Rect& frame) {
  // Uses new because the constructor is private. The delegate is set here because the board cannot
  // hand out a shared pointer to itself while it is being constructed.
  std::shared_ptr<KVTagBoardView> board(new KVTagBoardView(frame));
  board->scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(board));
  return board;
}

KVTagBoardView::KVTagBoardView(const gfx::Rect& frame)
    : View({frame.origin.x, frame.origin.y, frame.size.width, boardHeight()}) {
  setBackgroundColor(gfx::Color::whiteColor());
  const gfx::Rect board = bounds();

  scrollView_ = std::make_shared<ui::ScrollView>(board);
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  addSubview(scrollView_);

  // Dots 16 points from the bottom, inset 15 on each side, 6 points high.
  pageControl_ = std::make_shared<ui::PageControl>(gfx::Rect{15, board.size.height - 16, board.size.width - 30, 6});
  pageControl_->setBackgroundColor(gfx::Color::clear());
  pageControl_->setPageIndicatorTintColor(kDotColor);
  pageControl_->setCurrentPageIndicatorTintColor(kCurrentDotColor);
  addSubview(pageControl_);
}

void KVTagBoardView::setTagsData(const ModelList<TagModel>& tags) {
  // Kept even when empty, but the laid-out list and buttons change only for a non-empty list.
  tagsData_ = tags;
  if (tags.empty()) return;
  tagsArray_ = tags;
  // Iterates a copy, since removal changes the subview list. Only views tagged 1001 or more are
  // pages, so the scroll view's other subviews stay.
  for (const auto& page : std::vector<ui::ViewPtr>(scrollView_->subviews()))
    if (page->tag() >= kFirstPageTag) page->removeFromSuperview();
  // Content shrinks back to one page; setupTagsLayout widens it as it adds pages.
  scrollView_->setContentSize(scrollView_->bounds().size);
  setupTagsLayout();
}

std::shared_ptr<ui::View> KVTagBoardView::addPage(int number) {
  const gfx::Size size = scrollView_->bounds().size;
  // Page n sits at x = width × (n − 1); on a 375-point board, page 3 is at 750 and its tag is
  // 1003.
  auto page = std::make_shared<ui::View>(gfx::Rect{size.width * (number - 1), 0, size.width, size.height});
  page->setTag(kFirstPageTag - 1 + number);
  scrollView_->addSubview(page);
  return page;
}

std::shared_ptr<ui::Button> KVTagBoardView::makeButton(const gfx::Rect& frame, const Text& title, int index) {
  auto button = std::make_shared<ui::Button>(frame);
  // A pill shape: a height of 27 gives radius round(13.5) = 14.
  button->layer().setCornerRadius(std::round(frame.size.height / 2));
  button->layer().setBorderWidth(1);
  button->layer().setBorderColor(kBorderColor);
  button->titleLabel()->setFont(gfx::Font::systemFont(kTitleFontSize));
  button->setTitleColor(kTitleColor, ui::ControlStates::Normal);
  button->setTitle(title, ui::ControlStates::Normal);
  button->setTag(index);
  // The buttons live in this board's pages, so the board is alive while one sends.
  button->addAction(this, ui::ControlEvent::TouchUpInside,
                    [this](ui::Control& sender) { tagItemPressed(sender.tag()); });
  return button;
}

void KVTagBoardView::setupTagsLayout() {
  const gfx::Size size = scrollView_->bounds().size;
  const double h = buttonHeight();
  auto page = addPage(1);
  int pages = 1;
  int row = 0;
  double previousX = 0, previousWidth = 0;
  for (size_t i = 0; i < tagsArray_.size(); ++i) {
    // A missing model gives an empty title, so its button is 0 wide.
    const Text& title = tagsArray_[i] ? tagsArray_[i]->name : Text();
    const double w = TagBoardItemWidth(title);
    // The first button lands at 0 + 0 + 10 = 10, the same as the left margin.
    const double x = previousX + previousWidth + kGap;
    auto button = makeButton({x, kTopMargin + row * (h + kGap), w, h}, title, int(i));
    page->addSubview(button);
    // The button is placed first, then moved if its right edge passes the width minus 10.
    if (x + w > size.width - kRightLimit) {
      // No room left in this row: the button starts the next one, on a new page after five.
      if (++row >= kRowsPerPage) {
        // It is dropped and rebuilt at the top left of the new page, and the content grows by one
        // board width.
        button->removeFromSuperview();
        ++pages;
        row = 0;
        page = addPage(pages);
        page->addSubview(makeButton({kLeftMargin, kTopMargin, w, h}, title, int(i)));
        scrollView_->setContentSize({size.width * pages, size.height});
      } else {
        button->setFrame({kLeftMargin, kTopMargin + row * (h + kGap), w, h});
      }
      // The next button follows this one, which now starts at the left margin.
      previousX = kLeftMargin;
    } else {
      previousX = x;
    }
    previousWidth = w;
  }
  pageControl_->setNumberOfPages(pages);
  pageControl_->setHidden(pages == 1);
}

void KVTagBoardView::tagItemPressed(int index) {
  // Ignores indexes outside the current list.
  if (index < 0 || size_t(index) >= tagsArray_.size()) return;
  if (tagItemSelectedBlock_) tagItemSelectedBlock_(tagsArray_[size_t(index)]);
}

void KVTagBoardView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().size.width;
  if (!(width > 0)) return;
  // The offset in board widths, to six decimals: 0.9999996 rests on page 1, 0.5 on none.
  const double micros = std::round(scrollView.contentOffset().x / width * 1e6);
  if (!std::isfinite(micros) || std::fmod(micros, 1e6) != 0) return;
  // Clamped to the range from zero to the page count.
  pageControl_->setCurrentPage(int(std::clamp(micros / 1e6, 0.0, double(pageControl_->numberOfPages()))));
}

}  // namespace kv
