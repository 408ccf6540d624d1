/*
 * Sets up the screen in one of two forms, depending on how it was opened. The record's form keeps
 * the record for sharing and takes its id from it; the id's form has only the id. viewDidLoad
 * hands that id to a FeatureDetailsView that fills the screen.
 */
#include "feeds/feature/FeatureDetailsViewController.h"

#include "Managers/ShareManager.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"

namespace kv {

// A null record gives an empty id, which the content view never requests.
FeatureDetailsViewController::FeatureDetailsViewController(std::shared_ptr<ArticleModel> articleModel)
    : articleModel_(std::move(articleModel)), articleId_(articleModel_ ? articleModel_->articleId : Text()) {}

FeatureDetailsViewController::FeatureDetailsViewController(Text articleId) : articleId_(std::move(articleId)) {}

void FeatureDetailsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setLeftBackItem();
  if (articleModel_) {
    // The share item exists only when the screen was opened with a record.
    setRightItemWithImage(gfx::Image::named("nav_more"),
                          fnd::weakBind(this, &FeatureDetailsViewController::featuresMoreButtonPressed));
  }
  detailsView_ = FeatureDetailsView::create(view()->bounds(), articleId_);
  view()->addSubview(detailsView_);
}

void FeatureDetailsViewController::featuresMoreButtonPressed() {
  ShareManager::sharedManager()->showShareSheetWithArticle(articleModel_);
}

}  // namespace kv
