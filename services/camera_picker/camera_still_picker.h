#pragma once
// The phone's still-image picker with the camera as its source: the live picture of the camera,
// a shutter and "取消"; after the shot the still for review with "重拍" and "使用照片". The
// caller presents it modally and dismisses it when the delegate hears the outcome.
//
// The camera's permission is looked at when the picker first comes on screen: granted, the
// live picture starts; not yet decided, the phone asks (CameraService::requestAccess) and the
// picture starts once it is granted; refused or restricted, the picker shows its refusal and
// no picture, and only "取消" works. While the picker is off screen the camera stops.
//
// Main thread only, like every controller; made with std::make_shared.
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/result.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "services/camera/capture_session.h"
#include "services/image_pipeline/preview_view.h"
#include "services/image_pipeline/video_camera.h"

namespace svc {

class CameraStillPickerController;

// Told what the person did; both are required.
class CameraStillPickerDelegate {
 public:
  virtual ~CameraStillPickerDelegate() = default;
  // The still taken and accepted with "使用照片" (upright, scale 1, the camera's full size).
  virtual void cameraStillPicker(CameraStillPickerController& picker, const gfx::ImagePtr& image) = 0;
  // "取消" was tapped.
  virtual void cameraStillPickerDidCancel(CameraStillPickerController& picker) = 0;
};

class CameraStillPickerController : public ui::ViewController {
 public:
  static constexpr char kCancelTitle[] = "取消";
  static constexpr char kRetakeTitle[] = "重拍";
  static constexpr char kUseTitle[] = "使用照片";
  static constexpr char kRefusedText[] = "没有访问相机的权限";
  // The shutter shows no text; scripts and tests find it by this accessibility identifier.
  static constexpr char kShutterIdentifier[] = "cameraPicker.shutter";
  // The black band above the picture, and the least height of the bar of buttons below it.
  static constexpr double kTopBarHeight = 40, kMinimumBottomBarHeight = 96;
  static constexpr double kShutterSide = 66;

  // What the picker is doing.
  enum class Phase {
    Idle,      // not yet on screen
    Asking,    // waiting for the person to answer the permission question
    Live,      // the live picture runs; the shutter works
    Taking,    // a still is on its way
    Review,    // the still is shown with "重拍" and "使用照片"
    Refused,   // no permission: the refusal, no picture
    NoCamera,  // the phone has no camera: no picture, the shutter off
  };

  // Whether the phone has a camera to take pictures with (CameraService::hasCamera). The
  // caller asks before presenting a picker.
  static bool isCameraAvailable();

  CameraStillPickerController();
  ~CameraStillPickerController() override;
  std::string className() const override { return "CameraStillPickerController"; }

  std::shared_ptr<CameraStillPickerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CameraStillPickerDelegate> delegate) { delegate_ = std::move(delegate); }

  Phase phase() const { return phase_; }
  // The still under review (upright, scale 1); null in every other phase.
  const gfx::ImagePtr& still() const { return still_; }

  // The buttons, as a person taps them.
  void takePicture();  // the shutter: only while live
  void retake();       // "重拍": back to the live picture
  void usePhoto();     // "使用照片": the still to the delegate
  void cancel();       // "取消": at any time

  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<ui::ImageView>& reviewView() const { return reviewView_; }
  const std::shared_ptr<ui::Button>& shutterButton() const { return shutterButton_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<ui::Button>& retakeButton() const { return retakeButton_; }
  const std::shared_ptr<ui::Button>& useButton() const { return useButton_; }
  const std::shared_ptr<ui::Label>& refusalLabel() const { return refusalLabel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

 private:
  std::weak_ptr<CameraStillPickerController> weakSelf();
  // Where the picture lies: between the top band and the bar of buttons.
  gfx::Rect pictureArea() const;
  // Looks at the permission and starts the live picture, asks, or refuses.
  void begin();
  void goLive();
  // On the main thread: the still and its copy fitted to the picture area, or why there is none.
  void stillArrived(fnd::Result<std::pair<gfx::ImagePtr, gfx::ImagePtr>> still);
  // Shows the views and buttons of `phase`.
  void enter(Phase phase);

  std::weak_ptr<CameraStillPickerDelegate> delegate_;
  Phase phase_ = Phase::Idle;
  gfx::ImagePtr still_;
  bool statusBarWasHidden_ = false;

  std::shared_ptr<VideoCamera> camera_;
  std::shared_ptr<StillImageOutput> stillOutput_;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<ui::ImageView> reviewView_;
  std::shared_ptr<ui::View> bottomBar_;
  std::shared_ptr<ui::Button> shutterButton_, cancelButton_, retakeButton_, useButton_;
  std::shared_ptr<ui::Label> refusalLabel_;
};

}  // namespace svc
