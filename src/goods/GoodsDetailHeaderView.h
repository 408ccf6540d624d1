#pragma once
// The section header of the goods page: the goods item's round image and its name on one line,
// its description below ("暂无简介" when it has none), and a bottom bar 44 points high with a
// share button on the left and the list/grid switch on the right (grid chosen at first). The
// goods page sizes it with HeightForHeaderWithGoodsModel and hears the switch through
// goodsStyleChangeAction. Main thread only.
#include <functional>
#include <memory>

#include "models/CoreModels.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"
#include "services/segmented_control/segmented_control.h"

namespace kv {

class GoodsDetailHeaderView : public ui::CollectionReusableView {
 public:
  using StyleChangeAction = std::function<void(int segmentIndex)>;

  static constexpr char kNoDescriptionText[] = "暂无简介";
  static constexpr double kImageSide = 30;
  static constexpr double kEdge = 15;
  static constexpr double kBottomBarHeight = 44;
  // The height without a description, and what a description adds besides its own height.
  static constexpr double kBaseHeight = 99;
  static constexpr double kDescriptionGap = 15;
  // The switch's segments: 0 list, 1 grid.
  static constexpr int kListSegment = 0;
  static constexpr int kGridSegment = 1;

  explicit GoodsDetailHeaderView(const gfx::Rect& frame = {});
  std::string className() const override { return "GoodsDetailHeaderView"; }

  // 0 for none; else 99 plus, when the description (as shown) takes any height at the main
  // screen's width less 30, that height and 15.
  static double HeightForHeaderWithGoodsModel(const std::shared_ptr<GoodsModel>& goods);

  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }
  // Shows the record: image (placeholder "image_placeholder70" meanwhile), name, description.
  void setGoodsModel(std::shared_ptr<GoodsModel> goods);

  const StyleChangeAction& goodsStyleChangeAction() const { return goodsStyleChangeAction_; }
  void setGoodsStyleChangeAction(StyleChangeAction action) { goodsStyleChangeAction_ = std::move(action); }

  // The share sheet of the shown record (it asks for login first); nothing without one.
  void goodsHeaderShareButtonPressed();
  // Hands the switch's selected segment to goodsStyleChangeAction.
  void segmentedControlChange();

  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<ui::ImageView>& lineView() const { return lineView_; }
  const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
  const std::shared_ptr<svc::SegmentedControl>& segmentedControl() const { return segmentedControl_; }

 private:
  std::shared_ptr<GoodsModel> goodsModel_;
  StyleChangeAction goodsStyleChangeAction_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::ImageView> lineView_;
  std::shared_ptr<ui::Button> shareButton_;
  std::shared_ptr<svc::SegmentedControl> segmentedControl_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
