/*
 * Draws one filter item: the thumbnail with rounded corners, a stretchable frame image over it
 * whose colour follows the selection, and the title centred in the space below. The constructor
 * builds the three subviews once. After that, setFilterAttributes swaps the picture and the title
 * and asks for layout, setSelected swaps the frame, and layoutSubviews places the title.
 */
#include "camera/FilterContainerViewCell.h"

#include <cmath>
#include <limits>

#include "base/RoundedCorners.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

// The image is made stretchable with kFrameCap on every side, so the frame's corners keep their
// size at either thumbnail side; a name that is not found gives null.
gfx::ImagePtr frameImage(const std::string& name) {
  const double cap = FilterContainerViewCell::kFrameCap;
  auto image = gfx::Image::named(name);
  return image ? image->withCapInsets({cap, cap, cap, cap}) : nullptr;
}

}  // namespace

double FilterContainerViewCell::thumbnailSide() {
  // Same 480-point height test as the menu's layout, so the thumbnail side matches the item width.
  const bool small = std::abs(ui::Screen::main().bounds().size.height - 480) < std::numeric_limits<double>::epsilon();
  return small ? 71 : 100;
}

FilterContainerViewCell::FilterContainerViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  setBackgroundColor(backgroundColour());
  const double side = thumbnailSide();
  // Thumbnail and frame are both side × side at the top-left corner, and the frame is added second
  // so it lies above the picture.
  imageView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, side, side));
  imageView_->setUserInteractionEnabled(false);
  addRoundedCorners(*imageView_, kCornerRadius);
  contentView()->addSubview(imageView_);
  borderImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, side, side));
  borderImageView_->setImage(frameImage("camera_filter_border_gray"));
  contentView()->addSubview(borderImageView_);
  textLabel_ = std::make_shared<ui::Label>();
  textLabel_->setFont(gfx::Font::systemFont(kTitleFontSize));
  textLabel_->setTextColor(titleColour());
  contentView()->addSubview(textLabel_);
}

void FilterContainerViewCell::setFilterAttributes(const fnd::Value& entry) {
  filterAttributes_ = entry;
  gfx::ImagePtr thumbnail;
  const std::string image = entry.is_object() ? entry.value("image", "") : "";
  if (auto path = fnd::Bundle::main().pathForResource(image, "jpg")) {
    // A missing or unreadable file leaves thumbnail null, which clears the picture instead of
    // keeping a reused cell's previous one.
    if (auto read = gfx::Image::fromFile(*path, 1)) thumbnail = *read;
  }
  imageView_->setImage(thumbnail);
  textLabel_->setText(entry.is_object() ? entry.value("text", "") : "");
  setNeedsLayout();
}

void FilterContainerViewCell::setSelected(bool selected) {
  ui::CollectionViewCell::setSelected(selected);
  // The base is called first, then the frame is chosen for both states, so a reused cell never
  // keeps a red frame.
  borderImageView_->setImage(frameImage(selected ? "camera_filter_border_red" : "camera_filter_border_gray"));
}

void FilterContainerViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  // The label is sized to its text first, and that size gives the centred frame.
  textLabel_->sizeToFit();
  const gfx::Size label = textLabel_->frame().size;
  const double side = imageView_->frame().size.height;
  const gfx::Size cell = bounds().size;
  // Example: cell 100 × 145, side 100, label 40 × 17 gives x = (100 − 40) / 2 = 30 and y = 100 +
  // (145 − 100 − 17) / 2 = 114.
  textLabel_->setFrame({(cell.width - label.width) / 2,
                        imageView_->frame().maxY() + (cell.height - side - label.height) / 2, label.width,
                        label.height});
}

}  // namespace kv
