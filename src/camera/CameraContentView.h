#pragma once
// Everything below the camera screen's navigation bar: the square live preview under two shutter
// halves and a grid, the tool strip (grid, flash, front/back), the shutter and the album button
// with the newest photo of the camera roll; once a photo is present (shot, or imported from the
// album through the square crop screen) the watermark/filter switch with the template picker or
// the filter menu, the watermark canvas over the photo and the text bar. "下一步" asks it for the
// merged photo: the filtered photo with the canvas drawn over it, a square of at most 1280.
//
// It owns the camera manager (capture starts when the view is made and stops when it goes) and
// runs the camera's small state machine: starting (shutter closed 1.0 s), live, shutter, photo
// present, album, and refused (camera access refused: the help over the square, the album road
// still open). A 480-point-high screen has no tool strip and no switch here (the camera screen
// shows its own switch in the navigation bar). Main thread only. Made with create().
#include <functional>
#include <memory>
#include <string>

#include "base/Style.h"
#include "camera/CameraManager.h"
#include "camera/CameraSegmentedControl.h"
#include "camera/CameraToolView.h"
#include "camera/CropImageController.h"
#include "camera/FilterContainerView.h"
#include "permission/PrivateHelperView.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "services/album_picker/album_picker.h"
#include "watermark/WatermarkCanvasView.h"
#include "watermark/WatermarkContainerView.h"
#include "watermark/WatermarkInputToolBar.h"

