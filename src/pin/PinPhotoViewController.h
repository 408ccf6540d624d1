#pragma once
// The owner pin step, between the camera and the publish form: the owner says what kind of
// consumption the photo records (the chooser over the photo when the screen opens), looks the
// goods item or dining place up in the goods search, and places a pin on the photo where it is;
// "下一步" then pushes the publish form with the photo, its text, the search words, the pin
// point, the kind and the chosen goods item. Nothing here talks to the server. Main thread only.
#include <memory>
#include <optional>

#include "base/BaseViewController.h"
#include "base/Style.h"
#include "models/CoreModels.h"
#include "pin/GoodsSearchView.h"
#include "pin/PinPhotoContentView.h"
#include "pin/ProductTypeView.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"

namespace kv {

class PinPhotoViewController : public BaseViewController {
 public:
  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr gfx::Color kNextColor = style::kBorder;
  static constexpr char kPageName[] = "PinView";
  static constexpr char kSearchPageName[] = "拍照搜索view";
  static constexpr char kChooserPrompt[] = "选择你要记录的消费类型";

  // The step for the merged, square `image` and the watermark's `text` (none or empty allowed);
  // the goods kind is 3 until the chooser answers. Observes NotifitionSendUpdateGoods.
  PinPhotoViewController(gfx::ImagePtr image, Text text);
  // Takes the search panel out of the window: its subviews, then the panel.
  ~PinPhotoViewController() override;
  std::string className() const override { return "PinPhotoViewController"; }

  const gfx::ImagePtr& image() const { return image_; }
  const Text& text() const { return text_; }
  long goodsType() const { return goodsType_; }
  const std::shared_ptr<PinPhotoContentView>& contentView() const { return contentView_; }
  // The chooser while it is on screen; null once it has answered and gone.
  std::shared_ptr<ProductTypeView> productTypeView() const { return productTypeView_.lock(); }
  // Null until the search is first needed.
  const std::shared_ptr<GoodsSearchView>& goodsSearchView() const { return goodsSearchView_; }
  // The goods item picked last; null until one is.
  const std::shared_ptr<GoodsModel>& selectedGoodsModel() const { return selectedGoodsModel_; }

  // Title "记录消费", the back item, "下一步", the pin view and, over the photo, the chooser.
  void viewDidLoad() override;
  // The status bar stays hidden; the analytics page "PinView" runs while the screen shows.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Back to the camera, then the publish form's saved description is forgotten.
  void backItemPressed(ui::Control* sender) override;
  // Pushes the publish form with what this step has gathered; nothing needs to be done first.
  void rightNextButtonPressed();
  // Makes the search panel on first use and slides it in.
  void showGoodsSearchView();
  // The publish form picked another goods item: it becomes the choice and the panel's tick
  // goes. A notification without one changes nothing.
  void sendUpdateGoodsNotifition(const fnd::Notification& notification);

 private:
  // The pin view's taps open the search; the panel's answers reach handleGoodsSelect.
  void handlePinActionEvent();
  void handleGoodsSelectActionEvent();
  void handleGoodsSelect(const std::optional<ui::IndexPath>& indexPath, const std::optional<RowList>& rows);
  void kindChosen(long kind);
  std::weak_ptr<PinPhotoViewController> weakSelf();

  gfx::ImagePtr image_;
  Text text_;
  long goodsType_;
  std::shared_ptr<PinPhotoContentView> contentView_;
  std::weak_ptr<ProductTypeView> productTypeView_;
  std::shared_ptr<GoodsSearchView> goodsSearchView_;
  std::shared_ptr<GoodsModel> selectedGoodsModel_;
  fnd::ObserverToken goodsObservation_;
};

}  // namespace kv
