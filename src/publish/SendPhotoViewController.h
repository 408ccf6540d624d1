#pragma once
// The publish form, the last screen of the camera's stack: the pin step pushes it with the
// finished photo and the chosen goods. "发布" writes the photo as a JPEG file, builds the
// picture record and the goods item, hands them to the upload pipeline, closes the whole camera
// and then tells the feeds that an upload has begun ("notification.photoUpload", or
// "notification.photoUploadInTopic" for a photo taken for a topic page). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "base/BaseViewController.h"
#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/foundation/value.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "publish/SendPhotoContentView.h"

namespace kv {

class SendPhotoViewController : public BaseViewController {
 public:
  static constexpr gfx::Color kSendColor = style::kBorder;
  static constexpr char kPageName[] = "发布照片view";
  static constexpr char kPublishEvent[] = "publishPhoto";
  static constexpr char kWriteFailedText[] = "照片保存失败，请重试";
  static constexpr double kJPEGQuality = 0.8;

  // `pinPosition` is in the photo's points (the photo is as wide as the screen); `goodsModel`
  // is null when no goods item was chosen.
  SendPhotoViewController(gfx::ImagePtr image, Text photoTitle, Text pinText, gfx::Point pinPosition, long goodsType,
                          std::shared_ptr<GoodsModel> goodsModel);
  std::string className() const override { return "SendPhotoViewController"; }

  const gfx::ImagePtr& image() const { return image_; }
  const Text& photoTitle() const { return photoTitle_; }
  const Text& pinText() const { return pinText_; }
  gfx::Point pinPosition() const { return pinPosition_; }
  long goodsType() const { return goodsType_; }
  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }
  // Null until the view is loaded.
  const std::shared_ptr<SendPhotoContentView>& contentView() const { return contentView_; }

  // Title "发布话题" (a photo that creates a topic) or "分享", the back item, "发布" and the form.
  void viewDidLoad() override;
  // The status bar hides; the analytics page "发布照片view" runs while the screen shows.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // "发布": ends editing; for a signed-in user logs "publishPhoto" and publishes (once: a
  // second tap while the camera closes starts nothing). Otherwise the login card shows.
  void rightSendButtonPressed();
  // Publishes: the recent watermark, the JPEG file, the album copy (when that preference is
  // on), the pipeline, then the camera closes. A file that cannot be written keeps the form
  // open with a short message, and nothing goes to the pipeline.
  void handleUploadPhotoData();
  // A new picid: 32 lower-case hex digits (MD5 of a random number and the time).
  static std::string photoId();

  // The picture record for `picid` as the form stands now: "picid", "title", "location",
  // "desc", "category", "longitude" and "latitude" (after a location fix only), "public" (while
  // the location is shared), "theme" (the topic the camera was opened for), "type" (1: the
  // photo creates a topic).
  fnd::Value photoDataWithPicid(const std::string& picid) const;
  // The goods item for `picid`: the pin step's goods record with "picid", "category" and the
  // pin's "position_x", "position_y" as fractions of the photo's side; none without goods.
  std::optional<fnd::Value> goodsDataWithPicid(const std::string& picid) const;

 private:
  gfx::ImagePtr image_;
  Text photoTitle_;
  Text pinText_;
  gfx::Point pinPosition_;
  long goodsType_;
  std::shared_ptr<GoodsModel> goodsModel_;
  std::shared_ptr<SendPhotoContentView> contentView_;
  bool sending_ = false;
};

}  // namespace kv
