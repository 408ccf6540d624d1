/*
 * Builds the template picker and its thumbnail cell, where each cell stacks the photo, the
 * template preview and a frame image. `initWithFrame` chooses the metrics, fills the titles and
 * templates from the store's current model, builds the bar, grid and download button in
 * `commonInit`, and then subscribes to store changes. A change of category, a tap on a thumbnail
 * and a store change all end in `apply`, which sets the store's current template and then calls
 * the owner's block. `lastIndexPath_` and `lastSegmentedIndex_` stop the same choice from being
 * applied twice.
 */
#include "watermark/WatermarkContainerView.h"

#include <cmath>
#include <limits>

#include "Managers/GlobalManager.h"
#include "base/ImageHelpers.h"
#include "base/RoundedCorners.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/screen.h"
#include "watermark/WatermarkImage.h"
#include "watermark/WatermarkLibraryViewController.h"
#include "watermark/WatermarkManager.h"

namespace kv {

namespace {

constexpr double kCornerRadius = 5;
// The frame image keeps 10 points at each edge unstretched, so its corners survive any cell size.
constexpr gfx::EdgeInsets kFrameCaps{10, 10, 10, 10};

// Thumbnail 0 of section 0, the position every reset of the grid returns to.
const ui::IndexPath kFirst = ui::IndexPath::forItem(0, 0);

}  // namespace

// --- Thumbnail -------------------------------------------------------------------------------

WatermarkContainerViewCell::WatermarkContainerViewCell(const gfx::Rect& frame) : CollectionViewCell(frame) {
  setBackgroundColor(kBackgroundColor);
  const gfx::Rect square{0, 0, frame.width(), frame.height()};
  backgroundImageView_ = std::make_shared<ui::ImageView>(square);
  imageView_ = std::make_shared<ui::ImageView>(square);
  borderImageView_ = std::make_shared<ui::ImageView>(square);
  // Only the photo and the preview are clipped and rounded; the frame stays square and is added
  // last, so it draws on top.
  for (const auto& view : {backgroundImageView_, imageView_}) {
    view->setClipsToBounds(true);
    addRoundedCorners(*view, kCornerRadius);
  }
  for (const auto& view : {backgroundImageView_, imageView_, borderImageView_}) contentView()->addSubview(view);
  // A new cell starts with the gray frame.
  setSelected(false);
}

void WatermarkContainerViewCell::setInfoModel(std::shared_ptr<WatermarkInfoModel> info) {
  infoModel_ = std::move(info);
  // A null template clears the preview, and so does a preview name that does not resolve to an
  // image.
  imageView_->setImage(infoModel_ ? watermarkImageNamed(*infoModel_, infoModel_->preview_img) : nullptr);
}

void WatermarkContainerViewCell::setImage(gfx::ImagePtr image) {
  image_ = std::move(image);
  backgroundImageView_->setImage(image_);
}

void WatermarkContainerViewCell::setSelected(bool selected) {
  CollectionViewCell::setSelected(selected);
  // If the frame image asset is missing, the cell shows no frame at all.
  auto frame = gfx::Image::named(selected ? kSelectedFrame : kFrame);
  borderImageView_->setImage(frame ? frame->withCapInsets(kFrameCaps) : nullptr);
}

void WatermarkContainerViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  // All three layers follow the cell's bounds, so they stay stacked when the cell is resized.
  for (const auto& view : {backgroundImageView_, imageView_, borderImageView_}) view->setFrame(bounds());
}

// --- Picker ----------------------------------------------------------------------------------

WatermarkContainerView::Metrics WatermarkContainerView::metricsForScreenHeight(double height) {
  // Only a height within epsilon of 480 gets the small sizes {40, 71, 5, 10}; a height of 568, for
  // example, gets {45, 100, 10, 29}.
  if (std::fabs(height - 480) <= std::numeric_limits<double>::epsilon()) return {40, 71, 5, 10};
  return {45, 100, 10, 29};
}

WatermarkContainerView::WatermarkContainerView() = default;

std::shared_ptr<WatermarkContainerView> WatermarkContainerView::initWithFrame(const gfx::Rect& frame) {
  auto picker = std::make_shared<WatermarkContainerView>();
  picker->setFrame(frame);
  // The sizes come from the main screen's height, not from `frame`.
  picker->metrics_ = metricsForScreenHeight(ui::Screen::main().bounds().height());
  picker->setBackgroundColor(kBackgroundColor);
  auto store = WatermarkManager::sharedManager();
  // The titles must exist before `commonInit`, because the bar is built with `sectionTitles_`.
  picker->setupDefalutSectionTitles(store->watermarkModel());
  picker->commonInit();
  // The observer holds only a weak pointer, so the store does not keep the picker alive, and a
  // change that arrives after the picker is gone is ignored.
  std::weak_ptr<WatermarkContainerView> weak = picker;
  picker->storeObserver_ = store->observeWatermarkModel(
      [weak](const std::shared_ptr<WatermarkModel>& model, const std::shared_ptr<WatermarkModel>&) {
        if (auto self = weak.lock()) self->watermarkModelChanged(model);
      });
  return picker;
}

