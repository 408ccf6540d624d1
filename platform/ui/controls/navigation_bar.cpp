/*
 * Lays out the navigation bar. Each look getter returns the bar's own setting, else the shared
 * appearance, else a built-in default. Setters and item changes only mark a layout as needed;
 * itemsChanged also sets stale_. Each pass of layoutSubviews then works out the background, the
 * back button or left item, the right item and the title. It adds or swaps these views and places
 * them with margins and gaps. Views drawn for bar-button items are cached in slots between passes.
 * They are rebuilt when stale_ is set, when the item or the tint changes, or when no view is
 * cached.
 */
#include "platform/ui/controls/navigation_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/environment.h"
#include "platform/graphics/bitmap_context.h"

namespace ui {

namespace {

// The back button sits 8 points from the edge, nearer than the 16 or 20 point margin other left
// views use.
constexpr double kBackButtonX = 8;
constexpr double kGap = 8;               // between the title and the items beside it
constexpr double kBackTitleSpacing = 6;  // between the back arrow and its title

// The back arrow: a chevron 13 x 21 points, drawn in black (the bar tints it).
gfx::ImagePtr drawnBackArrow() {
  auto bitmap = gfx::BitmapContext::create({13, 21});
  // Returns null when no bitmap can be made.
  if (!bitmap) return nullptr;
  cairo_t* cr = bitmap->context().cairo();
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The 1.5 inset equals half the 3-point line width, so the round caps fit inside the 21-point
  // height: 1.5 - 1.5 = 0 and 19.5 + 1.5 = 21.
  cairo_move_to(cr, 11, 1.5);
  cairo_line_to(cr, 2, 10.5);
  cairo_line_to(cr, 11, 19.5);
  cairo_stroke(cr);
  return bitmap->image();
}

// `first` then `second` side by side, `gap` apart, centred on one line.
gfx::ImagePtr sideBySide(const gfx::ImagePtr& first, const gfx::ImagePtr& second, double gap) {
  // Returns the other image when one is null, and null when both are.
  if (!first || !second) return first ? first : second;
  const gfx::Size a = first->size(), b = second->size();
  // Example: a 13 x 21 arrow, a 20 x 30 image and a gap of 6 give 39 x 30, with the arrow drawn at
  // y 4.5.
  const gfx::Size size{a.width + gap + b.width, std::max(a.height, b.height)};
  auto bitmap = gfx::BitmapContext::create(size);
  // If no bitmap can be made, the arrow alone is used.
  if (!bitmap) return first;
  bitmap->context().drawImage(*first, {0, (size.height - a.height) / 2, a.width, a.height});
  bitmap->context().drawImage(*second, {a.width + gap, (size.height - b.height) / 2, b.width, b.height});
  auto out = bitmap->image();
  return out ? out->withRenderingMode(gfx::ImageRenderingMode::AlwaysOriginal) : first;
}

}  // namespace

NavigationBarAppearance& NavigationBar::appearance() {
  static NavigationBarAppearance defaults;
  // The reset hook is registered once, on the first call, so an environment reset clears the
  // defaults back to none.
  static bool hooked = [] {
    fnd::Environment::addResetHook([] { defaults = {}; });
    return true;
  }();
  (void)hooked;
  return defaults;
}

NavigationBar::NavigationBar(const gfx::Rect& frame)
    : View(frame), background_(std::make_shared<detail::BarBackgroundView>()), titleLabel_(std::make_shared<Label>()) {
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(background_);
}

// --- Items -------------------------------------------------------------------------------------

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
  // Null entries are removed, so topItem and backItem never return a null from inside the stack.
  std::erase(items, nullptr);
  items_ = std::move(items);
  // Only the top two items get the handler, as only they affect what the bar shows.
  if (auto top = topItem()) watch(top);
  if (auto back = backItem()) watch(back);
  itemsChanged();
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  // Example: for the stack [a, b, c] the back item is b.
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::watch(const std::shared_ptr<NavigationItem>& item) {
  std::weak_ptr<View> weak = weak_from_this();
  // The weak reference means the item never keeps the bar alive. The cast holds because the
  // pointer came from this bar.
  item->setChangeHandler([weak] {
    if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock())) bar->itemsChanged();
  });
}

void NavigationBar::itemsChanged() {
  // stale_ makes the next layout rebuild the drawn item views, even when the item and the tint are
  // unchanged, since their title or image may have changed.
  stale_ = true;
  setNeedsLayout();
}

// --- Look ----------------------------------------------------------------------------------------

std::optional<gfx::Color> NavigationBar::barTintColor() const {
  return barTint_ ? barTint_ : appearance().barTintColor;
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> color) {
  barTint_ = color;
  setNeedsLayout();
}

gfx::Color NavigationBar::tintColor() const {
  return tint_.value_or(appearance().tintColor.value_or(kDefaultBarTintColor));
}

