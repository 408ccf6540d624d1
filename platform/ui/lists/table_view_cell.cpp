/*
 * Builds a table row's view: a content view holding a text label, a detail label and an image
 * view, each made on first access and placed by the cell style; an optional accessory on the
 * right; backgrounds; separator lines; and a delete button shown by a swipe. Setters record state
 * and call setNeedsLayout, so layoutSubviews computes all frames from bounds, margins, the
 * accessory and the delete button in one pass. The selected look is inserted only while the cell
 * is selected or highlighted and removed (faded when animated) otherwise. The separators are
 * layers re-placed on every layout and look change.
 */
#include "platform/ui/lists/table_view_cell.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/ui/core/screen.h"

namespace ui {

namespace {

constexpr gfx::Color kAccessoryGrey = gfx::Color::rgb(199, 199, 204);
constexpr gfx::Color kTint = gfx::Color::rgb(0, 122, 255);
constexpr gfx::Color kDetailGrey = gfx::Color::rgb(142, 142, 147);
// The gap between the content view and the accessory, and between an image and the text.
constexpr double kAccessoryGap = 10;
constexpr double kImageGap = 15;
// The narrow column of the Value2 style's text label, and the gap after it.
constexpr double kValue2Column = 67;
constexpr double kValue2Gap = 6;
constexpr double kDeleteButtonMinimumWidth = 82;
constexpr double kDeleteButtonPadding = 15;
constexpr double kSwipeDuration = 0.3;

// The standard accessories, drawn.
class AccessoryGlyph : public View {
 public:
  // The frame comes from the accessory type. The glyph takes no touches itself.
  explicit AccessoryGlyph(TableViewCellAccessoryType type) : View(frameFor(type)), type_(type) {
    setUserInteractionEnabled(false);
  }
  std::string className() const override { return "AccessoryGlyph"; }

  // Strokes default to width 2. info() narrows to 1 for its ring and restores 2, so the chevron
  // drawn after it in DetailDisclosureButton keeps width 2.
  void drawRect(gfx::DrawingContext& c, const gfx::Rect&) override {
    c.setLineWidth(2);
    switch (type_) {
      case TableViewCellAccessoryType::DisclosureIndicator: chevron(c, 0); break;
      case TableViewCellAccessoryType::Checkmark: {
        gfx::Path p;
        p.moveTo({1, 6});
        p.lineTo({5, 10});
        p.lineTo({13, 1});
        c.setStrokeColor(kTint);
        c.stroke(p);
        break;
      }
      case TableViewCellAccessoryType::DetailButton: info(c); break;
      case TableViewCellAccessoryType::DetailDisclosureButton:
        info(c);
        // The 40-wide frame holds the 22-wide info ring on the left and the chevron from x 32 to
        // 38.5.
        chevron(c, 32);
        break;
      case TableViewCellAccessoryType::None: break;
    }
  }

 private:
  // None gives an empty rect, but rebuildStandardAccessory never makes a glyph for None.
  static gfx::Rect frameFor(TableViewCellAccessoryType type) {
    switch (type) {
      case TableViewCellAccessoryType::DisclosureIndicator: return {0, 0, 8, 13};
      case TableViewCellAccessoryType::Checkmark: return {0, 0, 14, 11};
      case TableViewCellAccessoryType::DetailButton: return {0, 0, 22, 22};
      case TableViewCellAccessoryType::DetailDisclosureButton: return {0, 0, 40, 22};
      case TableViewCellAccessoryType::None: break;
    }
    return {};
  }
  void chevron(gfx::DrawingContext& c, double x) {
    // Centres the 13-high chevron vertically: 0 in the 13-high disclosure frame, (22 - 13) / 2 =
    // 4.5 in the 22-high detail-disclosure frame.
    const double top = (bounds().height() - 13) / 2;
    gfx::Path p;
    p.moveTo({x + 1, top + 1});
    p.lineTo({x + 6.5, top + 6.5});
    p.lineTo({x + 1, top + 12});
    c.setStrokeColor(kAccessoryGrey);
    c.stroke(p);
  }
  void info(gfx::DrawingContext& c) {
    c.setStrokeColor(kTint);
    c.setFillColor(kTint);
    c.setLineWidth(1);
    gfx::Path ring;
    // A ring of radius 10 centred in the 22 x 22 frame, with a small square dot above a taller bar
    // drawn inside it.
    ring.arc({11, 11}, 10, 0, 2 * M_PI, true);
    c.stroke(ring);
    c.fillRect({10, 5.5, 2, 2});
    c.fillRect({10, 9, 2, 7.5});
    c.setLineWidth(2);
  }

