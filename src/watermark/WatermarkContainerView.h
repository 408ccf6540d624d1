#pragma once
// The template picker under the camera's photo: a bar of the template store's category names
// over one sideways row of thumbnails, each the template's preview over the user's own photo in a
// frame (red for the selected one), with a "下载水印" button at the head of the row that presents
// the watermark library. It follows every change of the store (back to category 0, whose first
// template it applies) and tells its owner, through watermarkSelectedBlock, which template to
// apply; whatever it applies also becomes the store's currentWatermarkInfo, the template the
// recent list records. Screens 480 points high get the small sizes. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Style.h"
#include "models/WatermarkModels.h"
#include "platform/foundation/observer_token.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/lists/collection_view.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "services/segmented_control/segmented_control.h"

namespace kv {

// One thumbnail: the photo, the template's preview over it, the frame on top.
class WatermarkContainerViewCell : public ui::CollectionViewCell {
 public:
  static constexpr char kCellIdentifier[] = "WatermarkCellIdentifier";
  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr char kSelectedFrame[] = "camera_filter_border_red";
  static constexpr char kFrame[] = "camera_filter_border_gray";

  explicit WatermarkContainerViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "WatermarkContainerViewCell"; }

  // The template shown; setting it loads its preview image (none when it does not resolve).
  const std::shared_ptr<WatermarkInfoModel>& infoModel() const { return infoModel_; }
  void setInfoModel(std::shared_ptr<WatermarkInfoModel> info);
  // The photo behind the preview.
  const gfx::ImagePtr& image() const { return image_; }
  void setImage(gfx::ImagePtr image);
  // Switches the frame image.
  void setSelected(bool selected) override;

  const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ImageView>& borderImageView() const { return borderImageView_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<WatermarkInfoModel> infoModel_;
  gfx::ImagePtr image_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ImageView> borderImageView_;
};

class WatermarkContainerView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  using SelectedBlock = std::function<void(const std::shared_ptr<WatermarkInfoModel>& info)>;

  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr char kDownloadTitle[] = "下载水印";
  static constexpr char kDownloadImage[] = "camera_watermark_download";
  // The photo behind every thumbnail is kept at this size.
  static constexpr gfx::Size kPreviewSize{200, 200};

  // The sizes of a screen: the small ones on a screen exactly 480 points high.
  struct Metrics {
    double barHeight;
    double itemSide;  // thumbnail, grid height, header space and download button
    double spacing;   // between thumbnails, section insets, the grid's left content inset
    double imageTop;  // top inset of the download button's image
  };
  static Metrics metricsForScreenHeight(double height);

  // The picker on `frame`, showing the store's categories as they are now and following them.
  static std::shared_ptr<WatermarkContainerView> initWithFrame(const gfx::Rect& frame);
  WatermarkContainerView();  // use initWithFrame
  std::string className() const override { return "WatermarkContainerView"; }

  // The owner's callback, called with each template to apply.
  const SelectedBlock& watermarkSelectedBlock() const { return watermarkSelectedBlock_; }
  void setWatermarkSelectedBlock(SelectedBlock block) { watermarkSelectedBlock_ = std::move(block); }

  // Keeps `image` scaled to 200 x 200 as every thumbnail's photo, reloads the grid and selects
  // thumbnail 0; the applied template stays.
  const gfx::ImagePtr& previewImage() const { return previewImage_; }
  void setPreviewImage(const gfx::ImagePtr& image);

  // The bar's value-changed action: shows the selected category (thumbnail 0 selected) and,
  // when it is not the category of the last change, applies its first template.
  void segmentedControlValueChanged();
  // "下载水印": presents the library of all packs in a navigation controller of its own.
  void downloadWatermarkButtonPressed();

  const std::shared_ptr<svc::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<ui::CollectionView>& listView() const { return listView_; }
  const std::shared_ptr<ui::Button>& downloadButton() const { return downloadButton_; }
  const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
  const std::map<int, ModelList<WatermarkInfoModel>>& watermarkDataSource() const { return watermarkDataSource_; }
  const ui::IndexPath& lastIndexPath() const { return lastIndexPath_; }
  int lastSegmentedIndex() const { return lastSegmentedIndex_; }

  // --- Grid ---
  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  // A tap on a thumbnail other than the last applied one applies its template; a tap on the
  // applied one does nothing (the canvas keeps its dragged positions).
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

 private:
  // Fills the category names and templates from `model` (nothing for none).
  void setupDefalutSectionTitles(const std::shared_ptr<WatermarkModel>& model);
  void commonInit();
  // The store published new categories.
  void watermarkModelChanged(const std::shared_ptr<WatermarkModel>& model);
  // The templates of the selected category.
  const ModelList<WatermarkInfoModel>& selectedTemplates() const;
  // Makes `info` the store's current template and hands it to the owner.
  void apply(const std::shared_ptr<WatermarkInfoModel>& info);
  void selectFirstThumbnail();

  Metrics metrics_{};
  std::shared_ptr<svc::SegmentedControl> segmentedControl_;
  std::shared_ptr<ui::CollectionView> listView_;
  std::shared_ptr<ui::Button> downloadButton_;
  std::vector<std::string> sectionTitles_;
  std::map<int, ModelList<WatermarkInfoModel>> watermarkDataSource_;
  gfx::ImagePtr previewImage_;
  ui::IndexPath lastIndexPath_ = ui::IndexPath::forItem(0, 0);
  int lastSegmentedIndex_ = 0;
  SelectedBlock watermarkSelectedBlock_;
  fnd::ObserverToken storeObserver_;
};

}  // namespace kv
