#pragma once
// The card after a successful publish, offering to share the new picture to WeChat chat or
// moments: the photo, "上传成功！\n让它走得更远吧" and two buttons. There is none without WeChat on
// the phone. The card stays open after a share; its close button ends it. Main thread only.
#include <memory>

#include "base/PopView.h"
#include "models/CoreModels.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace kv {

class SendPhotoSuccessView : public PopView {
 public:
  static constexpr const char kText[] = "上传成功！\n让它走得更远吧";
  static constexpr const char kMomentsTitle[] = "朋友圈";
  static constexpr const char kChatTitle[] = "微信好友";
  // The buttons' tags: chat, and moments.
  static constexpr int kChatTag = 1000;
  static constexpr int kMomentsTag = 1001;

  // The card for `image` and the new `pictureModel` (which may be none), or none when WeChat is
  // not installed.
  static std::shared_ptr<SendPhotoSuccessView> initWithImage(gfx::ImagePtr image,
                                                             std::shared_ptr<PictureModel> pictureModel);
  SendPhotoSuccessView();  // use initWithImage
  std::string className() const override { return "SendPhotoSuccessView"; }

  // Shares to WeChat chat (the button tagged kChatTag) or moments (any other): the run's share
  // card, or the photo while there is none, with the picture's title and description; as a
  // link to the picture's page unless the share-media-to-WeChat preference is on (or there is
  // no picture), in which case the image itself goes.
  void shareButtonPressed(const ui::Button& sender);

  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  const gfx::ImagePtr& image() const { return image_; }
  const std::shared_ptr<ui::ImageView>& photoView() const { return photoView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Button>& momentsButton() const { return momentsButton_; }
  const std::shared_ptr<ui::Button>& chatButton() const { return chatButton_; }

 private:
  void build();
  std::shared_ptr<ui::Button> shareButton(const char* title, const char* image, int tag, const gfx::Rect& frame);

  gfx::ImagePtr image_;
  std::shared_ptr<PictureModel> pictureModel_;
  std::shared_ptr<ui::ImageView> photoView_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Button> momentsButton_;
  std::shared_ptr<ui::Button> chatButton_;
};

}  // namespace kv