  TableViewCellAccessoryType type_;
};

}  // namespace

// Starts 320 x 44 until the table sets a real frame. The selected background view is made here but
// added only while the look is on. Both separator layers stay hidden until setSeparatorLook turns
// them on.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(gfx::Color::whiteColor());
  contentView_ = std::make_shared<View>(gfx::Rect(0, 0, 320, 44));
  addSubview(contentView_);
  selectedBackgroundView_ = std::make_shared<View>();
  selectedBackgroundView_->setBackgroundColor(kSelectedBackgroundColor);
  for (LayerPtr* line : {&topLine_, &bottomLine_}) {
    *line = Layer::create();
    (*line)->setHidden(true);
    layer().addSublayer(*line);
  }
}

// --- The style's views -------------------------------------------------------------------------

const std::shared_ptr<Label>& TableViewCell::textLabel() {
  // Made on first access and added to the content view; setNeedsLayout lets layoutLabels place it.
  // Value2 uses a smaller bold, right-aligned tinted label for its narrow column.
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    if (style_ == TableViewCellStyle::Value2) {
      textLabel_->setFont(gfx::Font::boldSystemFont(12));
      textLabel_->setTextColor(kTint);
      textLabel_->setTextAlignment(gfx::TextAlignment::Right);
    } else {
      textLabel_->setFont(gfx::Font::systemFont(17));
    }
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // The Default style never has a detail label: every call returns null.
  if (style_ == TableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    switch (style_) {
      case TableViewCellStyle::Value1:
        detailTextLabel_->setFont(gfx::Font::systemFont(17));
        detailTextLabel_->setTextColor(kDetailGrey);
        detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
        break;
      case TableViewCellStyle::Value2: detailTextLabel_->setFont(gfx::Font::systemFont(15)); break;
      default: detailTextLabel_->setFont(gfx::Font::systemFont(12)); break;
    }
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

// Made on first access like the labels, but laid out only once it holds an image.
const std::shared_ptr<ImageView>& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

// --- Accessory ---------------------------------------------------------------------------------

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  // Setting the same type again keeps the current glyph instead of rebuilding it.
  if (type == accessoryType_) return;
  accessoryType_ = type;
  rebuildStandardAccessory();
}

// The glyph is kept even while a custom accessoryView is set, but is added as a subview only when
// there is none, so clearing the accessory view brings it back.
void TableViewCell::rebuildStandardAccessory() {
  if (standardAccessory_) standardAccessory_->removeFromSuperview();
  standardAccessory_.reset();
  if (accessoryType_ != TableViewCellAccessoryType::None) {
    standardAccessory_ = std::make_shared<AccessoryGlyph>(accessoryType_);
    if (!accessoryView_) addSubview(standardAccessory_);
  }
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(ViewPtr view) {
  // Whichever of the custom view and the standard glyph is shown, only one of them is a subview at
  // a time; the custom view wins.
  if (view == accessoryView_) return;
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) {
    if (standardAccessory_) standardAccessory_->removeFromSuperview();
    addSubview(accessoryView_);
  } else if (standardAccessory_) {
    addSubview(standardAccessory_);
  }
  setNeedsLayout();
}

// --- Selection ---------------------------------------------------------------------------------

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
  selectionStyle_ = style;
  updateSelectedLook(false);
}

