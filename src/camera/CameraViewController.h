#pragma once
// The camera: the screen every publication starts from. Presented modally as the root of its
// own navigation controller (camera tab, push type 6, topic page, topic creation). It owns the
// bar (cancel or retake, "下一步" once a photo is present, and on 480-point screens the flash and
// front/back buttons and the watermark/filter switch) and hosts CameraContentView, which does
// the rest. "下一步" merges the watermark into the photo and pushes the owner pin step; the album
// button opens the album picker, or the permission help when photo access is refused. Capture
// pauses in the background and resumes in the foreground while the camera is the visible
// screen. GlobalManager's isTakingPhoto is YES while it is on screen and NO once it is
// cancelled. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "base/Style.h"
#include "camera/CameraContentView.h"
#include "platform/foundation/notification_center.h"
#include "services/segmented_control/segmented_control.h"

namespace kv {

class CameraViewController : public BaseViewController {
 public:
  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr gfx::Color kTitleColor = style::kBorder;
  static constexpr gfx::Color kSwitchColor = style::kDarkControl;
  static constexpr char kPageName[] = "拍照view";
  static constexpr char kNextTitle[] = "下一步";

  std::string className() const override { return "CameraViewController"; }

  // The look, the bar buttons and the content view with its two callbacks.
  void viewDidLoad() override;
  // Hides the status bar, sets isTakingPhoto, begins the page, observes background and
  // foreground.
  void viewWillAppear(bool animated) override;
  // Ends the page and stops observing.
  void viewWillDisappear(bool animated) override;

  const std::shared_ptr<CameraContentView>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::Button>& leftCancelButton() const { return leftCancelButton_; }
  const std::shared_ptr<ui::Button>& rightNextButton() const { return rightNextButton_; }
  // Null except on 480-point screens.
  const std::shared_ptr<ui::Button>& centerFlashButton() const { return centerFlashButton_; }
  const std::shared_ptr<ui::Button>& rightRotateButton() const { return rightRotateButton_; }
  // The bar's watermark/filter switch, made on first use (on every screen; shown only on
  // 480-point ones).
  std::shared_ptr<svc::SegmentedControl> titleViewSegmentControl();

  // Left button: retake while a photo is present, else close the camera.
  void cancelItemPressed();
  void flashButtonPressed();
  void rotateButtonPressed();
  // Merge, then the pin step; the button is disabled while a merge runs.
  void rightNextButtonPressed();
  // The album button: the permission help when photo access is refused, else the picker.
  void handleAlbumSelectPhoto();
  void titleViewSegmentControlValueChange();

  void appWillEnterForegroundNotification(const fnd::Notification& notification);
  void appDidEnterBackgroundNotification(const fnd::Notification& notification);

 private:
  void setupNavbarButtonItem();
  // The bar for `photoPresent` (the content view's resetNavbarItemBlock).
  void resetNavbarItem(bool photoPresent);
  std::weak_ptr<CameraViewController> weakSelf();

  std::shared_ptr<CameraContentView> contentView_;
  std::shared_ptr<ui::Button> leftCancelButton_, rightNextButton_, centerFlashButton_, rightRotateButton_;
  std::shared_ptr<svc::SegmentedControl> titleViewSegmentControl_;
  std::shared_ptr<svc::AlbumPickerController> picker_;
  fnd::ObserverToken foregroundObserver_, backgroundObserver_;
};

}  // namespace kv