void WatermarkContainerView::setupDefalutSectionTitles(const std::shared_ptr<WatermarkModel>& model) {
  if (!model) return;
  for (size_t i = 0; i < model->category.size(); ++i) {
    const auto& category = model->category[i];
    // A null category still adds an empty title and an empty template list, so map key i keeps
    // matching bar segment i.
    sectionTitles_.push_back(category ? category->name.value_or("") : "");
    watermarkDataSource_[static_cast<int>(i)] = category ? category->configs : ModelList<WatermarkInfoModel>{};
  }
}

void WatermarkContainerView::commonInit() {
  const double width = bounds().width();
  const Metrics& m = metrics_;

  segmentedControl_ = std::make_shared<svc::SegmentedControl>(sectionTitles_, gfx::Rect{0, 0, width, m.barHeight});
  segmentedControl_->setBackgroundColor(gfx::Color::clear());
  segmentedControl_->setSegmentWidthStyle(svc::SegmentedControl::WidthStyle::Dynamic);
  segmentedControl_->setSegmentEdgeInset({0, 10, 0, 10});
  gfx::TextAttributes title;
  title.font = gfx::Font::systemFont(style::kBodyTextSize);
  title.foregroundColor = style::kBorder;
  segmentedControl_->setTitleTextAttributes(title);
  gfx::TextAttributes selected;
  selected.foregroundColor = gfx::Color::whiteColor();
  segmentedControl_->setSelectedTitleTextAttributes(selected);
  segmentedControl_->setSelectionStyle(svc::SegmentedControl::SelectionStyle::TextWidthStripe);
  segmentedControl_->setSelectionIndicatorLocation(svc::SegmentedControl::IndicatorLocation::Up);
  segmentedControl_->setSelectionIndicatorHeight(2);
  segmentedControl_->setSelectionIndicatorEdgeInsets({0, 10, 0, 20});
  segmentedControl_->setSelectionIndicatorColor(style::kAccent);
  segmentedControl_->addAction(this, ui::ControlEvent::ValueChanged,
                               [this](ui::Control&) { segmentedControlValueChanged(); });
  addSubview(segmentedControl_);

  // `lastIndexPath_` starts at thumbnail 0.
  lastIndexPath_ = kFirst;

  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  layout->setItemSize({m.itemSide, m.itemSide});
  layout->setMinimumLineSpacing(m.spacing);
  layout->setMinimumInteritemSpacing(m.spacing);
  layout->setSectionInset({0, m.spacing, 0, m.spacing});
  layout->setHeaderReferenceSize({m.itemSide, m.itemSide});
  // The grid sits directly under the bar, and its height is one thumbnail side.
  listView_ = std::make_shared<ui::CollectionView>(gfx::Rect{0, m.barHeight, width, m.itemSide}, layout);
  listView_->setBackgroundColor(kBackgroundColor);
  listView_->setContentInset({0, m.spacing, 0, 0});
  listView_->setShowsHorizontalScrollIndicator(false);
  // `shared_from_this` requires the picker to be owned by a `shared_ptr` already, which
  // `initWithFrame` ensures with `make_shared`.
  auto self = std::static_pointer_cast<WatermarkContainerView>(shared_from_this());
  listView_->setDataSource(self);
  listView_->setDelegate(self);
  listView_->registerClass<WatermarkContainerViewCell>(WatermarkContainerViewCell::kCellIdentifier);
  addSubview(listView_);

  // In the header space, so it scrolls with the thumbnails.
  downloadButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, m.itemSide, m.itemSide});
  downloadButton_->setBackgroundColor(style::kDarkControl);
  downloadButton_->setClipsToBounds(true);
  downloadButton_->layer().setCornerRadius(2);
  downloadButton_->setTitle(std::string(kDownloadTitle), ui::ControlStates::Normal);
  downloadButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  downloadButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  auto image = gfx::Image::named(kDownloadImage);
  downloadButton_->setImage(image, ui::ControlStates::Normal);
  downloadButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  downloadButton_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  const gfx::Size imageSize = image ? image->size() : gfx::Size{0, 0};
  auto measure = std::make_shared<ui::Label>();
  measure->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  measure->setText(kDownloadTitle);
  // The title's width is measured with a throwaway label in the button's font and rounded up.
  const double titleWidth = std::ceil(measure->sizeThatFits({0, 0}).width);
  // The image is centred horizontally: with `itemSide` 100 and an image 30 wide, the left inset is
  // 35.
  downloadButton_->setImageEdgeInsets({m.imageTop, (m.itemSide - imageSize.width) / 2, 0, 0});
  // The title sits 8 points below the image, and its centring offset subtracts the image width.
  downloadButton_->setTitleEdgeInsets(
      {m.imageTop + imageSize.height + 8, (m.itemSide - titleWidth) / 2 - imageSize.width, 0, 0});
  downloadButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                             [this](ui::Control&) { downloadWatermarkButtonPressed(); });
  listView_->addSubview(downloadButton_);

  // The grid opens with thumbnail 0 selected, without applying anything.
  selectFirstThumbnail();
}