void TableViewCell::setSelected(bool selected, bool animated) {
  selected_ = selected;
  updateSelectedLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  highlighted_ = highlighted;
  updateSelectedLook(animated);
}

void TableViewCell::updateSelectedLook(bool animated) {
  // The look shows when selected or highlighted, unless the selection style is None. Labels and
  // the image view switch to their highlighted look together with it.
  const bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  if (textLabel_) textLabel_->setHighlighted(on);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(on);
  if (imageView_) imageView_->setHighlighted(on);
  const ViewPtr look = selectedBackgroundView_;
  if (!look) return;
  if (on) {
    // Kept just above the background view, or at the bottom when there is none, so it stays under
    // the content view.
    if (look->superview() != this) {
      if (backgroundView_ && backgroundView_->superview() == this) insertSubviewAbove(look, backgroundView_.get());
      else insertSubview(look, 0);
    }
    // The frame is reset on every update so the look follows size changes made while it was off.
    look->setFrame(bounds());
    look->setAlpha(1);
    return;
  }
  // Already off: nothing to hide.
  if (look->superview() != this) return;
  if (!animated) {
    look->removeFromSuperview();
    return;
  }
  // The look is held weakly: its layer holds this animation, so a strong hold would keep both
  // alive for as long as the animation never ends (a run loop that stops first).
  View::animate(
      kSwipeDuration, [&] { look->setAlpha(0); },
      [weak = std::weak_ptr<View>(weak_from_this()), weakLook = std::weak_ptr<View>(look)](bool) {
        // Both are weak, so a cell or look freed during the fade makes the completion a no-op or
        // skips the removal.
        auto self = std::static_pointer_cast<TableViewCell>(weak.lock());
        auto look = weakLook.lock();
        if (!look) return;
        // Selected again meanwhile: the look stays.
        if (self && (self->selected_ || self->highlighted_) &&
            self->selectionStyle_ != TableViewCellSelectionStyle::None)
          return;
        if (self && look->superview() == self.get()) look->removeFromSuperview();
        // Alpha goes back to 1 so the next time the look is inserted it is visible at once.
        look->setAlpha(1);
      });
}

// --- Backgrounds -------------------------------------------------------------------------------

void TableViewCell::setBackgroundView(ViewPtr view) {
  if (view == backgroundView_) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    insertSubview(backgroundView_, 0);
    backgroundView_->setFrame(bounds());
  }
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr view) {
  if (view == selectedBackgroundView_) return;
  // The old view is taken off only if it was showing. updateSelectedLook then inserts the new one
  // when the cell is on.
  const bool shown = selectedBackgroundView_ && selectedBackgroundView_->superview() == this;
  if (shown) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  updateSelectedLook(false);
}

// --- Separator and margins ---------------------------------------------------------------------

gfx::EdgeInsets TableViewCell::separatorInset() const { return separatorInset_.value_or(defaultSeparatorInset_); }

void TableViewCell::setSeparatorInset(const gfx::EdgeInsets& insets) {
  separatorInset_ = insets;
  placeSeparators();
}

void TableViewCell::setDefaultSeparatorInset(const gfx::EdgeInsets& insets) {
  defaultSeparatorInset_ = insets;
  placeSeparators();
}

void TableViewCell::setLayoutMargins(const gfx::EdgeInsets& margins) {
  if (margins == layoutMargins_) return;
  layoutMargins_ = margins;
  setNeedsLayout();
}

void TableViewCell::setSeparatorLook(const SeparatorLook& look) {
  // Only the bottom line changes the content height (layoutSubviews subtracts its thickness), so
  // only that change needs a new layout.
  const bool heightChanges = look.bottom != separatorLook_.bottom;
  separatorLook_ = look;
  placeSeparators();
  if (heightChanges) setNeedsLayout();
}

// One device pixel: 0.5 points at scale 2, about 0.33 at scale 3.
double TableViewCell::separatorThickness() const { return 1 / Screen::main().scale(); }