void NavigationBar::setTintColor(std::optional<gfx::Color> color) {
  tint_ = color;
  setNeedsLayout();
}

void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsLayout();
}

BarTitleTextAttributes NavigationBar::titleTextAttributes() const {
  if (titleAttributes_) return *titleAttributes_;
  return appearance().titleTextAttributes.value_or(BarTitleTextAttributes{});
}

void NavigationBar::setTitleTextAttributes(std::optional<BarTitleTextAttributes> attributes) {
  titleAttributes_ = std::move(attributes);
  setNeedsLayout();
}

gfx::ImagePtr NavigationBar::backgroundImage() const {
  return backgroundImage_ ? backgroundImage_ : appearance().backgroundImage;
}

void NavigationBar::setBackgroundImage(gfx::ImagePtr image) {
  backgroundImage_ = std::move(image);
  setNeedsLayout();
}

gfx::ImagePtr NavigationBar::shadowImage() const { return shadowImage_ ? shadowImage_ : appearance().shadowImage; }

void NavigationBar::setShadowImage(gfx::ImagePtr image) {
  shadowImage_ = std::move(image);
  setNeedsLayout();
}

gfx::ImagePtr NavigationBar::backIndicatorImage() const {
  return backIndicatorImage_ ? backIndicatorImage_ : appearance().backIndicatorImage;
}

void NavigationBar::setBackIndicatorImage(gfx::ImagePtr image) {
  backIndicatorImage_ = std::move(image);
  stale_ = true;
  setNeedsLayout();
}

void NavigationBar::setBackgroundTopExtension(double points) {
  // Negative values are clamped to 0, and an unchanged value skips the relayout.
  points = std::max(0.0, points);
  if (points == topExtension_) return;
  topExtension_ = points;
  setNeedsLayout();
}

std::shared_ptr<Button> NavigationBar::backButton() const {
  // backButton_ is kept after it leaves the bar, so it is reported only while it is a subview of
  // this bar.
  return backButton_ && backButton_->superview() == this ? backButton_ : nullptr;
}

// --- Layout ----------------------------------------------------------------------------------------

gfx::Size NavigationBar::sizeThatFits(gfx::Size size) const { return {size.width, kHeight}; }

ViewPtr NavigationBar::slotView(ItemSlot& slot, const BarButtonItemPtr& item, gfx::Color tint) {
  // Clearing the slot drops the cached view, so leftItemView or rightItemView returns null.
  if (!item) {
    slot = {};
    return nullptr;
  }
  // A custom view is used as it is. A drawn view is rebuilt only when stale_ is set, the item or
  // the tint changed, or no view is cached.
  if (item->customView()) {
    slot = {item, item->customView(), tint};
  } else if (stale_ || slot.item != item || !slot.view || slot.tint != tint) {
    slot = {item, detail::barButtonItemView(item, tint), tint};
  }
  std::weak_ptr<View> weak = weak_from_this();
  // This is reinstalled on every pass and replaces any change handler the item had, since an item
  // holds only one.
  item->setChangeHandler([weak] {
    if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock())) bar->itemsChanged();
  });
  return slot.view;
}

void NavigationBar::updateBackButton(gfx::Color tint) {
  auto back = backItem();
  if (!back) return;
  // The back button is made once and reused. Its action reads backAction_ at tap time, so a later
  // setBackButtonAction still applies. The action is copied, so it may replace itself while it
  // runs.
  if (!backButton_) {
    backButton_ = std::make_shared<Button>();
    backButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    backButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    backButton_->setTitleEdgeInsets({0, kBackTitleSpacing, 0, 0});
    std::weak_ptr<View> weak = weak_from_this();
    backButton_->addAction(this, ControlEvent::TouchUpInside, [weak](Control&) {
      auto bar = std::static_pointer_cast<NavigationBar>(weak.lock());
      if (bar && bar->backAction_) {
        auto action = bar->backAction_;
        action();
      }
    });
  }
  gfx::ImagePtr arrow = backIndicatorImage();
  if (!arrow) arrow = drawnBackArrow();
  arrow = detail::barImage(arrow, tint, true);

  const BarButtonItemPtr& custom = back->backBarButtonItem();
  // The title comes from the back bar-button item's title if it is not empty, else the back item's
  // title, else kDefaultBackTitle.
  std::string title = custom && !custom->title().empty() ? custom->title() : back->title();
  if (title.empty()) title = kDefaultBackTitle;
  // With a custom image, the arrow and the image become one image and no title is shown.
  if (custom && custom->image()) {
    backButton_->setImage(sideBySide(arrow, detail::barImage(custom->image(), tint, true), kBackTitleSpacing),
                          ControlStates::Normal);
    backButton_->setTitle(std::nullopt, ControlStates::Normal);
  } else {
    backButton_->setImage(arrow, ControlStates::Normal);
    backButton_->setTitle(title, ControlStates::Normal);
  }
  backButton_->setTitleColor(tint, ControlStates::Normal);
  // While pressed, the title uses 30% of the tint's alpha: alpha 1 becomes 0.3.
  backButton_->setTitleColor(tint.withAlpha(tint.alpha * 0.3), ControlStates::Highlighted);
  gfx::Size size = backButton_->sizeThatFits({0, 0});
  // When a title shows, the measured width grows by the title's left inset of kBackTitleSpacing.
  if (backButton_->currentTitle()) size.width += kBackTitleSpacing;
  // The width is capped at a third of the bar, but is never under 44. A 375-point bar allows 125
  // points; a 120-point bar allows 44. The height is at least kHeight.
  const double widest = std::max(44.0, bounds().width() / 3);
  backButton_->setFrame({0, 0, std::min(std::ceil(size.width), widest), std::max(size.height, kHeight)});
}