namespace kv {

class CameraContentView : public ui::View,
                          public CropImageControllerDelegate,
                          public CameraManagerDelegate,
                          public svc::AlbumPickerDelegate {
 public:
  static constexpr gfx::Color kPanelColor = style::kDarkBackground;
  static constexpr gfx::Color kButtonColor = style::kDarkControl;
  static constexpr gfx::Color kLineColor = style::kDarkHairline;
  static constexpr double kMaxPhotoSide = 1280;
  // Shutter delays: at start, after a retake, after a shot (no tip then).
  static constexpr double kStartDelay = 1.0, kRetakeDelay = 0.5, kShotDelay = 0.3;
  static constexpr double kShutterDuration = 0.3;
  static constexpr double kTipDelay = 1.5, kTipFadeDuration = 1.0;
  static constexpr double kMergeDelay = 0.1, kLabelRestoreDelay = 1.0;
  static constexpr char kWatermarkTitle[] = "水印";
  static constexpr char kFilterTitle[] = "滤镜";

  // initWithFrame:: builds the view and starts the camera (or shows the help when camera
  // access is refused).
  static std::shared_ptr<CameraContentView> create(const gfx::Rect& frame);
  explicit CameraContentView(const gfx::Rect& frame);  // use create
  // Stops capture and drops the camera's targets.
  ~CameraContentView() override;
  std::string className() const override { return "CameraContentView"; }

  // Camera and album permission: neither restricted nor denied.
  static bool isSupportingVideoCapture();
  static bool isSupportingAlbum();

  // --- For the camera screen ---

  // Null on a phone without a back camera.
  const std::shared_ptr<CameraManager>& cameraManager() const { return cameraManager_; }
  // YES while a photo (shot or imported) is present.
  bool takePhotoFinish() const { return takePhotoFinish_; }
  const std::shared_ptr<WatermarkCanvasView>& canvasView() const { return canvasView_; }

  // Runs when the album button is tapped.
  void setAlbumSelectPhotoBlock(std::function<void()> block) { albumSelectPhotoBlock_ = std::move(block); }
  // Told after each state change whether a photo is present.
  void setResetNavbarItemBlock(std::function<void(bool)> block) { resetNavbarItemBlock_ = std::move(block); }

  // Shows the panel of `index`: the template picker for 0 while a photo is present, the filter
  // menu for any other index.
  void segmentedControlSelectedIndex(long index);
  // The next flash mode, shown on `button`.
  void flashButtonPressed(ui::Button& button);
  // Back to the live camera (or the refused state).
  void retakePhoto();
  // "下一步": with an untouched watermark text (not typed, mark not deleted) it opens the text
  // bar's keyboard on the watermark segment and never calls `completion`; otherwise, once the
  // shown photo's filter pass has ended, `completion` gets the square merged photo and the
  // watermark text (main text and detail text joined by "-").
  using MergeCompletion = std::function<void(gfx::ImagePtr image, std::string text)>;
  void mergeWatermarkImage(MergeCompletion completion);
  // The merged photo: `canvasImage` (none: the photo alone) stretched over `photo`, as a square
  // of the photo's width in points, at most kMaxPhotoSide pixels, scale 1. Null without a photo.
  // Any thread.
  static gfx::ImagePtr mergedPhoto(const gfx::ImagePtr& photo, const gfx::ImagePtr& canvasImage);

  // --- Views ---

  const std::shared_ptr<ui::ImageView>& overlayUpView() const { return overlayUpView_; }
  const std::shared_ptr<ui::ImageView>& overlayDownView() const { return overlayDownView_; }
  const std::shared_ptr<ui::ImageView>& gridlineView() const { return gridlineView_; }
  // Null on 480-point screens.
  const std::shared_ptr<CameraToolView>& toolView() const { return toolView_; }
  const std::shared_ptr<ui::Button>& takePhotoButton() const { return takePhotoButton_; }
  const std::shared_ptr<ui::Button>& albumButton() const { return albumButton_; }
  // Made on first use.
  std::shared_ptr<CameraSegmentedControl> segmentedControl();
  const std::shared_ptr<FilterContainerView>& filterContainerView() const { return filterContainerView_; }
  const std::shared_ptr<WatermarkContainerView>& watermarkContainerView() const { return watermarkContainerView_; }
  const std::shared_ptr<WatermarkInputToolBar>& inputToolBar() const { return inputToolBar_; }
  // Only while camera access is refused.
  const std::shared_ptr<PrivateHelperView>& privateHelperView() const { return privateHelperView_; }
  // The tip over the preview while it shows; null otherwise.
  std::shared_ptr<ui::Label> tipView() const { return tipView_.lock(); }
  unsigned long selectedFilterType() const { return selectedFilterType_; }

  // --- Actions of its own controls ---

  void takePhotoButtonPressed();
  void albumButtonPressed();
  void gridButtonPressed(ui::Button& button);
  void rotateButtonPressed(ui::Button& button);
  void segmentedControlValueChange(ui::Button& sender);

  // --- What the camera, the picker and the crop screen tell it ---

  void cameraDidFinishCapture(CameraManager& manager) override;
  // A failed still: the shutter opens again and the tool strip works.
  void cameraDidFailCapture(CameraManager& manager, const fnd::Error& error) override;
  void albumPickerDidSelectAsset(svc::AlbumPickerController& picker, const svc::PhotoAssetPtr& asset) override;
  void albumPickerDidCancel(svc::AlbumPickerController& picker) override;
  void cropViewController(CropImageController& controller, const gfx::ImagePtr& image) override;

 private:
  void setUp();
  void setupContentView();
  void setupAlbumButtonDefaultImage();
  void showCameraOverlayOpenDelay(double delay);
  void showTipView();
  void handleFlashLightChangeWithButton(ui::Button& button);
  // Shutter, album button and tool strip while live; the switch while a photo is present; then
  // the switch on the watermark segment.
  void resetNavbarItem();
  void closeOverlays();
  std::weak_ptr<CameraContentView> weakSelf();

  std::shared_ptr<CameraManager> cameraManager_;
  std::shared_ptr<PrivateHelperView> privateHelperView_;
  std::shared_ptr<CameraSegmentedControl> segmentedControl_;
  std::shared_ptr<ui::ImageView> overlayUpView_, overlayDownView_, gridlineView_;
  std::shared_ptr<CameraToolView> toolView_;
  std::shared_ptr<ui::View> bottomPanel_;
  std::shared_ptr<ui::Button> takePhotoButton_, albumButton_;
  std::shared_ptr<FilterContainerView> filterContainerView_;
  std::shared_ptr<WatermarkContainerView> watermarkContainerView_;
  std::shared_ptr<WatermarkCanvasView> canvasView_;
  std::shared_ptr<WatermarkInputToolBar> inputToolBar_;
  std::weak_ptr<ui::Label> tipView_;
  std::function<void()> albumSelectPhotoBlock_;
  std::function<void(bool)> resetNavbarItemBlock_;
  bool takePhotoFinish_ = false;
  unsigned long selectedFilterType_ = 0;
};

}  // namespace kv
