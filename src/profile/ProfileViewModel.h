#pragma once
// The data of a profile page: the shown user's record ("user_data"), their pictures
// ("user_timeline") and the goods they collected ("user_pin_list"), the two lists paged apart,
// and the profile's collection view served in one of three view types: picture cards, square
// tiles, or pinned-goods rows.
//
// Whose profile it is decides what the requests ask: the tab root is always the signed-in
// user's own; another profile is someone else's when its user id is present and differs from
// the signed-in user's (any id when nobody is signed in), and then every request names it with
// "get_didudozed" (and the record's with "type" "1").
//
// Each answer is applied with the paging it was asked with (continuing the list or starting
// it again). An answer for the list not shown updates that list only and reports nothing new,
// so the collection keeps showing the other list; switching the view type shows it, and sets the
// load-more footer from that list's own "more pages".
//
// The tab root shows the signed-in account: its record and both lists go when the account's
// session ends, and an answer asked for in an ended session is dropped. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/observable_property.h"
#include "platform/net/data_task.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

enum ProfileViewType : long { kProfileViewList = 0, kProfileViewGrid = 1, kProfileViewPins = 2 };

class ProfileViewModel : public BaseViewModel,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegate,
                         public std::enable_shared_from_this<ProfileViewModel> {
 public:
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kUserCacheWindow = 10;
  static constexpr double kPicturesCacheWindow = 10;
  static constexpr double kPinsCacheWindow = 30;
  static constexpr double kPinRowHeight = 70;
  static constexpr char kListCellIdentifier[] = "ProfileCollectionListViewCell";
  static constexpr char kGridCellIdentifier[] = "ProfileCollectionGridViewCell";
  static constexpr char kPinCellIdentifier[] = "ProfileCollectionPinCellIdentifier";
  static constexpr char kHeaderIdentifier[] = "ProfileCollectionHeaderView";

  // --- Whose profile ---

  bool isTabRoot() const { return isTabRoot_; }
  // The tab root holds the signed-in account's data (BaseViewModel::holdsAccountData).
  void setIsTabRoot(bool tabRoot) {
    isTabRoot_ = tabRoot;
    setHoldsAccountData(tabRoot);
  }
  // Whether the requests name the record's user (see above); decided anew for each request.
  bool isOtherUsersProfile() const;

  // --- State ---

  // The shown user's record: given at creation, replaced by each record that arrives; observers
  // hear the new and the old record.
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> userModel);
  fnd::ObservableProperty<std::shared_ptr<UserModel>>& userModelProperty() { return userModelProperty_; }

  double headerHeight() const { return headerHeight_; }
  void setHeaderHeight(double height) { headerHeight_ = height; }
  long viewType() const { return viewType_; }
  // Shows another list (the host reloads the collection); tells the footer whether the list
  // now shown has more pages.
  void setViewType(long viewType);

  // The pictures are the base's dataSource (PictureModel rows).
  ModelList<PictureModel> pictures() const;
  const ModelList<ProfilePinModel>& pinsDataSource() const { return pinsDataSource_; }
  long pinPageNum() const { return pinPageNum_; }
  bool isPinLoadMore() const { return isPinLoadMore_; }
  bool isPictureLoadMore() const { return isPictureLoadMore_; }
  // Empties both lists, their paging and their failures (a new user signed in).
  void clearLists();
  // The tab root: the record (none from here: observers hear it go) and both lists.
  bool dropAccountData() override;

  // The list shown is the rows; a page that cannot show its user (userFailure) has none.
  bool isListEmpty() const override;
  // Why the page cannot show its user (userFailure), else why the shown list's last load failed.
  std::optional<fnd::Error> loadFailure() const override;
  // Why the record of someone else's profile could not be had, until a record arrives: the
  // server's refusal (a user it does not know), or, while the server has given no record of the
  // user yet, a request that got no answer. What the page was opened with (an id, a name from a
  // list) is no record: counts the server did not give are not shown. A failure empties both
  // lists; the page has nothing of that user to show.
  const std::optional<fnd::Error>& userFailure() const { return userFailure_; }
  // Told when such a failure of the record comes.
  void setUserFailedAction(std::function<void()> action) { userFailedAction_ = std::move(action); }

  // The request objects (made on first use and kept) and the latest list tasks (null when the
  // cache answered).
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }
  const std::shared_ptr<KVHTTPRequest>& userRequest() const { return userRequest_; }
  const std::shared_ptr<KVHTTPRequest>& pinRequest() const { return pinRequest_; }
  const std::shared_ptr<net::DataTask>& pictureDataTask() const { return pictureDataTask_; }
  const std::shared_ptr<net::DataTask>& pinDataTask() const { return pinDataTask_; }

  // --- Loading ---

  // GET "user_data": a UserModel answer becomes the record. A failure of a record asked for by
  // id is kept as userFailure (see there); anything else changes nothing.
  void requestUserData();
  // The next page of the list of the view type (page 1 unless loading more of a list that has
  // more), cancelling the other list's task in flight.
  void requestData() override;

  // --- The collection view ---

  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> referenceSizeForHeaderInSection(ui::CollectionView& collectionView,
                                                           ui::CollectionViewFlowLayout& layout, int section) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                  ui::CollectionViewFlowLayout& layout,
                                                  const ui::IndexPath& indexPath) override;
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& collectionView,
                                                        ui::CollectionViewFlowLayout& layout, int section) override;
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                            ui::CollectionViewFlowLayout& layout, int section) override;
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                                 ui::CollectionViewFlowLayout& layout,
                                                                 int section) override;
  // Opens the picture pager over the pictures shown (a pin's picture for each pin) at the row.
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

 private:
  enum class List { Pictures, Pins };
  // The sign-in parameters, and "get_didudozed" for someone else's profile.
  fnd::Value parameters() const;
  void requestPictures();
  void requestPins();
  // The rows and "has_more" of an answered page.
  template <class Page>
  using RowsOf = std::function<std::pair<RowList, bool>(const Page&)>;
  // GETs page `page` of `list` from `endpoint` and applies its answer; the running task.
  template <class Page>
  std::shared_ptr<net::DataTask> requestPage(List list, KVHTTPRequest& request, const char* endpoint, long page,
                                             RowsOf<Page> rowsOf);
  // Applies one answered page of `list`, asked for as page `page`, continuing the list or not.
  void applyPage(List list, RowList rows, bool hasMore, bool continuing, long page);
  bool shows(List list) const { return (viewType_ == kProfileViewPins) == (list == List::Pins); }
  std::optional<fnd::Error>& failureOf(List list) { return list == List::Pins ? pinFailure_ : pictureFailure_; }

  bool isTabRoot_ = false;
  std::shared_ptr<UserModel> userModel_;
  fnd::ObservableProperty<std::shared_ptr<UserModel>> userModelProperty_;
  double headerHeight_ = 0;
  long viewType_ = kProfileViewList;
  ModelList<ProfilePinModel> pinsDataSource_;
  long pinPageNum_ = 1;
  bool isPinLoadMore_ = false;
  bool isPictureLoadMore_ = false;
  std::optional<fnd::Error> pictureFailure_, pinFailure_;
  std::optional<fnd::Error> userFailure_;
  bool recordAnswered_ = false;  // the server (or its stored answer) gave a record
  std::function<void()> userFailedAction_;
  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<KVHTTPRequest> userRequest_;
  std::shared_ptr<KVHTTPRequest> pinRequest_;
  std::shared_ptr<net::DataTask> pictureDataTask_;
  std::shared_ptr<net::DataTask> pinDataTask_;
};

}  // namespace kv