void TableViewCell::placeSeparators() {
  const gfx::Rect b = bounds();
  const double t = separatorThickness();
  const gfx::EdgeInsets inset = separatorInset();
  bottomLine_->setHidden(!separatorLook_.bottom);
  topLine_->setHidden(!separatorLook_.top);
  bottomLine_->setBackgroundColor(separatorLook_.color);
  topLine_->setBackgroundColor(separatorLook_.color);
  // A full-width bottom line ignores the inset. Example: width 320, left inset 15, right inset 0
  // gives a line at x 15, 305 wide, on the bottom edge.
  const double left = separatorLook_.bottomFullWidth ? 0 : inset.left;
  const double right = separatorLook_.bottomFullWidth ? 0 : inset.right;
  bottomLine_->setFrame({b.x() + left, b.maxY() - t, std::max(0.0, b.width() - left - right), t});
  topLine_->setFrame({b.x(), b.y(), b.width(), t});
  // Over the backgrounds and the content.
  layer().addSublayer(topLine_);
  layer().addSublayer(bottomLine_);
}

// --- Swipe to delete ---------------------------------------------------------------------------

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onPress, bool animated) {
  // One button at a time: an earlier one is removed without animation first.
  if (deleteButton_) hideDeleteConfirmation(false);
  auto button = std::make_shared<Button>();
  button->setBackgroundColor(kDeleteButtonColor);
  button->setTitle(title, ControlStates::Normal);
  button->setTitleColor(gfx::Color::whiteColor(), ControlStates::Normal);
  button->setAccessibilityIdentifier("delete-confirmation");
  button->addAction(this, ControlEvent::TouchUpInside, [onPress = std::move(onPress)](Control&) {
    if (onPress) onPress();
  });
  // At least 82 wide, otherwise the title's width plus 15 on each side. A 40-point title gives 82;
  // a 60-point title gives 90.
  const double width = std::max(kDeleteButtonMinimumWidth, button->sizeThatFits({}).width + 2 * kDeleteButtonPadding);
  const gfx::Rect b = bounds();
  // Starts just past the right edge; the following layoutSubviews (animated when asked) slides it
  // in and shifts the content left.
  button->setFrame({b.maxX(), 0, width, b.height()});
  addSubview(button);
  deleteButton_ = button;
  if (animated) View::animate(kSwipeDuration, [&] { layoutSubviews(); });
  else layoutSubviews();
}

void TableViewCell::hideDeleteConfirmation(bool animated) {
  // deleteButton_ is empty before layoutSubviews runs, so the shift there is 0 and the content
  // slides back.
  auto button = std::move(deleteButton_);
  deleteButton_.reset();
  if (!button) return;
  if (!animated) {
    button->removeFromSuperview();
    layoutSubviews();
    return;
  }
  View::animate(
      kSwipeDuration,
      [&] {
        layoutSubviews();
        // While the content slides back, the button moves out past the right edge. The completion
        // holds it until the fade ends, then removes it.
        gfx::Rect f = button->frame();
        f.origin.x = bounds().maxX();
        button->setFrame(f);
      },
      [button](bool) { button->removeFromSuperview(); });
}

// --- Reuse and layout --------------------------------------------------------------------------

void TableViewCell::prepareForReuse() {
  // A dequeued cell drops the delete button and any selection or highlight left from its previous
  // row.
  hideDeleteConfirmation(false);
  selected_ = highlighted_ = false;
  updateSelectedLook(false);
}