void WatermarkContainerView::selectFirstThumbnail() {
  listView_->selectItemAtIndexPath(kFirst, true, ui::CollectionViewScrollPosition::None);
}

const ModelList<WatermarkInfoModel>& WatermarkContainerView::selectedTemplates() const {
  static const ModelList<WatermarkInfoModel> kNone;
  // Without a bar, category 0 is used; an index not in the map returns the static empty list, so a
  // reference can always be returned.
  auto it = watermarkDataSource_.find(segmentedControl_ ? segmentedControl_->selectedSegmentIndex() : 0);
  return it == watermarkDataSource_.end() ? kNone : it->second;
}

void WatermarkContainerView::apply(const std::shared_ptr<WatermarkInfoModel>& info) {
  WatermarkManager::sharedManager()->setCurrentWatermarkInfo(info);
  // The store is updated even when no owner block is set.
  if (auto block = watermarkSelectedBlock_) block(info);
}

void WatermarkContainerView::setPreviewImage(const gfx::ImagePtr& image) {
  // A null image clears the photo. The grid reloads and reselects thumbnail 0, but no template is
  // applied.
  previewImage_ = image ? scaleToSize(image, kPreviewSize) : nullptr;
  listView_->reloadData();
  selectFirstThumbnail();
}

void WatermarkContainerView::segmentedControlValueChanged() {
  listView_->reloadData();
  selectFirstThumbnail();
  const int selected = segmentedControl_->selectedSegmentIndex();
  // Reselecting the same category only reloads the grid; only a different category resets
  // `lastIndexPath_` and applies that category's first template.
  if (selected != lastSegmentedIndex_) {
    lastIndexPath_ = kFirst;
    // A category without templates applies nothing.
    const auto& templates = selectedTemplates();
    if (!templates.empty()) apply(templates.front());
  }
  lastSegmentedIndex_ = selected;
}

void WatermarkContainerView::watermarkModelChanged(const std::shared_ptr<WatermarkModel>& model) {
  // A null model keeps the old categories but still resets the picker to category 0.
  if (model) {
    sectionTitles_.clear();
    watermarkDataSource_.clear();
    setupDefalutSectionTitles(model);
  }
  lastIndexPath_ = kFirst;
  segmentedControl_->setSectionTitles(sectionTitles_);
  // Setting -1 makes the action below see a changed category, so category 0's first template is
  // applied even when 0 was already selected.
  lastSegmentedIndex_ = -1;
  segmentedControl_->setSelectedSegmentIndex(0);
  // This runs `segmentedControlValueChanged` through the bar's action, which reloads the grid and
  // applies the template.
  segmentedControl_->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}

void WatermarkContainerView::downloadWatermarkButtonPressed() {
  auto current = GlobalManager::sharedManager()->currentViewController();
  // Without a current view controller, the library is not presented.
  if (!current) return;
  auto library = ui::NavigationController::withRootViewController(std::make_shared<WatermarkLibraryViewController>());
  current->presentViewController(library, true);
}

int WatermarkContainerView::numberOfItemsInSection(ui::CollectionView&, int) {
  // The count comes from the selected category whatever the section.
  return static_cast<int>(selectedTemplates().size());
}

std::shared_ptr<ui::CollectionViewCell> WatermarkContainerView::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<WatermarkContainerViewCell>(
      WatermarkContainerViewCell::kCellIdentifier, indexPath);
  // If dequeuing fails, no cell is returned.
  if (!cell) return nullptr;
  const auto& templates = selectedTemplates();
  const int item = indexPath.row;
  // A row outside the template list gets a cell with no template, which therefore shows no
  // preview.
  cell->setInfoModel(item >= 0 && item < static_cast<int>(templates.size()) ? templates[item] : nullptr);
  cell->setImage(previewImage_);
  return cell;
}

void WatermarkContainerView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  const auto& templates = selectedTemplates();
  // Only rows are compared, so a tap on the last applied row does nothing. `lastIndexPath_` is
  // still updated even for a row outside the list.
  if (indexPath.row != lastIndexPath_.row && indexPath.row >= 0 && indexPath.row < static_cast<int>(templates.size()))
    apply(templates[indexPath.row]);
  lastIndexPath_ = indexPath;
}

}  // namespace kv
