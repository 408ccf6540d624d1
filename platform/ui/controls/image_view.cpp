#include "platform/ui/controls/image_view.h"

#include <nlohmann/json.hpp>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/graphics/drawing_context.h"
#include "platform/ui/core/screen.h"

namespace ui {

// The image view's layer: draws the image where the content mode puts it, not clipped to the
// bounds (the layer's masksToBounds clips when the view asks for it).
class ImageLayer : public Layer {
 public:
  void setContent(gfx::ImagePtr image, gfx::ContentMode mode) {
    if (image_ == image && mode_ == mode) return;
    image_ = std::move(image);
    mode_ = mode;
    setNeedsDisplay();
    prepare();
  }

  // A picture shown at another size than its pixels is resampled for its place on the screen on a
  // worker as soon as its size there is known, rather than in the frame that first shows it.
  // The drawing made here is thrown away: what is kept is the resampled picture, found again
  // when the view is drawn on whole pixels at the screen's scale (a list's cells are).
  void prepare() {
    if (!image_ || image_->isStretchable() || !gfx::drawingCachesEnabled()) return;
    const gfx::Rect b = bounds(), r = imageRect();
    const double scale = Screen::main().scale();
    if (b.isEmpty() || r.isEmpty() || !(scale > 0)) return;
    if (image_->pixelWidth() == r.width() * scale && image_->pixelHeight() == r.height() * scale) return;
    if (prepared_ == image_ && preparedBounds_ == b && preparedMode_ == mode_) return;
    prepared_ = image_;
    preparedBounds_ = b;
    preparedMode_ = mode_;
    // The device pixels of the layer's own drawing start at the whole pixel its extent starts in.
    const gfx::Rect area = gfx::AffineTransform{scale, 0, 0, scale, 0, 0}.apply(contentExtent());
    const double x0 = std::floor(area.minX()), y0 = std::floor(area.minY());
    fnd::DispatchQueue::global().async(
        [image = image_, r, matrix = cairo_matrix_t{scale, 0, 0, scale, 0 - x0, 0 - y0}] {
          cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
          cairo_t* cr = cairo_create(scratch);
          cairo_set_matrix(cr, &matrix);
          {
            gfx::DrawingContext context(cr);
            context.drawImage(*image, r);
          }
          cairo_destroy(cr);
          cairo_surface_destroy(scratch);
        });
  }

  bool drawsContent() override { return image_ != nullptr; }

  void drawContent(gfx::DrawingContext& context) override {
    if (!image_) return;
    const gfx::Rect r = imageRect();
    if (r.isEmpty()) return;
    context.drawImage(*image_, r);
  }

  gfx::Rect contentExtent() const override { return image_ ? bounds().unionWith(imageRect()) : bounds(); }

 private:
  gfx::Rect imageRect() const { return contentModeRect(mode_, image_->size(), bounds()); }

  gfx::ImagePtr image_;
  gfx::ContentMode mode_ = gfx::ContentMode::ScaleToFill;
  gfx::ImagePtr prepared_;  // what was last resampled ahead, for which bounds and mode
  gfx::Rect preparedBounds_;
  gfx::ContentMode preparedMode_ = gfx::ContentMode::ScaleToFill;
};

gfx::Rect contentModeRect(gfx::ContentMode mode, gfx::Size size, const gfx::Rect& bounds) {
  using M = gfx::ContentMode;
  if (!(size.width > 0) || !(size.height > 0)) return {};
  const double bx = bounds.minX(), by = bounds.minY();
  const double bw = std::abs(bounds.width()), bh = std::abs(bounds.height());
  double w = size.width, h = size.height;
  switch (mode) {
    case M::ScaleToFill:
    case M::Redraw: return {bx, by, bw, bh};
    case M::ScaleAspectFit:
    case M::ScaleAspectFill: {
      const double sx = bw / w, sy = bh / h;
      const double s = mode == M::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      w *= s;
      h *= s;
      break;
    }
    default: break;
  }
  // Horizontal and vertical placement: -1 start, 0 centre, 1 end.
  int hx = 0, vy = 0;
  switch (mode) {
    case M::Top: vy = -1; break;
    case M::Bottom: vy = 1; break;
    case M::Left: hx = -1; break;
    case M::Right: hx = 1; break;
    case M::TopLeft: hx = -1, vy = -1; break;
    case M::TopRight: hx = 1, vy = -1; break;
    case M::BottomLeft: hx = -1, vy = 1; break;
    case M::BottomRight: hx = 1, vy = 1; break;
    default: break;
  }
  const double x = hx < 0 ? bx : hx > 0 ? bx + bw - w : bx + (bw - w) / 2;
  const double y = vy < 0 ? by : vy > 0 ? by + bh - h : by + (bh - h) / 2;
  return {x, y, w, h};
}

ImageView::ImageView(const gfx::Rect& frame) : View(frame, std::make_shared<ImageLayer>()) {
  imageLayer_ = static_cast<ImageLayer*>(layerPtr().get());
  setUserInteractionEnabled(false);
}

ImageView::ImageView(gfx::ImagePtr image) : ImageView(gfx::Rect()) {
  if (image) setFrame({0, 0, image->size().width, image->size().height});
  setImage(std::move(image));
}

const gfx::ImagePtr& ImageView::displayedImage() const {
  return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

void ImageView::update() { imageLayer_->setContent(displayedImage(), contentMode_); }

void ImageView::setImage(gfx::ImagePtr image) {
  image_ = std::move(image);
  update();
}

void ImageView::setHighlightedImage(gfx::ImagePtr image) {
  highlightedImage_ = std::move(image);
  update();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  update();
}

void ImageView::setContentMode(gfx::ContentMode mode) {
  contentMode_ = mode;
  update();
}

gfx::Size ImageView::sizeThatFits(gfx::Size) const { return image_ ? image_->size() : gfx::Size{}; }

void ImageView::addDumpFields(nlohmann::json& node) const {
  View::addDumpFields(node);
  const auto& shown = displayedImage();
  if (!shown) return;
  if (!shown->bundleName().empty()) node["image"] = shown->bundleName();
  node["imagePixels"] = {shown->pixelWidth(), shown->pixelHeight()};
}

// --- Layout steps shared by every image view ---------------------------------------------------

namespace {
std::vector<ImageView::LayoutStep>& layoutSteps() {
  static std::vector<ImageView::LayoutStep> steps;
  return steps;
}
}  // namespace

void ImageView::layoutSubviews() {
  View::layoutSubviews();
  imageLayer_->prepare();
  // By index: a step may register another one.
  for (size_t i = 0; i < layoutSteps().size(); ++i) {
    LayoutStep step = layoutSteps()[i];
    step(*this);
  }
}

void ImageView::addLayoutStep(LayoutStep step) {
  if (step) layoutSteps().push_back(std::move(step));
}

}  // namespace ui