void TableViewCell::layoutSubviews() {
  const gfx::Rect b = bounds();
  // Content stops above the bottom separator. At scale 2 a 44-high cell gives 43.5, so the line is
  // not covered.
  const double height = std::max(0.0, b.height() - (separatorLook_.bottom ? separatorThickness() : 0));
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) selectedBackgroundView_->setFrame(b);

  // The delete button pushes everything left by its width.
  const double shift = deleteButton_ ? -deleteButton_->frame().width() : 0;
  if (deleteButton_) deleteButton_->setFrame({b.maxX() + shift, b.y(), -shift, height});

  double contentWidth = b.width();
  if (ViewPtr accessory = currentAccessory()) {
    const gfx::Size size = accessory->frame().size;
    // Right-aligned at the right margin. Width 320, margin 15 and an 8-wide chevron give x 297 and
    // a content width of 287 after the 10 gap.
    const double x = b.width() - layoutMargins_.right - size.width;
    // Centred vertically and rounded. (43.5 - 13) / 2 = 15.25 becomes 15.
    accessory->setFrame({x + shift, std::round((height - size.height) / 2), size.width, size.height});
    contentWidth = std::max(0.0, x - kAccessoryGap);
  }
  contentView_->setFrame({shift, 0, contentWidth, height});
  layoutLabels(contentView_->bounds());
  placeSeparators();
}

void TableViewCell::layoutLabels(const gfx::Rect& content) {
  const double right = content.width() - layoutMargins_.right;
  double x = layoutMargins_.left;
  // The image is placed only when it is in the content view and holds an image. A taller one is
  // scaled to the content height, keeping its aspect: 80 x 88 in a 44-high content view becomes 40
  // x 44. Text then starts 15 after it.
  if (imageView_ && imageView_->superview() == contentView_.get() && imageView_->image()) {
    gfx::Size s = imageView_->sizeThatFits({});
    if (s.height > content.height() && s.height > 0) s = {s.width * content.height() / s.height, content.height()};
    imageView_->setFrame({x, std::round((content.height() - s.height) / 2), s.width, s.height});
    x += s.width + kImageGap;
  }
  const double room = std::max(0.0, right - x);
  Label* text = textLabel_ && textLabel_->superview() == contentView_.get() ? textLabel_.get() : nullptr;
  Label* detail = detailTextLabel_ && detailTextLabel_->superview() == contentView_.get() ? detailTextLabel_.get()
                                                                                          : nullptr;
  switch (style_) {
    case TableViewCellStyle::Default:
      if (text) text->setFrame({x, 0, room, content.height()});
      break;
    case TableViewCellStyle::Subtitle: {
      // Subtitle stacks the text over the detail at their fitted heights and centres the pair
      // vertically.
      const double th = text ? text->sizeThatFits({room, 0}).height : 0;
      const double dh = detail ? detail->sizeThatFits({room, 0}).height : 0;
      const double top = std::round((content.height() - th - dh) / 2);
      if (text) text->setFrame({x, top, room, th});
      if (detail) detail->setFrame({x, top + th, room, dh});
      break;
    }
    case TableViewCellStyle::Value1: {
      // Value1: the text takes its natural width, capped at the room. The detail is right-aligned
      // in what is left after a 10 gap: room 290 with text 100 leaves up to 180.
      const double tw = text ? std::min(room, text->sizeThatFits({}).width) : 0;
      const double dw = detail ? std::min(std::max(0.0, room - tw - kAccessoryGap), detail->sizeThatFits({}).width) : 0;
      if (text) text->setFrame({x, 0, tw, content.height()});
      if (detail) detail->setFrame({right - dw, 0, dw, content.height()});
      break;
    }
    case TableViewCellStyle::Value2: {
      // Value2: the text fills a column of at most 67. The detail starts 6 after it and takes the
      // rest.
      const double column = std::min(room, kValue2Column);
      if (text) text->setFrame({x, 0, column, content.height()});
      if (detail)
        detail->setFrame({x + column + kValue2Gap, 0, std::max(0.0, room - column - kValue2Gap), content.height()});
      break;
    }
  }
}

// Adds the cell's reuse identifier, selection, highlight and, when set, its row as [section, row]
// to a dumped view node.
void TableViewCell::addDumpFields(nlohmann::json& node) const {
  node["reuseIdentifier"] = reuseIdentifier_;
  node["selected"] = selected_;
  node["highlighted"] = highlighted_;
  if (indexPath_) node["indexPath"] = {indexPath_->section, indexPath_->row};
}

}  // namespace ui
