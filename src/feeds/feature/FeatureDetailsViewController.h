#pragma once
// The feature article screen, "精选专题": opened from the discover lists with the article's
// record, or by an in-app link or a push with only its id. Either way it loads the whole
// article (FeatureDetailsView); only the form opened with a record offers the share item, which
// shares that record. Callers push it with the bottom bar hidden. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "feeds/feature/FeatureDetailsView.h"
#include "models/RecordModels.h"

namespace kv {

class FeatureDetailsViewController : public BaseViewController {
 public:
  static constexpr char kTitle[] = "精选专题";

  // The record's form: the article id is the record's.
  explicit FeatureDetailsViewController(std::shared_ptr<ArticleModel> articleModel);
  // The id's form: no record, so no share item, also once the article has loaded.
  explicit FeatureDetailsViewController(Text articleId);
  std::string className() const override { return "FeatureDetailsViewController"; }

  // The record the screen was opened with (never replaced by the loaded article); null in the
  // id's form.
  const std::shared_ptr<ArticleModel>& articleModel() const { return articleModel_; }
  const Text& articleId() const { return articleId_; }
  // The content, once the view has loaded.
  const std::shared_ptr<FeatureDetailsView>& detailsView() const { return detailsView_; }

  void viewDidLoad() override;
  // Shares the record the screen was opened with.
  void featuresMoreButtonPressed();

 private:
  std::shared_ptr<ArticleModel> articleModel_;
  Text articleId_;
  std::shared_ptr<FeatureDetailsView> detailsView_;
};

}  // namespace kv
