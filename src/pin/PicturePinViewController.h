#pragma once
// The guess-the-goods screen: a signed-in user names the goods in another user's photo left
// open for guesses. Over the navigation controller's view lie the guess search and, when the
// picture has no goods kind, the kind chooser on top of it; under them the photo with the
// badge. A pick places the badge; "嗯，提交" sends the guess to "add_goods" and, once the server
// has taken it, tells the picture page (notificationPicturePinFinished) and closes. A refusal
// or a failure says why and keeps everything as it was; an answer lost on its way back is
// settled by the picture's guess state on the server, read before the guess goes and after.
// Main thread only.
#include <memory>
#include <string>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"
#include "network/AnswerObject.h"
#include "pin/PhotoCategoryView.h"
#include "pin/PicturePinSearchView.h"
#include "pin/PicturePinView.h"
#include "platform/foundation/value.h"
#include "platform/graphics/image.h"
#include "services/hud/progress_hud.h"
#include "services/web_image/web_image_manager.h"

namespace kv {

class PicturePinViewController : public BaseViewController {
 public:
  static constexpr char kPageName[] = "猜物View";
  static constexpr char kEndpoint[] = "add_goods";
  static constexpr char kFailureText[] = "网络异常，请稍后再试";

  // A position in the photo as sent: `coordinate` over `screenWidth` in hundredths, halves away
  // from zero, in single precision; the value holds the float's shortest decimal text.
  static double roundedPosition(double coordinate, double screenWidth);

  explicit PicturePinViewController(std::shared_ptr<PictureModel> pictureModel);
  // Takes both overlays off the navigation controller's view.
  ~PicturePinViewController() override;
  std::string className() const override { return "PicturePinViewController"; }

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  // The photo: from the image downloader's disk cache when the view loads, else once the
  // downloader has brought it (null until then, and when it cannot).
  const gfx::ImagePtr& image() const { return image_; }
  const std::shared_ptr<PicturePinView>& picturePinView() const { return picturePinView_; }
  const std::shared_ptr<PicturePinSearchView>& pinSearchView() const { return pinSearchView_; }
  // Null when the picture has a goods kind, and once it has gone.
  const std::shared_ptr<PhotoCategoryView>& categoryView() const { return categoryView_; }
  long goodsType() const { return goodsType_; }
  const std::shared_ptr<GoodsModel>& selectedGoodsModel() const { return selectedGoodsModel_; }
  bool alreadyPinPitcure() const { return alreadyPinPitcure_; }
  // YES from a submission until its answer.
  bool isSubmitting() const { return submitting_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Leaving by any way (the edge swipe among them) takes the overlays along.
  void viewDidDisappear(bool animated) override;
  void backItemPressed(ui::Control* sender) override;

  // The add_goods parameters of a guess at `point` in the photo, sign-in parameters included.
  fnd::Value submissionParameters(gfx::Point point) const;
  // Reads the picture's guess state from the server, then sends the guess at `point` (also when
  // the screen has been left meanwhile); nothing while one is on its way or before a pick.
  void submit(gfx::Point point);

 private:
  std::weak_ptr<PicturePinViewController> weakSelf();
  void categorySelected(long answer);
  void searchBack();
  void searchCancel();
  void rowPicked(const ui::IndexPath& indexPath, const RowList& rows);
  void pinAction(bool submit, gfx::Point point);
  // The guess held by the server (the page told), or not, with what to tell the guesser.
  void submissionAnswered(bool held, const std::string& failure);
  void removeOverlays();
  void loadPhoto();
  void showPhoto(const gfx::ImagePtr& image);

  std::shared_ptr<PictureModel> pictureModel_;
  gfx::ImagePtr image_;
  std::shared_ptr<PicturePinView> picturePinView_;
  std::shared_ptr<PicturePinSearchView> pinSearchView_;
  std::shared_ptr<PhotoCategoryView> categoryView_;
  long goodsType_ = 0;
  std::shared_ptr<GoodsModel> selectedGoodsModel_;
  bool alreadyPinPitcure_ = false;
  bool submitting_ = false;
  std::shared_ptr<svc::ProgressHUD> progress_;
  std::shared_ptr<svc::WebImageOperation> photoLoad_;
};

}  // namespace kv
