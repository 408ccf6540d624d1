/*
 * Builds the grid's thumbnail cell. The constructor makes one image view sized to the content
 * view's bounds. Each setPictureModel then asks for a square image of tileSide pixels, and its
 * completion fades the image in only when it came over the network.
 */
#include "picture/PictureGridViewCell.h"

#include "base/ImageAddress.h"
#include "feeds/cells/PictureHorizontalView.h"
#include "platform/ui/core/screen.h"
#include "services/web_image/web_image_views.h"

namespace kv {

PictureGridViewCell::PictureGridViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  imageView_ = std::make_shared<ui::ImageView>(contentView()->bounds());
  imageView_->setBackgroundColor(PictureHorizontalView::kItemBackgroundColor);
  contentView()->addSubview(imageView_);
}

int PictureGridViewCell::tileSide() {
  const int screenWidth = static_cast<int>(ui::Screen::main().bounds().size.width - 10);
  // Integer division drops the remainder before doubling: with 365 left, 365 / 3 = 121, so the
  // side is 242 and not 243.33.
  return 2 * (screenWidth / 3);
}

void PictureGridViewCell::setPictureModel(std::shared_ptr<PictureModel> pictureModel) {
  pictureModel_ = std::move(pictureModel);
  const int side = tileSide();
  // With no picture an empty Text goes to the address helper; the same side is passed twice for a
  // square tile.
  const auto url = imageURLWithAddress(pictureModel_ ? pictureModel_->src : Text(), side, side);
  // Held weakly so a late image load does not keep a freed image view alive.
  std::weak_ptr<ui::ImageView> weak = imageView_;
  svc::setImageWithURL(imageView_, url, nullptr, svc::WebImageOption::None, {},
                       [weak](const gfx::ImagePtr& image, const std::optional<fnd::Error>&,
                              svc::ImageCacheType cacheType, const std::optional<fnd::URL>&) {
                         auto imageView = weak.lock();
                         // Skipped when the view is gone, no image came, or the image came from a
                         // cache.
                         if (!imageView || !image || cacheType != svc::ImageCacheType::None) return;
                         // Starts at alpha 0 so the animation has something to fade up from.
                         imageView->setAlpha(0);
                         ui::View::animate(kFadeInDuration, [imageView] { imageView->setAlpha(1); });
                       });
}

}  // namespace kv
