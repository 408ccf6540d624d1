/*
 * Holds the drawing that bars share: tinting template images, a background view covering a bar's
 * area plus a hairline or shadow strip on one edge, and buttons built from bar-button items.
 * barButtonItemView passes item images through barImage with Automatic treated as template. A bar
 * positions its BarBackgroundView through place, which grows the frame by the shadow's height, so
 * drawRect can split the bounds back into area and edge.
 */
#include "platform/ui/controls/bar_parts.h"

#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/screen.h"

namespace ui::detail {

namespace {
// The light grey of a bar without a tint colour, and the hairline under (or over) it.
constexpr gfx::Color kDefaultBarBackground = gfx::Color::rgb(248, 248, 248);
constexpr gfx::Color kHairline = gfx::Color{0, 0, 0, 0.3};
// How much of a translucent bar's colour covers what lies under it.
constexpr double kTranslucentAlpha = 0.92;
}  // namespace

gfx::ImagePtr barImage(const gfx::ImagePtr& image, gfx::Color tint, bool automaticIsTemplate) {
  if (!image) return nullptr;
  const auto mode = image->renderingMode();
  // Automatic counts as template only when the caller says so; AlwaysOriginal, and Automatic
  // otherwise, leave the image untouched.
  const bool asTemplate = mode == gfx::ImageRenderingMode::AlwaysTemplate ||
                          (mode == gfx::ImageRenderingMode::Automatic && automaticIsTemplate);
  if (!asTemplate) return image;
  const gfx::Size size = image->size();
  auto bitmap = gfx::BitmapContext::create(size, image->scale());
  // If no bitmap can be made, the untinted image is returned.
  if (!bitmap) return image;
  gfx::DrawingContext& c = bitmap->context();
  c.drawImage(*image, {0, 0, size.width, size.height});
  cairo_t* cr = c.cairo();
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_IN);  // the tint, kept only where the image has alpha
  cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
  cairo_paint(cr);
  cairo_restore(cr);
  gfx::ImagePtr out = bitmap->image();
  if (!out) return image;
  // Marked AlwaysOriginal, so passing the result through barImage again returns it unchanged
  // instead of tinting it twice.
  return out->withRenderingMode(gfx::ImageRenderingMode::AlwaysOriginal);
}

// --- Background ------------------------------------------------------------------------------

BarBackgroundView::BarBackgroundView() { setUserInteractionEnabled(false); }

void BarBackgroundView::setLook(Look look) {
  // Equal looks do nothing, so repeated sets cause no relayout or redraw.
  if (look == look_) return;
  look_ = std::move(look);
  setNeedsLayout();
  setNeedsDisplay();
  if (View* bar = superview()) bar->setNeedsLayout();  // the shadow may take another height
}

double BarBackgroundView::shadowHeight() const {
  if (look_.shadowImage) return look_.shadowImage->size().height;
  // Without a shadow image, the hairline is one device pixel tall: 0.5 points at scale 2, about
  // 0.33 at scale 3.
  return 1.0 / Screen::main().scale();  // one pixel
}

void BarBackgroundView::place(const gfx::Rect& area) {
  const double shadow = shadowHeight();
  // The frame is the area plus the shadow height, added above for a top shadow (so y moves up) or
  // below otherwise. Area y 20 and height 44 with a 0.5 top hairline give y 19.5 and height 44.5.
  setFrame(look_.shadowAtTop ? gfx::Rect(area.x(), area.y() - shadow, area.width(), area.height() + shadow)
                             : gfx::Rect(area.x(), area.y(), area.width(), area.height() + shadow));
}

void BarBackgroundView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  const double shadow = shadowHeight();
  // Undoes place: the area is the bounds minus the shadow strip, which lies above or below it.
  const gfx::Rect area = look_.shadowAtTop ? gfx::Rect(b.x(), b.y() + shadow, b.width(), b.height() - shadow)
                                           : gfx::Rect(b.x(), b.y(), b.width(), b.height() - shadow);
  const gfx::Rect edge = look_.shadowAtTop ? gfx::Rect(b.x(), b.y(), b.width(), shadow)
                                           : gfx::Rect(b.x(), area.maxY(), b.width(), shadow);
  if (look_.image) {
    context.drawImage(*look_.image, area);
  } else {
    gfx::Color colour = look_.barTintColor.value_or(kDefaultBarBackground);
    // Translucency multiplies the colour's own alpha, so an opaque tint draws at 0.92 and a
    // half-transparent one at 0.46. A background image ignores both the tint and translucency.
    if (look_.translucent) colour.alpha *= kTranslucentAlpha;
    context.setFillColor(colour);
    context.fillRect(area);
  }
  if (look_.shadowImage) {
    context.drawImage(*look_.shadowImage, edge);
  } else {
    context.setFillColor(kHairline);
    context.fillRect(edge);
  }
}

// --- Item views --------------------------------------------------------------------------------

ViewPtr barButtonItemView(const BarButtonItemPtr& item, gfx::Color tint, bool bold) {
  if (!item) return nullptr;
  // A custom view is returned as it is: no tint, enabled state, tag or action is applied to it.
  if (item->customView()) return item->customView();
  auto button = std::make_shared<Button>();
  if (item->image()) {
    button->setImage(barImage(item->image(), tint, true), ControlStates::Normal);
  } else {
    button->setTitle(item->title(), ControlStates::Normal);
    button->titleLabel()->setFont(bold ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17));
    button->setTitleColor(tint, ControlStates::Normal);
    // Highlighted titles use 30% of the tint's alpha; disabled titles use one fixed colour
    // whatever the tint.
    button->setTitleColor(tint.withAlpha(tint.alpha * 0.3), ControlStates::Highlighted);
    button->setTitleColor(gfx::Color::white(0.5, 0.6), ControlStates::Disabled);
  }
  button->setEnabled(item->isEnabled());
  button->setTag(item->tag());
  button->sizeToFit();
  // The button keeps the item only weakly, so the item's lifetime stays with its owner; once the
  // item is gone, taps do nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  button->addAction(nullptr, ControlEvent::TouchUpInside, [weak](Control&) {
    if (auto strong = weak.lock()) strong->sendAction();
  });
  return button;
}

}  // namespace ui::detail
