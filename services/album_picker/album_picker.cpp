/*
 * Shows a photo library's groups as a table and one group's photos as a four-column grid.
 * AlbumPickerController fills groups_ in loadGroups, shows them in its table (or a single refusal
 * row when reading failed) and, on a row tap, pushes an AlbumGridViewController for that group
 * onto its navigation controller. The grid holds the picker only weakly and passes a tapped photo
 * back through selectAsset, while each screen's cancel item calls cancel. Both end at the
 * delegate, which is held weakly and skipped when gone. Both controllers hand shared_from_this to
 * their lists, so each must already be owned by a shared_ptr when its view loads.
 */
#include "services/album_picker/album_picker.h"

#include <algorithm>
#include <string>

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/navigation_item.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "platform/ui/lists/collection_view_flow_layout.h"
#include "platform/ui/lists/table_view_cell.h"

namespace svc {

namespace {

// A photo of the grid: its square thumbnail filling the cell.
class AlbumGridCell : public ui::CollectionViewCell {
 public:
  // The image view is made at the cell's bounds and resizes with it, so it keeps filling the cell
  // at whatever item size the flow layout gives.
  explicit AlbumGridCell(const gfx::Rect& frame = {}) : ui::CollectionViewCell(frame) {
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    imageView_->setContentMode(gfx::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    contentView()->addSubview(imageView_);
  }
  std::string className() const override { return "AlbumGridCell"; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

 private:
  std::shared_ptr<ui::ImageView> imageView_;
};

// The table's reuse identifier, used both to dequeue and to make group cells, so made cells come
// back from the queue later.
constexpr char kGroupCellIdentifier[] = "AlbumGroupCell";

}  // namespace

// --- The grid --------------------------------------------------------------------------------

AlbumGridViewController::AlbumGridViewController(PhotoAssetsGroupPtr group, std::weak_ptr<AlbumPickerController> picker)
    : group_(std::move(group)), picker_(std::move(picker)) {
  // A null group gives an empty title and, below, an empty grid rather than a crash.
  setTitle(group_ ? group_->name : std::string());
  setEdgesForExtendedLayout(ui::RectEdge::None);  // the first row clear of the bar
}

void AlbumGridViewController::viewDidLoad() {
  view()->setBackgroundColor(gfx::Color::whiteColor());
  const double width = view()->bounds().width();
  // Four squares and three gaps must fit the width; floor keeps rounding from pushing the last
  // column to the next row. With width 320: (320 - 3 * 2) / 4 = 78.5, floored to 78, and 4 * 78 +
  // 6 = 318 fits.
  const double side = std::floor((width - kSpacing * (kColumns - 1)) / kColumns);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setItemSize({side, side});
  layout->setMinimumInteritemSpacing(kSpacing);
  layout->setMinimumLineSpacing(kSpacing);
  gridView_ = std::make_shared<ui::CollectionView>(view()->bounds(), layout);
  gridView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  gridView_->setBackgroundColor(gfx::Color::whiteColor());
  gridView_->registerClass<AlbumGridCell>(kCellIdentifier);
  // shared_from_this throws unless the controller is already owned by a shared_ptr.
  gridView_->setDataSource(std::dynamic_pointer_cast<ui::CollectionViewDataSource>(shared_from_this()));
  gridView_->setDelegate(std::dynamic_pointer_cast<ui::CollectionViewDelegate>(shared_from_this()));
  view()->addSubview(gridView_);
  // Without a living picker the grid shows no cancel item, since there is no delegate to tell.
  if (auto picker = picker_.lock()) navigationItem()->setRightBarButtonItem(picker->makeCancelItem());
}

void AlbumGridViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The scroll happens once per controller: on later appearances the grid keeps wherever the
  // person left it.
  if (scrolledToNewest_ || !group_ || group_->assets.empty()) return;
  // The newest photos are the last ones: the grid opens at its end, as the phone's does.
  scrolledToNewest_ = true;
  // Both layouts run first so the content size, and with it maximumContentOffset, reflects every
  // item before the offset is read.
  view()->layoutIfNeeded();
  gridView_->layoutIfNeeded();
  gridView_->setContentOffset(gridView_->maximumContentOffset());
}

int AlbumGridViewController::numberOfItemsInSection(ui::CollectionView&, int) {
  return group_ ? int(group_->assets.size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> AlbumGridViewController::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<AlbumGridCell>(kCellIdentifier, indexPath);
  // Guards against index paths outside the group, leaving the dequeued cell's image as it was.
  if (cell && group_ && indexPath.item() >= 0 && size_t(indexPath.item()) < group_->assets.size())
    cell->imageView()->setImage(group_->assets[size_t(indexPath.item())]->thumbnail());
  return cell;
}

void AlbumGridViewController::didSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                       const ui::IndexPath& indexPath) {
  // Deselected at once so the tapped cell does not stay highlighted when the grid is shown again.
  collectionView.deselectItemAtIndexPath(indexPath, false);
  auto picker = picker_.lock();
  if (!picker || !group_ || indexPath.item() < 0 || size_t(indexPath.item()) >= group_->assets.size()) return;
  picker->selectAsset(group_->assets[size_t(indexPath.item())]);
}

// --- The group list --------------------------------------------------------------------------

AlbumPickerController::AlbumPickerController(std::shared_ptr<PhotoLibrary> library)
    : library_(library ? std::move(library) : PhotoLibrary::shared()) {
  setTitle(kTitle);
  setEdgesForExtendedLayout(ui::RectEdge::None);
}

void AlbumPickerController::viewDidLoad() {
  view()->setBackgroundColor(gfx::Color::whiteColor());
  tableView_ = std::make_shared<ui::TableView>(view()->bounds());
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
  tableView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
  view()->addSubview(tableView_);
  navigationItem()->setRightBarButtonItem(makeCancelItem());
}

ui::BarButtonItemPtr AlbumPickerController::makeCancelItem() {
  // Held weakly so the button, which the picker's own navigation item keeps, does not keep the
  // picker alive.
  std::weak_ptr<AlbumPickerController> weak = std::static_pointer_cast<AlbumPickerController>(shared_from_this());
  return ui::BarButtonItem::withTitle(kCancelTitle, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->cancel();
  });
}

void AlbumPickerController::loadGroups(std::function<void()> loaded) {
  std::weak_ptr<AlbumPickerController> weak = std::static_pointer_cast<AlbumPickerController>(shared_from_this());
  // The picker is held weakly here too: when it is gone before the library answers, neither
  // groups_ nor `loaded` is touched.
  library_->enumerateGroups([weak, loaded = std::move(loaded)](fnd::Result<std::vector<PhotoAssetsGroupPtr>> groups) {
    auto self = weak.lock();
    if (!self) return;
    // Any failure to read the groups counts as refused access, which switches the table to its
    // single message row.
    self->refused_ = !groups;
    self->groups_ = groups ? std::move(*groups) : std::vector<PhotoAssetsGroupPtr>{};
    // Before viewDidLoad there is no table yet; it reads groups_ when it is made.
    if (self->tableView_) self->tableView_->reloadData();
    if (loaded) loaded();
  });
}

void AlbumPickerController::showGroup(size_t index, bool animated) {
  auto navigation = navigationController();
  if (index >= groups_.size() || !navigation) return;
  navigation->pushViewController(
      std::make_shared<AlbumGridViewController>(groups_[index],
                                                std::static_pointer_cast<AlbumPickerController>(shared_from_this())),
      animated);
}

// Refused: one row for the message, whatever groups_ holds.
int AlbumPickerController::numberOfRowsInSection(ui::TableView&, int) { return refused_ ? 1 : int(groups_.size()); }

std::shared_ptr<ui::TableViewCell> AlbumPickerController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kGroupCellIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kGroupCellIdentifier);
  if (refused_) {
    cell->textLabel()->setText(kRefusedText);
    // The message row shows no highlight, and didSelectRowAtIndexPath ignores taps while refused.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
  }
  if (indexPath.row < 0 || size_t(indexPath.row) >= groups_.size()) return cell;
  const auto& group = groups_[size_t(indexPath.row)];
  cell->textLabel()->setText(group->name);
  cell->detailTextLabel()->setText(std::to_string(group->assets.size()));
  // The last asset is the group's newest, as the grid lists oldest first; an empty group shows no
  // image.
  cell->imageView()->setImage(group->assets.empty() ? nullptr : group->assets.back()->thumbnail());
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

void AlbumPickerController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Out-of-range rows are left to showGroup, which ignores them.
  if (!refused_ && indexPath.row >= 0) showGroup(size_t(indexPath.row), true);
}

void AlbumPickerController::selectAsset(const PhotoAssetPtr& asset) {
  // A null asset is not passed on.
  if (auto delegate = delegate_.lock(); delegate && asset) delegate->albumPickerDidSelectAsset(*this, asset);
}

void AlbumPickerController::cancel() {
  if (auto delegate = delegate_.lock()) delegate->albumPickerDidCancel(*this);
}

}  // namespace svc
