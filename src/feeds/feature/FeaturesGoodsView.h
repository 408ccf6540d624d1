#pragma once
// The list of a feature article's goods, in the article's order, or the text "暂无专题好物" when
// it has none. A row whose "buy_src" is a web address (http or https) opens that purchase page
// in the web screen; any other row only deselects. Shows the goods it is given and asks the
// server for nothing. Main thread only.
#include <memory>

#include "models/CoreModels.h"
#include "platform/ui/core/view.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class FeaturesGoodsView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr char kEmptyText[] = "暂无专题好物";
  static constexpr char kCellIdentifier[] = "FeatureCellIdentifier";
  static constexpr double kRowHeight = 55;

  static std::shared_ptr<FeaturesGoodsView> create(const gfx::Rect& frame, const ModelList<GoodsModel>& goodsData);
  std::string className() const override { return "FeaturesGoodsView"; }

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const ModelList<GoodsModel>& dataSource() const { return dataSource_; }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  explicit FeaturesGoodsView(const gfx::Rect& frame) : ui::View(frame) {}
  void commonInit(const ModelList<GoodsModel>& goodsData);

  std::shared_ptr<ui::TableView> tableView_;
  ModelList<GoodsModel> dataSource_;
};

}  // namespace kv
