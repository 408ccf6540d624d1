#pragma once
// The points ranking ("积分榜"): the day's and the friends' charts side by side, and a bar
// button that explains points (ScoreIntroPopView). Pushed from a profile's points button. Main
// thread only.
#include <memory>
#include <string>

#include "base/BaseViewController.h"
#include "profile/ScoreChartsContentView.h"

namespace kv {

class ScoreChartsViewController : public BaseViewController {
 public:
  static constexpr char kTitle[] = "积分榜";
  static constexpr char kPageName[] = "排名view";
  static constexpr char kRightItemImage[] = "scorecharts_intro_nav_item";

  ScoreChartsViewController();
  std::string className() const override { return "ScoreChartsViewController"; }

  // Null until the view has loaded.
  const std::shared_ptr<ScoreChartsContentView>& contentView() const { return contentView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The right bar item: shows a new points explanation card.
  void rightItemPressed();

 private:
  std::shared_ptr<ScoreChartsContentView> contentView_;
};

}  // namespace kv
