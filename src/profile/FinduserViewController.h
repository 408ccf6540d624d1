#pragma once
// The find-users screen: the nearby and newest users under their switch, and a search field in
// the navigation bar whose button reads "返回" while browsing (it leaves the screen) and "取消"
// while searching (it closes the user-search overlay). Pushed from the own profile. Main
// thread only.
#include <memory>
#include <string>

#include "base/BaseViewController.h"
#include "base/KVSearchBar.h"
#include "profile/FinduserContentView.h"

namespace kv {

class FinduserViewController : public BaseViewController, public KVSearchBarDelegate {
 public:
  static constexpr char kPageName[] = "寻找KavelinView";
  static constexpr char kBackTitle[] = "返回";
  static constexpr char kCancelTitle[] = "取消";

  FinduserViewController() = default;
  ~FinduserViewController() override;
  std::string className() const override { return "FinduserViewController"; }

  // Null until the view has loaded.
  const std::shared_ptr<KVSearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<FinduserContentView>& contentView() const { return contentView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The search flow.
  void searchBarTextDidBeginEditing(KVSearchBar& searchBar) override;
  void searchBarSearchButtonClicked(KVSearchBar& searchBar) override;
  void searchBarCancelButtonClicked(KVSearchBar& searchBar) override;
  // The overlay's list reported a drag ("isWillBeginDragging" became `newValue`): the keyboard
  // goes while the search stays.
  void observeValueForKeyPath(const std::string& keyPath, bool newValue);

 private:
  std::shared_ptr<KVSearchBar> searchBar_;
  std::shared_ptr<FinduserContentView> contentView_;
};

}  // namespace kv
