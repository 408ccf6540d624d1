#pragma once
// The people who liked a picture, page by page from "like_user_list" (the server's order), as
// user rows of the shared result row; a row opens that user's profile. A page of twenty turns
// load-more on (the answer's "has_more" is not read). Main thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class PictureLikeUsersViewModel : public BaseViewModel,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public std::enable_shared_from_this<PictureLikeUsersViewModel> {
 public:
  static constexpr char kCellIdentifier[] = "PictureLikeUsersViewCellIdentifier";
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kCacheWindow = 20;
  // A page this long may have a next one.
  static constexpr size_t kFullPage = 20;

  explicit PictureLikeUsersViewModel(Text pictureId) : pictureId_(std::move(pictureId)) {}

  const Text& pictureId() const { return pictureId_; }
  // Made by the first load and kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // GET page pageNum (page 1 unless loading more) with the sign-in parameters when there are
  // any, "page" and "picid". The answer is applied as the load it was sent as.
  void requestData() override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<UserModel> userAt(int row) const;

  Text pictureId_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
