#pragma once
// The phone's screen: its size in points and its scale (pixels per point).
#include <cstdint>

#include "platform/graphics/geometry.h"

namespace ui {

// The screens the app is run and tested on.
enum class ScreenModel {
  Phone320x480,  // @2x
  Phone320x568,  // @2x
  Phone375x667,  // @2x, the default
  Phone414x736,  // @3x
};

class Screen {
 public:
  // The main screen. Setting up the environment again (a new test) brings back the default
  // model. Main thread.
  static Screen& main();

  // (0, 0, width, height) in points.
  gfx::Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  double scale() const { return scale_; }
  ScreenModel model() const { return model_; }

  // Switches to another model; sets the device scale that bitmaps and named images use.
  // Windows made afterwards take the new bounds.
  void select(ScreenModel model);

  // Frames of the screen drawn since the environment was set up: what draws them (the window
  // shell, a snapshot) counts each. Work that can wait waits for the first (a web engine's
  // start). Main thread.
  void frameDrawn() { ++framesDrawn_; }
  uint64_t framesDrawn() const { return framesDrawn_; }

 private:
  Screen();

  ScreenModel model_ = ScreenModel::Phone375x667;
  gfx::Size size_{375, 667};
  double scale_ = 2;
  uint64_t framesDrawn_ = 0;
};

}  // namespace ui
