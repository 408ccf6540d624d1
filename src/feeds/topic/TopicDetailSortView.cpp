/*
 * Builds the sort chooser as a control covering its host area, whose one child is a white shadowed
 * panel holding the time row, a 0.5-point hairline and the heat row. The constructor clears the
 * backdrop and runs commonInit, which sizes panel and rows from the control's width at that
 * moment. show and hide slide the panel between y = -kPanelHeight, just above the top edge, and y
 * = 0 inside animations while the backdrop dims or clears. A row tap goes through choose, which
 * ticks the row, reports the order and hides the chooser; each row finds its tick by
 * kCheckMarkTag.
 */
#include "feeds/topic/TopicDetailSortView.h"

#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

// Gap between a tick's right edge and its row's right edge.
constexpr double kMarkRight = 15;

// Changes only the vertical origin and keeps x and size; show and hide slide the panel with it.
void moveTo(ui::View& view, double y) {
  gfx::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

}  // namespace

TopicDetailSortView::TopicDetailSortView(const gfx::Rect& frame) : ui::Control(frame) {
  setBackgroundColor(gfx::Color::clear());
  commonInit();
}

void TopicDetailSortView::commonInit() {
  const double width = frame().width();
  // The panel keeps the width the control had when constructed; a later frame change does not
  // resize it or its rows.
  sortView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kPanelHeight});
  sortView_->setBackgroundColor(gfx::Color::white(1, 0.9));
  sortView_->layer().setShadowColor(gfx::Color::black());
  sortView_->layer().setShadowOpacity(0.1);
  sortView_->layer().setShouldRasterize(true);
  // The rasterized shadow layer is cached at the main screen's scale, so its bitmap matches the
  // screen's pixel density.
  sortView_->layer().setRasterizationScale(ui::Screen::main().scale());
  addSubview(sortView_);

  timeButton_ = buttonWithFrame({0, 0, width, kRowHeight}, kTimeTitle, gfx::Image::named("topic_sort_time"));
  timeButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { timeButtonPressed(); });
  sortView_->addSubview(timeButton_);
  auto separator = std::make_shared<ui::View>(gfx::Rect{0, kRowHeight, width, 0.5});
  separator->setBackgroundColor(style::kHairline);
  sortView_->addSubview(separator);
  // The heat row starts under the 0.5-point hairline, at y = 44.5.
  hotButton_ = buttonWithFrame({0, kRowHeight + 0.5, width, kRowHeight}, kHotTitle,
                               gfx::Image::named("topic_sort_hot"));
  hotButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { hotButtonPressed(); });
  sortView_->addSubview(hotButton_);

  // Panel and chooser both start hidden; only show un-hides them.
  sortView_->setHidden(true);
  setHidden(true);
  // A new chooser ticks the time row.
  setSortType(0);
}

std::shared_ptr<ui::Button> TopicDetailSortView::buttonWithFrame(const gfx::Rect& frame, const std::string& title,
                                                                 gfx::ImagePtr image) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  button->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  button->setTitleColor(style::kText, ui::ControlStates::Normal);
  button->setImage(image, ui::ControlStates::Normal);
  button->setImage(image, ui::ControlStates::Highlighted);
  button->setTitle(title, ui::ControlStates::Normal);
  button->setImageEdgeInsets({0, 15, 0, 0});
  button->setTitleEdgeInsets({0, 25, 0, 0});
  // Each row owns its tick view, which setSortType later finds through viewWithTag(kCheckMarkTag).
  auto mark = std::make_shared<ui::ImageView>(gfx::Image::named("message_guess_yes"));
  mark->setTag(kCheckMarkTag);
  // Without an image the size is zero, so the tick gets an empty frame.
  const gfx::Size size = mark->image() ? mark->image()->size() : gfx::Size{};
  // The tick sits kMarkRight from the row's right edge and is centred vertically: a 20×20 image in
  // a 375-wide, 44-tall row gets {340, 12, 20, 20}.
  mark->setFrame(
      {frame.width() - kMarkRight - size.width, (frame.height() - size.height) / 2, size.width, size.height});
  button->addSubview(mark);
  return button;
}

void TopicDetailSortView::setSortType(unsigned long sortType) {
  sortType_ = sortType;
  // A value above 1 is still stored, but no tick changes, so the previously ticked row stays
  // ticked.
  if (sortType > 1) return;
  timeButton_->viewWithTag(kCheckMarkTag)->setHidden(sortType != 0);
  hotButton_->viewWithTag(kCheckMarkTag)->setHidden(sortType != 1);
}

void TopicDetailSortView::show() {
  setHidden(false);
  // The panel is placed above the top edge before it is un-hidden, so the animation drops it in
  // from there.
  moveTo(*sortView_, -kPanelHeight);
  sortView_->setHidden(false);
  ui::View::animate(kDuration, fnd::weakBind(this, [](TopicDetailSortView& self) {
                      moveTo(*self.sortView_, 0);
                      self.setBackgroundColor(gfx::Color::black().withAlpha(0.5));
                    }));
}

// The completion hides panel and chooser only after the roll-up, so the panel stays visible while
// it slides; its bool argument is ignored.
void TopicDetailSortView::hide() {
  ui::View::animate(kDuration,
                    fnd::weakBind(this,
                                  [](TopicDetailSortView& self) {
                                    moveTo(*self.sortView_, -kPanelHeight);
                                    self.setBackgroundColor(gfx::Color::clear());
                                  }),
                    fnd::weakBind(this, [](TopicDetailSortView& self, bool) {
                      self.sortView_->setHidden(true);
                      self.setHidden(true);
                    }));
}

void TopicDetailSortView::choose(unsigned long sortType) {
  setSortType(sortType);
  // The block is called through a copy, so it may replace sortTypeSelectedBlock_ while it runs.
  if (auto block = sortTypeSelectedBlock_) block(sortType);
  hide();
}

// The time row reports 0 and the heat row reports 1.
void TopicDetailSortView::timeButtonPressed() { choose(0); }
void TopicDetailSortView::hotButtonPressed() { choose(1); }

}  // namespace kv
