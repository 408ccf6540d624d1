#pragma once
// The full list of a feature article's users, in the article's order, each a user row of the
// shared result row (avatar, name, follow button); a row opens that user's profile. Shows the
// users it is given and asks the server for nothing. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class FeatureUsersViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  static constexpr char kTitle[] = "上榜的同学们";
  static constexpr char kCellIdentifier[] = "FeatureUsersCellIdentifier";
  static constexpr double kRowHeight = 55;

  explicit FeatureUsersViewController(ModelList<UserModel> users);
  std::string className() const override { return "FeatureUsersViewController"; }

  const ModelList<UserModel>& dataSource() const { return dataSource_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  ModelList<UserModel> dataSource_;
  std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace kv
