/*
 * Implements a button that keeps its title, title colour, attributed title, image and background
 * image per control state; a state falls back to Normal for anything it leaves unset. Every setter
 * and every state change goes through updateContent. updateContent picks the current values, dims
 * or darkens images borrowed from Normal, shows or hides the title label and image view, and marks
 * layout and display dirty. layoutRects places the image and then the title side by side in the
 * content rect according to the alignment settings. layoutSubviews applies those rects, and
 * drawRect stretches the chosen background image over the bounds.
 */
#include "platform/ui/controls/button.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/graphics/bitmap_context.h"

namespace ui {

namespace {

// The title label tells its button when its text may take another size.
class ButtonTitleLabel : public Label {
 protected:
  void textLayoutDidChange() override {
    // Relaying out the button makes layoutRects size and place the title again for its new text.
    if (View* button = superview()) button->setNeedsLayout();
  }
};

// The image drawn darker (highlighted) or faded (disabled), at its own size and scale, caps kept.
gfx::ImagePtr restyled(const gfx::Image& image, bool darker) {
  const gfx::Size size = image.size();
  auto bitmap = gfx::BitmapContext::create(size, image.scale());
  // Null when no bitmap can be made; the image view is then given null.
  if (!bitmap) return nullptr;
  gfx::DrawingContext& c = bitmap->context();
  // The disabled look is the image at half opacity.
  if (!darker) c.setAlpha(0.5);
  c.drawImage(image, {0, 0, size.width, size.height});
  if (darker) {
    cairo_t* cr = c.cairo();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);  // only where the image has pixels
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  gfx::ImagePtr out = bitmap->image();
  // Cap insets are copied, so a stretchable image still stretches by its caps after restyling.
  return out && image.isStretchable() ? out->withCapInsets(image.capInsets()) : out;
}

}  // namespace

Button::Button(const gfx::Rect& frame)
    : Control(frame), titleLabel_(std::make_shared<ButtonTitleLabel>()), imageView_(std::make_shared<ImageView>()) {
  titleLabel_->setFont(gfx::Font::systemFont(15));
  titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
  titleLabel_->setTextColor(gfx::Color::whiteColor());
}

// --- Looks per state -------------------------------------------------------------------------

template <class Pick>
auto Button::lookup(ControlState state, Pick pick) const -> decltype(pick(std::declval<const Look&>())) {
  // Tries the asked state, then Normal. A value that tests false (an empty optional or a null
  // image) counts as unset. For example, a Highlighted look with only a colour still takes its
  // title from Normal.
  for (ControlState s : {state, ControlStates::Normal}) {
    auto it = looks_.find(s);
    if (it == looks_.end()) continue;
    if (auto value = pick(it->second)) return value;
  }
  // When neither state sets the value, the result is an empty optional or a null pointer.
  return {};
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
  looks_[state].title = std::move(title);
  updateContent();
}

std::optional<std::string> Button::titleForState(ControlState state) const {
  return lookup(state, [](const Look& l) { return l.title; });
}

void Button::setTitleColor(std::optional<gfx::Color> color, ControlState state) {
  looks_[state].titleColor = color;
  updateContent();
}

gfx::Color Button::titleColorForState(ControlState state) const {
  // White when neither the state nor Normal has a colour, matching the label colour set in the
  // constructor.
  return lookup(state, [](const Look& l) { return l.titleColor; }).value_or(gfx::Color::whiteColor());
}

void Button::setAttributedTitle(std::optional<gfx::AttributedString> title, ControlState state) {
  looks_[state].attributedTitle = std::move(title);
  updateContent();
}

std::optional<gfx::AttributedString> Button::attributedTitleForState(ControlState state) const {
  return lookup(state, [](const Look& l) { return l.attributedTitle; });
}

void Button::setImage(gfx::ImagePtr image, ControlState state) {
  looks_[state].image = std::move(image);
  updateContent();
}

gfx::ImagePtr Button::imageForState(ControlState state) const {
  return lookup(state, [](const Look& l) { return l.image; });
}

void Button::setBackgroundImage(gfx::ImagePtr image, ControlState state) {
  looks_[state].backgroundImage = std::move(image);
  updateContent();
}

gfx::ImagePtr Button::backgroundImageForState(ControlState state) const {
  return lookup(state, [](const Look& l) { return l.backgroundImage; });
}

std::optional<std::string> Button::currentTitle() const {
  // An attributed title wins over the plain one, also for the text reported here and dumped.
  if (auto attributed = currentAttributedTitle()) return attributed->text();
  return titleForState(state());
}
gfx::Color Button::currentTitleColor() const { return titleColorForState(state()); }
std::optional<gfx::AttributedString> Button::currentAttributedTitle() const { return attributedTitleForState(state()); }
gfx::ImagePtr Button::currentImage() const { return imageForState(state()); }
gfx::ImagePtr Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

void Button::setAdjustsImageWhenHighlighted(bool on) {
  if (adjustsWhenHighlighted_ == on) return;
  adjustsWhenHighlighted_ = on;
  updateContent();
}

void Button::setAdjustsImageWhenDisabled(bool on) {
  if (adjustsWhenDisabled_ == on) return;
  adjustsWhenDisabled_ = on;
  updateContent();
}

void Button::stateDidChange() { updateContent(); }

gfx::ImagePtr Button::adjusted(const gfx::ImagePtr& image, bool ownForState) const {
  if (!image || ownForState) return image;
  // Disabled takes precedence over highlighted. Only images borrowed from Normal are restyled; a
  // state's own image is used as given.
  if (!isEnabled() && adjustsWhenDisabled_) return restyled(*image, false);
  if (isHighlighted() && adjustsWhenHighlighted_) return restyled(*image, true);
  return image;
}

// Puts the title label / image view among the subviews (below the app's own) while they have
// something to show, and hides them otherwise.
void Button::placeSubview(const ViewPtr& view, bool wanted, size_t index) {
  // The view is inserted only when it is not already a subview, so repeated updates do not move
  // it. A view that is no longer wanted stays a subview and is just hidden.
  if (wanted && view->superview() != this) {
    insertSubview(view, index);
    // Below the layers the app added to the button too (a border stroked over it), as its
    // subviews are: the content comes first among the sublayers.
    layer().insertSublayer(view->layerPtr(), index);
  }
  if (view->superview() == this) view->setHidden(!wanted);
}

void Button::updateContent() {
  const ControlState s = state();
  const auto own = looks_.find(s);
  // An image counts as the state's own only for a non-Normal state that has an image set;
  // otherwise it came from the Normal fallback and may be dimmed or darkened.
  const bool ownImage = s != ControlStates::Normal && own != looks_.end() && own->second.image;
  const bool ownBackground = s != ControlStates::Normal && own != looks_.end() && own->second.backgroundImage;

  const gfx::ImagePtr image = currentImage();
  imageView_->setImage(adjusted(image, ownImage));
  // Index 0 puts the image view below all other subviews. The title goes at 1, above it, or at 0
  // when there is no image view.
  placeSubview(imageView_, image != nullptr, 0);

  if (auto attributed = currentAttributedTitle()) titleLabel_->setAttributedText(std::move(attributed));
  else titleLabel_->setText(currentTitle().value_or(""));
  titleLabel_->setTextColor(currentTitleColor());
  // Visibility follows the label's resulting text, so an empty plain or attributed title hides the
  // label.
  placeSubview(titleLabel_, !titleLabel_->text().empty(), imageView_->superview() == this ? 1 : 0);

  gfx::ImagePtr background = adjusted(currentBackgroundImage(), ownBackground);
  // Only a changed background image asks for a redraw, since drawRect paints nothing else.
  if (background != shownBackground_) {
    shownBackground_ = std::move(background);
    setNeedsDisplay();
  }
  setNeedsLayout();
}

// --- Layout ----------------------------------------------------------------------------------

void Button::setContentEdgeInsets(const gfx::EdgeInsets& insets) {
  if (contentInsets_ == insets) return;
  contentInsets_ = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(const gfx::EdgeInsets& insets) {
  if (titleInsets_ == insets) return;
  titleInsets_ = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(const gfx::EdgeInsets& insets) {
  if (imageInsets_ == insets) return;
  imageInsets_ = insets;
  setNeedsLayout();
}

gfx::Rect Button::contentRect() const { return bounds().insetBy(contentInsets_); }

std::pair<gfx::Rect, gfx::Rect> Button::layoutRects() const {
  const gfx::Rect content = contentRect();
  const gfx::ImagePtr image = currentImage();
  const bool hasTitle = !titleLabel_->text().empty();

  // Each part is placed in the content rect moved in by its own insets.
  const gfx::Rect imageArea = content.insetBy(imageInsets_);
  const gfx::Rect titleArea = content.insetBy(titleInsets_);

  gfx::Size is;
  if (image) {
    // An image larger than its area is shrunk to it.
    is = image->size();
    // Clamped to the image area and never below zero, so an area made negative by large insets
    // gives an empty size.
    is.width = std::max(0.0, std::min(is.width, imageArea.width()));
    is.height = std::max(0.0, std::min(is.height, imageArea.height()));
  }
  gfx::Size ts;
  if (hasTitle) {
    // The title gets whatever width the image leaves in its area: a 100-wide area with a 30-wide
    // image leaves 70.
    const double room = std::max(0.0, titleArea.width() - is.width);
    ts = titleLabel_->sizeThatFits({room, titleArea.height()});
    ts.width = std::min(ts.width, room);
    ts.height = std::min(ts.height, std::max(0.0, titleArea.height()));
  }

  const double total = is.width + ts.width;
  double ix = 0, tx = 0;
  // Image and title are placed as one block of width total. For Center, with a 100-wide area
  // starting at x 0, image 30 and title 50 (total 80), the image starts at 10 and the title at 40.
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center:
      ix = imageArea.midX() - total / 2;
      tx = titleArea.midX() - total / 2 + is.width;
      break;
    case ContentHorizontalAlignment::Left:
      ix = imageArea.minX();
      tx = titleArea.minX() + is.width;
      break;
    case ContentHorizontalAlignment::Right:
      ix = imageArea.maxX() - total;
      tx = titleArea.maxX() - ts.width;
      break;
    case ContentHorizontalAlignment::Fill:
      ix = imageArea.minX();
      tx = titleArea.minX() + is.width;
      // Fill keeps the image at the left and stretches the title over the rest of its area.
      if (hasTitle) ts.width = std::max(0.0, titleArea.width() - is.width);
      break;
  }

  // Returns the y for a part; for Fill it also grows that part's height h, in place, to the whole
  // area.
  auto vertical = [&](const gfx::Rect& area, double& h) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Top: return area.minY();
      case ContentVerticalAlignment::Bottom: return area.maxY() - h;
      case ContentVerticalAlignment::Fill: h = std::max(0.0, area.height()); return area.minY();
      case ContentVerticalAlignment::Center: break;
    }
    return area.midY() - h / 2;
  };
  gfx::Rect imageRect, titleRect;
  if (image) {
    const double y = vertical(imageArea, is.height);
    imageRect = {ix, y, is.width, is.height};
  }
  if (hasTitle) {
    const double y = vertical(titleArea, ts.height);
    titleRect = {tx, y, ts.width, ts.height};
  }
  return {imageRect, titleRect};
}

