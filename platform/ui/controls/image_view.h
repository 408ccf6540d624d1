#pragma once
// Image views: a view that shows an image fitted to its bounds by a content mode. The image is
// drawn by the view's own layer, so an aspect-filled or centred image that is larger than the
// bounds shows outside them unless the view clips to its bounds. Main thread only.
#include <functional>

#include "platform/graphics/content_mode.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/view.h"

namespace ui {

class ImageLayer;

// Where content of `size` lands in `bounds` under `mode`: stretched (scale-to-fill, redraw),
// scaled keeping its proportions to fit inside or to cover (centred), or at its own size
// centred or pinned to an edge or corner. An empty rect for content of no size.
gfx::Rect contentModeRect(gfx::ContentMode mode, gfx::Size size, const gfx::Rect& bounds);

class ImageView : public View {
 public:
  // An empty image view (scale-to-fill); it does not take touches until user interaction is
  // enabled.
  explicit ImageView(const gfx::Rect& frame = {});
  // An image view at (0, 0) of the image's size, showing it.
  explicit ImageView(gfx::ImagePtr image);

  std::string className() const override { return "ImageView"; }

  const gfx::ImagePtr& image() const { return image_; }
  // Virtual so that a subclass hears of every image given to it, loaders' included; an override
  // shows the image through this one.
  virtual void setImage(gfx::ImagePtr image);
  // Shown instead of the image while highlighted, when set.
  const gfx::ImagePtr& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(gfx::ImagePtr image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // The image being shown now (highlighted or not); null when none.
  const gfx::ImagePtr& displayedImage() const;

  gfx::ContentMode contentMode() const { return contentMode_; }
  void setContentMode(gfx::ContentMode mode);

  // The image's size (zero without an image).
  gfx::Size sizeThatFits(gfx::Size size) const override;

  // "image": the bundle name of the shown image, when it came from the bundle.
  void addDumpFields(nlohmann::json& node) const override;

  // --- Layout steps shared by every image view ---

  // Runs the platform's layout, then every registered layout step on this view. Subclasses
  // that lay out call it first.
  void layoutSubviews() override;
  using LayoutStep = std::function<void(ImageView& view)>;
  // Registers `step` to run at the end of every image view's layoutSubviews, for extensions
  // that keep views placed over images. Steps run in registration order and stay for the
  // process's life. Main thread.
  static void addLayoutStep(LayoutStep step);

 private:
  void update();

  ImageLayer* imageLayer_;  // the view's own layer, owned through it
  gfx::ImagePtr image_;
  gfx::ImagePtr highlightedImage_;
  bool highlighted_ = false;
  gfx::ContentMode contentMode_ = gfx::ContentMode::ScaleToFill;
};

}  // namespace ui
