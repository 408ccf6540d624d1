#pragma once
// The upload banner the feeds lay under the navigation bar while a publish runs: the photo's
// thumbnail and a progress bar, which turns into a failure line with retry and cancel buttons.
// Its progress is timed by its host (setProgressDuration), not by the bytes sent. States: 0
// uploading, 2 failed, 3 finished (the banner takes itself away); other values are only kept.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace kv {

class PhotoUploadProgressView : public ui::View {
 public:
  static constexpr double kHeight = 40;
  enum UploadState : unsigned long { kUploading = 0, kFailed = 2, kFinished = 3 };

  // At the frame's origin and width, always kHeight high, in the uploading look.
  explicit PhotoUploadProgressView(const gfx::Rect& frame);
  std::string className() const override { return "PhotoUploadProgressView"; }

  const gfx::ImagePtr& image() const { return image_; }
  // Keeps the photo and shows it as the thumbnail.
  void setImage(gfx::ImagePtr image);
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  // Keeps the text and shows it in the failure line.
  void setErrorMessage(std::optional<std::string> message);
  // Run by the retry button.
  void setAgainUploadBlock(std::function<void()> block) { againUploadBlock_ = std::move(block); }
  // Run by the cancel button, before the banner goes: the host tells the upload it is given up.
  void setCancelUploadBlock(std::function<void()> block) { cancelUploadBlock_ = std::move(block); }

  unsigned long uploadState() const { return uploadState_; }
  // 0: the progress track shows, the failure line and buttons hide; 2: the other way round,
  // the bar back to nothing; 3: every part and then the banner leave their superviews.
  void setUploadState(unsigned long state);

  // Grows the bar to the track's width less `rightEdge` over `duration` seconds. When that
  // ends and `rightEdge` is 0 the banner finishes (state 3); then `completion`, when given,
  // hears YES.
  void setProgressDuration(double duration, double rightEdge, std::function<void(bool)> completion = nullptr);

  void againUploadButtonPressed();
  // Runs the cancel block, then takes the parts and the banner away.
  void cancelUploadButtonPressed();

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::View>& progressBackgroundView() const { return progressBackgroundView_; }
  const std::shared_ptr<ui::View>& progressView() const { return progressView_; }
  const std::shared_ptr<ui::Button>& againUploadButton() const { return againUploadButton_; }
  const std::shared_ptr<ui::Button>& cancelUploadButton() const { return cancelUploadButton_; }

 private:
  void removeEverything();

  gfx::ImagePtr image_;
  std::optional<std::string> errorMessage_;
  std::function<void()> againUploadBlock_;
  std::function<void()> cancelUploadBlock_;
  unsigned long uploadState_ = kUploading;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::View> progressBackgroundView_;
  std::shared_ptr<ui::View> progressView_;
  std::shared_ptr<ui::Button> againUploadButton_;
  std::shared_ptr<ui::Button> cancelUploadButton_;
};

}  // namespace kv
