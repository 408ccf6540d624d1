#pragma once
// The favourites screen ("我的收藏"), opened from the settings: the back item and the
// FavoriteContentView over the whole screen, which loads at once. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "profile/FavoriteContentView.h"

namespace kv {

class FavoriteViewController : public BaseViewController {
 public:
  static constexpr char kTitle[] = "我的收藏";
  static constexpr char kPageName[] = "收藏View";

  std::string className() const override { return "FavoriteViewController"; }

  // The list; null until the view has loaded.
  const std::shared_ptr<FavoriteContentView>& contentView() const { return contentView_; }

  void viewDidLoad() override;
  // The analytics page view runs while the screen is on screen.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::shared_ptr<FavoriteContentView> contentView_;
};

}  // namespace kv
