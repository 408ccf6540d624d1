#pragma once
// The feature article screen's content: a table of the article's pictures (FeatureTableViewCell
// rows) under the header card (FeatureHeaderView), whose upper 63% lies above the table's
// content and shows only when the table is pulled down, and, once the article has loaded, a
// footer button that opens the article's goods.
//
// 0.3 s after it is made the view pulls itself down, which loads the article ("article_detail");
// every pull-down loads it again and replaces the header's content and the rows. Until an article
// has come, a failed or malformed answer says why in its place (the server's refusal, or that
// the server could not be reached) instead of the bare card; once one has, a failed reload
// only ends the pull-down. An article without an id is never asked for.
// Main thread only.
#include <memory>
#include <string>

#include "feeds/feature/FeatureHeaderView.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/view.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class FeatureDetailsView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr char kCellIdentifier[] = "FeatureCellIdentifier";
  static constexpr char kFooterText[] = "点一下立即查看所有好物！";
  // The footer's goods button, for scripts and tests.
  static constexpr char kGoodsButtonIdentifier[] = "feature.goods";
  static constexpr double kFooterHeight = 195;
  // The first load starts this long after the view is made, with the content pulled down to
  // kFirstLoadOffset.
  static constexpr double kFirstLoadDelay = 0.3;
  static constexpr double kFirstLoadOffset = -150;

  static std::shared_ptr<FeatureDetailsView> create(const gfx::Rect& frame, Text articleId);
  std::string className() const override { return "FeatureDetailsView"; }

  const Text& articleId() const { return articleId_; }
  // Made by the first load and kept for the later ones.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const ModelList<PictureModel>& dataSource() const { return dataSource_; }
  const std::shared_ptr<FeatureHeaderView>& headerView() const { return headerView_; }
  // The article of the last successful answer; null before one.
  const std::shared_ptr<ArticleModel>& articleModel() const { return articleModel_; }

  // Loads the article again (the pull-down's action). Without an article id nothing is asked
  // and the pull-down ends.
  void requestData();
  // The footer: the goods button and its line, 195 points high.
  std::shared_ptr<ui::View> createFooterView();
  // Opens the loaded article's goods.
  void pinButtonPressed();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  FeatureDetailsView(const gfx::Rect& frame, Text articleId) : ui::View(frame), articleId_(std::move(articleId)) {}
  void commonInit();
  void stopRefreshing();
  void showArticle(const std::shared_ptr<ArticleModel>& article);
  void loadFailed(const fnd::Error& error);

  Text articleId_;
  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<ui::TableView> tableView_;
  ModelList<PictureModel> dataSource_;
  std::shared_ptr<FeatureHeaderView> headerView_;
  std::shared_ptr<ArticleModel> articleModel_;
};

}  // namespace kv
