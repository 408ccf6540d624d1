#pragma once
// What a screen shows in the tab bar: its title, images, badge and placement tweaks. Plain
// data read by the tab bar; the app may subclass it for its own item kinds. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace ui {

// A shift of the title from where the bar would put it, in points (right and down positive).
struct TitleOffset {
  double horizontal = 0, vertical = 0;
  friend bool operator==(const TitleOffset&, const TitleOffset&) = default;
};

class TabBarItem {
 public:
  TabBarItem() = default;
  TabBarItem(std::string title, gfx::ImagePtr image, gfx::ImagePtr selectedImage)
      : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}
  virtual ~TabBarItem() = default;
  TabBarItem(const TabBarItem&) = delete;
  TabBarItem& operator=(const TabBarItem&) = delete;

  // Shown under the image; empty shows none.
  const std::string& title() const { return title_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    changed();
  }
  // The image while the tab is not selected.
  const gfx::ImagePtr& image() const { return image_; }
  void setImage(gfx::ImagePtr image) {
    image_ = std::move(image);
    changed();
  }
  // The image while the tab is selected; null: the bar shows `image()`.
  const gfx::ImagePtr& selectedImage() const { return selectedImage_; }
  void setSelectedImage(gfx::ImagePtr image) {
    selectedImage_ = std::move(image);
    changed();
  }
  // The text of the badge at the image's top right; none shows no badge (an empty text shows
  // an empty badge).
  const std::optional<std::string>& badgeValue() const { return badgeValue_; }
  void setBadgeValue(std::optional<std::string> value) {
    badgeValue_ = std::move(value);
    changed();
  }
  const TitleOffset& titlePositionAdjustment() const { return titleOffset_; }
  void setTitlePositionAdjustment(TitleOffset offset) {
    titleOffset_ = offset;
    changed();
  }
  // Moves the image's edges inside its slot (positive top and negative bottom move it down).
  const gfx::EdgeInsets& imageInsets() const { return imageInsets_; }
  void setImageInsets(const gfx::EdgeInsets& insets) {
    imageInsets_ = insets;
    changed();
  }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // --- For the tab bar showing the item: called after each change of what it shows. One
  // handler; null for none. ---
  void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

 private:
  void changed() const {
    if (changeHandler_) changeHandler_();
  }

  std::string title_;
  gfx::ImagePtr image_, selectedImage_;
  std::optional<std::string> badgeValue_;
  TitleOffset titleOffset_;
  gfx::EdgeInsets imageInsets_;
  int tag_ = 0;
  std::function<void()> changeHandler_;
};

}  // namespace ui
