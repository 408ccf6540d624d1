#pragma once
// Custom drawing: a path value and a thin drawing context over a cairo_t, in points, y down.
#include <cairo.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace gfx {

class AttributedString;

// A path built from lines, curves and arcs; a plain value, drawn by a DrawingContext.
class Path {
 public:
  // A closed rectangle.
  static Path rect(const Rect& r);
  // A closed rectangle with circular corners; the radius is limited to half the shorter side.
  static Path roundedRect(const Rect& r, double radius);

  void moveTo(Point p);
  void lineTo(Point p);
  // A cubic Bezier to `end`.
  void curveTo(Point control1, Point control2, Point end);
  // A circular arc; angles in radians from the x axis, clockwise as seen on screen when
  // `clockwise`. A line joins the current point to the arc's start.
  void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void close();
  void addRect(const Rect& r);
  void addRoundedRect(const Rect& r, double radius);

  bool isEmpty() const { return elements_.empty(); }
  // The same elements in the same order (what is drawn from the path is then the same).
  friend bool operator==(const Path& a, const Path& b);
  // The smallest rect holding every point the path passes through (control points of curves
  // excluded); an empty rect at (0, 0) for an empty path. Any thread.
  Rect boundingBox() const;

  // The rectangle the path outlines when it is one closed rectangle square to the axes (as
  // rect() makes one, traced either way round); nothing otherwise. Any thread.
  std::optional<Rect> asRect() const;

  // Replays the path into `cr`'s current path (in its user space). Any thread.
  void appendTo(cairo_t* cr) const;

 private:
  enum class Op { Move, Line, Curve, Arc, ArcNegative, Close };
  struct Element {
    Op op;
    double v[6];
  };
  std::vector<Element> elements_;
};

// Whether drawing keeps work from one draw to the next: pictures resampled once for the size
// they are drawn at (kept with the picture), shadows' blurred shapes (kept by the layer
// renderer). On by default. Off, everything is worked out afresh each time; what is drawn is
// the same either way (tests and benchmarks compare the two). Any thread.
void setDrawingCachesEnabled(bool enabled);
bool drawingCachesEnabled();
// What drawing kept for `surface`'s pixels is dropped: for pixels about to be written again in
// place (a reused frame buffer), which a kept resampling would otherwise show as they were.
void forgetDrawnWork(cairo_surface_t* surface);

// Drawing into a cairo_t: colours, fills, strokes, images, transforms and clips, with a state
// stack. Use from one thread at a time.
class DrawingContext {
 public:
  // Draws into `cr` (a reference is taken and released with the context).
  explicit DrawingContext(cairo_t* cr);
  ~DrawingContext();
  DrawingContext(DrawingContext&& other) noexcept;
  DrawingContext& operator=(DrawingContext&& other) noexcept;
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  // The cairo context, for drawing this wrapper does not cover (text through Pango).
  cairo_t* cairo() const { return cr_; }

  // Pushes / pops the whole state (colours, alpha, line style, transform, clip, quality).
  // A restore without a matching save does nothing.
  void save();
  void restore();

  void setFillColor(Color c) { state_.fill = c; }
  void setStrokeColor(Color c) { state_.stroke = c; }
  // Sets both colours.
  void setColor(Color c) { state_.fill = state_.stroke = c; }
  // Opacity applied to everything drawn next, 0-1 (clamped).
  void setAlpha(double alpha);
  void setLineWidth(double width);
  // Dash lengths (on, off, ...) from `phase`; an empty list draws solid lines.
  void setLineDash(const std::vector<double>& lengths, double phase = 0);
  // Resampling for images drawn next.
  void setInterpolationQuality(InterpolationQuality q) { state_.quality = q; }

  void fillRect(const Rect& r);
  // Strokes along the rect's edges with the line width (half inside, half outside).
  void strokeRect(const Rect& r);
  void fill(const Path& path);
  void stroke(const Path& path);

  // The image shown upright (its orientation applied) and stretched to `rect`; a stretchable
  // image keeps its caps and stretches the middle. Nothing for an empty rect.
  void drawImage(const Image& image, const Rect& rect);
  // The stored bitmap as it is (orientation not applied), its first row at the rect's top.
  void drawBitmap(const Image& image, const Rect& rect);

  // Applies `t` before the current transform (to what is drawn next), like concatenating the CTM.
  void concatTransform(const AffineTransform& t);
  void translate(double x, double y);
  void scale(double sx, double sy);
  void rotate(double radians);
  // The full current transform from user space to device pixels.
  AffineTransform currentTransform() const;

  // Intersects the clip with the rect / path.
  void clipToRect(const Rect& r);
  void clip(const Path& path);

  // Lays `text` out in `rect` (its own fonts, colours and paragraph style; `numberOfLines` 0 =
  // as many as fit) and draws it with the context's alpha.
  void drawText(const AttributedString& text, const Rect& rect, int numberOfLines = 0);
  // Sets `text` in vertical columns in `rect` (vertical_text.h) and draws it with the
  // context's alpha.
  void drawVerticalText(const AttributedString& text, const Rect& rect);

 private:
  struct State {
    Color fill = Color::black();
    Color stroke = Color::black();
    double alpha = 1;
    InterpolationQuality quality = InterpolationQuality::Default;
  };
  void setSource(Color c);
  // Runs `draw` and fades what it drew by the context's alpha.
  void withAlpha(const std::function<void()>& draw);
  void paintSurface(cairo_surface_t* surface, const Rect& source, const Rect& dest);

  cairo_t* cr_ = nullptr;
  State state_;
  std::vector<State> saved_;
};

}  // namespace gfx
