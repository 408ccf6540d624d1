#pragma once
// The spinning wheel shown while something loads: twelve spokes, the brightest one stepping
// round twelve times a second (on the run loop's clock) while animating. Main thread only.
#include "platform/ui/core/view.h"

namespace ui {

enum class ActivityIndicatorStyle {
  WhiteLarge,  // 37 x 37, white
  White,       // 20 x 20, white
  Gray,        // 20 x 20, grey
};

class ActivityIndicatorView : public View {
 public:
  // A stopped indicator at the frame's origin, of the style's size; hidden, since it hides
  // when stopped.
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White, gfx::Point origin = {});

  std::string className() const override { return "ActivityIndicatorView"; }

  // The style's size: 37 x 37 for WhiteLarge, 20 x 20 otherwise.
  static gfx::Size sizeForStyle(ActivityIndicatorStyle style);

  ActivityIndicatorStyle style() const { return style_; }
  // Changes the look and the colour (to the style's own); the frame is kept (sizeToFit takes
  // the style's size).
  void setStyle(ActivityIndicatorStyle style);
  // The spokes' colour: white or grey by style until set.
  gfx::Color color() const { return color_; }
  void setColor(gfx::Color color) {
    if (color_ == color) return;
    color_ = color;
    setNeedsDisplay();
  }

  // Starts / stops the spinning; shows the view on start and, when it hides when stopped,
  // hides it on stop.
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // True by default. Turning it on while stopped hides the view now.
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  gfx::Size sizeThatFits(gfx::Size size) const override { return sizeForStyle(style_); }
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "animating".
  void addDumpFields(nlohmann::json& node) const override;

 private:
  ActivityIndicatorStyle style_;
  gfx::Color color_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace ui
