#pragma once
// The related-content screen of a tag, a topic's group or a keyword: the model's title, the back
// item and a RecommendListView over the whole view. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "feeds/recommend/RecommendListView.h"
#include "models/RecordModels.h"

namespace kv {

class RecommendViewController : public BaseViewController {
 public:
  // The analytics page view while the screen is on show.
  static constexpr char kPageView[] = "照片相关推荐view";

  explicit RecommendViewController(std::shared_ptr<RecommendModel> recommendModel)
      : recommendModel_(std::move(recommendModel)) {}
  std::string className() const override { return "RecommendViewController"; }

  const std::shared_ptr<RecommendModel>& recommendModel() const { return recommendModel_; }
  // Made when the view loads.
  const std::shared_ptr<RecommendListView>& listView() const { return listView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::shared_ptr<RecommendModel> recommendModel_;
  std::shared_ptr<RecommendListView> listView_;
};

}  // namespace kv