gfx::Rect Button::imageRect() const { return layoutRects().first; }
gfx::Rect Button::titleRect() const { return layoutRects().second; }

gfx::Size Button::sizeThatFits(gfx::Size) const {
  gfx::Size is = currentImage() ? currentImage()->size() : gfx::Size{};
  // The natural size measures the title unconstrained and the image at full size, without the
  // clamping done in layoutRects.
  gfx::Size ts = titleLabel_->text().empty() ? gfx::Size{} : titleLabel_->sizeThatFits({0, 0});
  // The width adds both parts plus the left and right content insets; the height is the taller
  // part plus the top and bottom insets. Title and image insets are not counted.
  gfx::Size fit{is.width + ts.width + contentInsets_.left + contentInsets_.right,
                std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom};
  // A background image raises the size to at least its own size.
  if (const auto background = currentBackgroundImage()) {
    fit.width = std::max(fit.width, background->size().width);
    fit.height = std::max(fit.height, background->size().height);
  }
  return fit;
}

void Button::layoutSubviews() {
  Control::layoutSubviews();
  const auto [image, title] = layoutRects();
  // Only views currently inside the button are framed; each rect is empty when its part has
  // nothing to show.
  if (imageView_->superview() == this) imageView_->setFrame(image);
  if (titleLabel_->superview() == this) titleLabel_->setFrame(title);
}

void Button::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  // Stretched over the whole bounds, ignoring the content insets.
  if (shownBackground_) context.drawImage(*shownBackground_, bounds());
}

void Button::addDumpFields(nlohmann::json& node) const {
  Control::addDumpFields(node);
  // Only a non-empty current title (attributed text included) and images with a bundle name are
  // written to the dump.
  if (auto title = currentTitle(); title && !title->empty()) node["text"] = *title;
  if (auto image = currentImage(); image && !image->bundleName().empty()) node["image"] = image->bundleName();
  if (auto background = currentBackgroundImage(); background && !background->bundleName().empty())
    node["backgroundImage"] = background->bundleName();
}

}  // namespace ui