void NavigationBar::styleTitle() {
  const BarTitleTextAttributes a = titleTextAttributes();
  titleLabel_->setFont(a.font.value_or(gfx::Font::boldSystemFont(17)));
  titleLabel_->setTextColor(a.foregroundColor.value_or(gfx::Color::black()));
  titleLabel_->setShadowColor(a.shadowColor.value_or(gfx::Color::clear()));
  titleLabel_->setShadowOffset(a.shadowOffset.value_or(gfx::Size{0, -1}));
}

void NavigationBar::show(const ViewPtr& view, ViewPtr& shown) {
  // A replaced view is removed only if it is still this bar's subview, so a view another bar has
  // taken is left alone.
  if (shown != view) {
    if (shown && shown->superview() == this) shown->removeFromSuperview();
    shown = view;
  }
  if (view && view->superview() != this) addSubview(view);
}

void NavigationBar::layoutSubviews() {
  const double width = bounds().width(), height = bounds().height();

  // The look is read again on each pass, so appearance changes made since the last pass show up.
  background_->setLook({barTintColor(), translucent_, backgroundImage(), shadowImage(), false});
  background_->place({0, -topExtension_, width, height + topExtension_});
  // The background goes to the back, so item views added by this or earlier passes stay above it.
  sendSubviewToBack(background_.get());

  const gfx::Color tint = tintColor();
  const auto top = topItem();

  ViewPtr leftView, rightView, centerView;
  bool isBack = false;
  // A left item takes precedence over the back button; the left slot is cleared whenever the back
  // button or nothing is shown.
  if (top && top->leftBarButtonItem()) {
    leftView = slotView(left_, top->leftBarButtonItem(), tint);
  } else {
    left_ = {};
    if (top && backItem() && !top->hidesBackButton()) {
      updateBackButton(tint);
      leftView = backButton_;
      isBack = true;
    }
  }
  rightView = slotView(right_, top ? top->rightBarButtonItem() : nullptr, tint);
  if (top && top->titleView()) {
    centerView = top->titleView();
  } else if (top && !top->title().empty()) {
    titleLabel_->setText(top->title());
    centerView = titleLabel_;
  }
  // Cleared once the slots are rebuilt. The back button and the title are refreshed on every pass
  // anyway.
  stale_ = false;

  show(leftView, shownLeft_);
  show(rightView, shownRight_);
  show(centerView, shownCenter_);

  // The margin is 20 points on bars wider than 400 points, and 16 otherwise.
  const double margin = width > 400 ? 20 : 16;
  double leftEdge = margin, rightEdge = width - margin;
  if (leftView) {
    const gfx::Size s = leftView->frame().size;
    // Side views keep their own size; only their position changes, centred vertically.
    leftView->setFrame({isBack ? kBackButtonX : margin, (height - s.height) / 2, s.width, s.height});
    leftEdge = leftView->frame().maxX() + kGap;
  }
  if (rightView) {
    const gfx::Size s = rightView->frame().size;
    rightView->setFrame({width - margin - s.width, (height - s.height) / 2, s.width, s.height});
    rightEdge = rightView->frame().minX() - kGap;
  }
  if (centerView) {
    gfx::Size s = centerView->frame().size;
    if (centerView == titleLabel_) {
      styleTitle();
      // The title label is measured fresh after styling. Any other centre view keeps its frame
      // size.
      s = titleLabel_->sizeThatFits({0, 0});
    }
    const double room = std::max(0.0, rightEdge - leftEdge);
    s.width = std::min(s.width, room);
    // The view is centred in the bar when it fits between the edges, and pushed aside otherwise.
    // Example: width 375, left edge 116, right edge 359, title 200 wide. The centred x is 87.5,
    // clamped to [116, 159], so x is 116.
    const double x = std::clamp((width - s.width) / 2, leftEdge, std::max(leftEdge, rightEdge - s.width));
    centerView->setFrame({x, (height - s.height) / 2, s.width, s.height});
  }
}

}  // namespace ui
