#pragma once
// The circular progress ring shown over a picture while it loads: a full circle in the track
// colour, and over it an arc in the progress colour from twelve o'clock clockwise, as long as
// the progress is of the whole turn. Main thread only.
#include "platform/graphics/color.h"
#include "platform/ui/core/view.h"

namespace svc {

class CircularProgressView : public ui::View {
 public:
  // A ring filling the frame (the circle fits the shorter side), at progress 0, with a grey
  // track and a white arc. It does not take touches: they go to the view below it.
  explicit CircularProgressView(const gfx::Rect& frame = {});

  std::string className() const override { return "CircularProgressView"; }

  gfx::Color trackTintColor() const { return trackTint_; }
  void setTrackTintColor(gfx::Color color) {
    if (trackTint_ == color) return;
    trackTint_ = color;
    setNeedsDisplay();
  }
  gfx::Color progressTintColor() const { return progressTint_; }
  void setProgressTintColor(gfx::Color color) {
    if (progressTint_ == color) return;
    progressTint_ = color;
    setNeedsDisplay();
  }

  // The share of the turn drawn, 0 to 1; values outside are clamped, a value that is not a
  // number counts as 0 (a size that was never announced gives no ratio).
  double progress() const { return progress_; }
  void setProgress(double progress);

  // The ring's line width: a tenth of the shorter side.
  double thickness() const;

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "progress".
  void addDumpFields(nlohmann::json& node) const override;

 private:
  gfx::Color trackTint_ = gfx::Color::white(0.5, 0.5);
  gfx::Color progressTint_ = gfx::Color::whiteColor();
  double progress_ = 0;
};

}  // namespace svc
