#pragma once
// The photo-album picker: the library's groups as a list and the photos of a group as a grid of
// thumbnails, one photo chosen with a tap. The caller shows the picker (the group list) as the
// root of a navigation controller of its own and presents that; the grid is pushed over the
// list. Only photos are listed and only one can be chosen; what happens with the choice, and
// closing the picker, are the delegate's. Main thread only. Made with std::make_shared.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/lists/collection_view.h"
#include "platform/ui/lists/table_view.h"
#include "services/photo_library/photo_library.h"

namespace svc {

class AlbumPickerController;

// Told what the person did; both are required.
class AlbumPickerDelegate {
 public:
  virtual ~AlbumPickerDelegate() = default;
  // A photo was tapped in a group's grid.
  virtual void albumPickerDidSelectAsset(AlbumPickerController& picker, const PhotoAssetPtr& asset) = 0;
  // "取消" was tapped in the list or the grid.
  virtual void albumPickerDidCancel(AlbumPickerController& picker) = 0;
};

// The grid of one group's photos, oldest first, four to a row; opens scrolled to the newest.
class AlbumGridViewController : public ui::ViewController,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegate {
 public:
  static constexpr int kColumns = 4;
  static constexpr double kSpacing = 2;
  static constexpr char kCellIdentifier[] = "AlbumGridCell";

  AlbumGridViewController(PhotoAssetsGroupPtr group, std::weak_ptr<AlbumPickerController> picker);
  std::string className() const override { return "AlbumGridViewController"; }

  const PhotoAssetsGroupPtr& group() const { return group_; }
  const std::shared_ptr<ui::CollectionView>& gridView() const { return gridView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  // Tells the picker's delegate which photo was chosen.
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

 private:
  PhotoAssetsGroupPtr group_;
  std::weak_ptr<AlbumPickerController> picker_;
  std::shared_ptr<ui::CollectionView> gridView_;
  bool scrolledToNewest_ = false;
};

class AlbumPickerController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr char kTitle[] = "照片";
  static constexpr char kCancelTitle[] = "取消";
  static constexpr char kRefusedText[] = "没有访问照片的权限";
  static constexpr double kRowHeight = 60;

  // A picker over `library` (the shared one when null); nothing is read until loadGroups.
  explicit AlbumPickerController(std::shared_ptr<PhotoLibrary> library = nullptr);
  std::string className() const override { return "AlbumPickerController"; }

  std::shared_ptr<AlbumPickerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlbumPickerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Reads the library's groups; `loaded` runs on the main thread once they are in (empty, and
  // the refusal shown, when access is refused). The list shows them from then on.
  void loadGroups(std::function<void()> loaded);
  const std::vector<PhotoAssetsGroupPtr>& groups() const { return groups_; }
  // Pushes the grid of group `index` onto the picker's navigation controller; nothing for an
  // index out of the groups or without a navigation controller.
  void showGroup(size_t index, bool animated);

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // For the grid: the chosen photo and "取消".
  void selectAsset(const PhotoAssetPtr& asset);
  void cancel();
  // The "取消" item every screen of the picker shows.
  ui::BarButtonItemPtr makeCancelItem();

 private:
  std::shared_ptr<PhotoLibrary> library_;
  std::weak_ptr<AlbumPickerDelegate> delegate_;
  std::vector<PhotoAssetsGroupPtr> groups_;
  bool refused_ = false;
  std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace svc
