/*
 * Builds and drives the camera screen's content: create() makes the view, then setUp() creates the
 * camera manager and calls setupContentView(), which lays out every subview and wires each action
 * through a weak reference. The flag takePhotoFinish_ is the shared state between the live and
 * photo-present layouts; cameraDidFinishCapture and cropViewController set it, retakePhoto clears
 * it, and resetNavbarItem and segmentedControlSelectedIndex read it to show or hide controls.
 * showCameraOverlayOpenDelay animates the shutter halves open, and its completion enables the
 * shutter. mergeWatermarkImage snapshots the canvas, waits for the camera's filter pass, merges on
 * a background queue and reports back on the main queue.
 */
#include "camera/CameraContentView.h"

#include <algorithm>
#include <cmath>

#include "Managers/AppConstants.h"
#include "base/ImageHelpers.h"
#include "base/PhotoResize.h"
#include "base/RoundedCorners.h"
#include "base/ScreenSize.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "services/camera/camera_service.h"
#include "watermark/WatermarkManager.h"

namespace kv {

namespace {

constexpr char kCreateTopicDefaultText[] = "添加话题名称";
constexpr char kDefaultText[] = "标记物品特点";
constexpr char kPlaceholder[] = "标记特点：够用就好、美味、巧妙设计";
constexpr char kCreateTopicTip[] = "为创建的话题发布一张照片";
constexpr char kTip[] = "对准要记录的好物";
constexpr double kAlbumButtonSide = 50;
constexpr double kAlbumButtonOffset = 58;  // from the shutter's left edge to the album button's centre
constexpr double kSwitchHeight = 34;
constexpr double kThumbnailSide = 100;

// Read from user defaults on each call; it picks the canvas default text, the text bar placeholder
// and the tip text.
bool creatingTopic() { return fnd::UserDefaults::standard()->boolForKey(UDKeyNameCreateTopic); }

}  // namespace

std::shared_ptr<CameraContentView> CameraContentView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<CameraContentView>(frame);
  // setUp runs only after make_shared because it calls shared_from_this, which needs the object to
  // be owned by a shared_ptr already; that is why construction goes through create().
  view->setUp();
  return view;
}

CameraContentView::CameraContentView(const gfx::Rect& frame) : ui::View(frame) {}

CameraContentView::~CameraContentView() {
  // Null when no camera manager could be made, so there is nothing to stop.
  if (cameraManager_) {
    cameraManager_->stopCameraCapture();
    cameraManager_->removeCameraAllTargets();
  }
}

// Valid only once the view is owned by a shared_ptr, as create() ensures.
std::weak_ptr<CameraContentView> CameraContentView::weakSelf() {
  return std::static_pointer_cast<CameraContentView>(shared_from_this());
}

bool CameraContentView::isSupportingVideoCapture() {
  const auto status = svc::CameraService::shared()->authorizationStatus();
  return status != svc::CameraAuthorizationStatus::Restricted && status != svc::CameraAuthorizationStatus::Denied;
}

bool CameraContentView::isSupportingAlbum() {
  const auto status = svc::PhotoLibrary::shared()->authorizationStatus();
  return status != svc::PhotoAuthorizationStatus::Restricted && status != svc::PhotoAuthorizationStatus::Denied;
}

void CameraContentView::setUp() {
  const double w = bounds().width();
  // The preview square is w by w, the full width of the view.
  cameraManager_ = CameraManager::create({0, 0, w, w}, shared_from_this());
  if (cameraManager_)
    cameraManager_->setCameraDelegate(std::static_pointer_cast<CameraManagerDelegate>(
        std::static_pointer_cast<CameraContentView>(shared_from_this())));
  setupContentView();
  // Every start begins unfiltered, matching the filter menu's default.
  selectedFilterType_ = 0;
  // With camera access the shutter halves are shown closed, capture starts, and the shutter opens
  // after kStartDelay (1.0 s, long enough to show the tip).
  if (isSupportingVideoCapture()) {
    overlayUpView_->setHidden(false);
    overlayDownView_->setHidden(false);
    if (cameraManager_) cameraManager_->startCameraCapture();
    showCameraOverlayOpenDelay(kStartDelay);
    return;
  }
  // Refused state: no shutter halves, a disabled tool strip, and the help over the square. The
  // shutter button stays disabled, since setupContentView disabled it and no shutter opening runs
  // to enable it.
  overlayUpView_->setHidden(true);
  overlayDownView_->setHidden(true);
  if (toolView_) toolView_->setEnabled(false);
  privateHelperView_ = std::make_shared<PrivateHelperView>(gfx::Rect{0, 0, w, w}, PrivateTypeCamera);
  privateHelperView_->setBackgroundColor(kPanelColor);
  addSubview(privateHelperView_);
}

void CameraContentView::setupContentView() {
  const double w = bounds().width(), h = bounds().height();
  const double sw = screenWidth();
  const bool small = isSmallScreen();
  // Top of the bottom panel: right under the square on the small screen, otherwise under the tool
  // strip too; for example w 320 and a 44-high strip give 364.
  const double b = small ? w : w + CameraToolView::kHeight;
  auto weak = weakSelf();

  // Each shutter half is scaled by screen width over 320, so a 320-wide image becomes 375 wide on
  // a 375-point screen; a missing image gives a zero-sized view.
  auto overlay = [&](const char* name, double y) {
    auto image = gfx::Image::named(name);
    const gfx::Size size = image ? image->size() : gfx::Size{};
    auto view = std::make_shared<ui::ImageView>(gfx::Rect{0, y, size.width * sw / 320, size.height * sw / 320});
    view->setImage(image);
    addSubview(view);
    return view;
  };
  overlayUpView_ = overlay("camera_overlay_up", 0);
  // The lower half starts at the square's middle; closeOverlays moves it back here.
  overlayDownView_ = overlay("camera_overlay_down", w / 2);
  gridlineView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, w, w});
  gridlineView_->setImage(gfx::Image::named("camera_grid_line"));
  gridlineView_->setHidden(true);
  addSubview(gridlineView_);

  if (!small) {
    toolView_ = std::make_shared<CameraToolView>(gfx::Rect{0, w, w, CameraToolView::kHeight});
    auto connect = [&](const std::shared_ptr<ui::Button>& button, void (CameraContentView::*action)(ui::Button&)) {
      // Actions capture only a weak pointer, because the view owns these buttons and a strong
      // capture would keep it alive through them.
      button->addAction(this, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control& sender) {
        if (auto self = weak.lock()) ((*self).*action)(static_cast<ui::Button&>(sender));
      });
    };
    connect(toolView_->gridButton(), &CameraContentView::gridButtonPressed);
    connect(toolView_->flashButton(), &CameraContentView::flashButtonPressed);
    connect(toolView_->rotateButton(), &CameraContentView::rotateButtonPressed);
    addSubview(toolView_);
  }

  bottomPanel_ = std::make_shared<ui::View>(gfx::Rect{0, b, w, h - b});
  bottomPanel_->setBackgroundColor(kPanelColor);
  addSubview(bottomPanel_);

  takePhotoButton_ = std::make_shared<ui::Button>();
  takePhotoButton_->setImage(gfx::Image::named("camera_takephoto"), ui::ControlStates::Normal);
  takePhotoButton_->sizeToFit();
  // The shutter sits centred in the bottom panel and starts disabled; the shutter-opening
  // animation enables it.
  takePhotoButton_->setCenter({w / 2, b + (h - b) / 2});
  takePhotoButton_->setEnabled(false);
  takePhotoButton_->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->takePhotoButtonPressed();
  });
  addSubview(takePhotoButton_);

  albumButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAlbumButtonSide, kAlbumButtonSide});
  // The album button's centre is 58 points left of the shutter's left edge, on the same vertical
  // centre.
  albumButton_->setCenter({takePhotoButton_->frame().minX() - kAlbumButtonOffset, takePhotoButton_->center().y});
  albumButton_->setBackgroundColor(kButtonColor);
  addRoundedCorners(*albumButton_, 4, 0.5, kButtonColor);
  albumButton_->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->albumButtonPressed();
  });
  addSubview(albumButton_);
  setupAlbumButtonDefaultImage();

  if (!small) {
    auto control = segmentedControl();
    // In the switch's own coordinates; the switch sits at x 10, so x -10 starts the hairline at
    // the view's left edge and it spans the full width 5 points above the switch.
    auto line = std::make_shared<ui::View>(gfx::Rect{-10, -5, w, 0.5});
    line->setBackgroundColor(kLineColor);
    control->addSubview(line);
    control->addTarget(this, [weak](ui::Control& sender) {
      if (auto self = weak.lock()) self->segmentedControlValueChange(static_cast<ui::Button&>(sender));
    });
    // Hidden until a photo is present; resetNavbarItem shows it.
    control->setHidden(true);
    addSubview(control);
  }

  filterContainerView_ = FilterContainerView::create(
      {0, w, w, small ? FilterContainerView::kSmallHeight : FilterContainerView::kHeight});
  filterContainerView_->setHidden(true);
  filterContainerView_->setFilterSelectedBlock([weak](long type) {
    auto self = weak.lock();
    // Negative filter types are ignored; any other is stored and applied to the camera straight
    // away.
    if (!self || type < 0) return;
    self->selectedFilterType_ = static_cast<unsigned long>(type);
    if (self->cameraManager_) self->cameraManager_->switchFilterWithType(self->selectedFilterType_);
  });
  addSubview(filterContainerView_);

  watermarkContainerView_ = WatermarkContainerView::initWithFrame({0, w, w, small ? 131.0 : 160.0});
  watermarkContainerView_->setHidden(true);
  watermarkContainerView_->setWatermarkSelectedBlock([weak](const std::shared_ptr<WatermarkInfoModel>& info) {
    auto self = weak.lock();
    if (!self) return;
    // The canvas is re-centred before the new template is set.
    self->canvasView_->resetPositionCenter();
    self->canvasView_->setInfoModel(info);
  });
  addSubview(watermarkContainerView_);

  const bool topic = creatingTopic();
  canvasView_ = WatermarkCanvasView::create({0, 0, w, w});
  std::shared_ptr<WatermarkInfoModel> first;
  // The first configuration of the first category, or none when any level is missing or empty.
  if (auto model = WatermarkManager::sharedManager()->watermarkModel();
      model && !model->category.empty() && model->category[0] && !model->category[0]->configs.empty())
    first = model->category[0]->configs[0];
  canvasView_->setInfoModel(first);
  canvasView_->setDefaultText(std::string(topic ? kCreateTopicDefaultText : kDefaultText));
  canvasView_->setHidden(true);
  canvasView_->setTextClickEvenHandler([weak](const std::string& text, bool edited) {
    auto self = weak.lock();
    if (!self) return;
    // An edited text is put back into the field; otherwise the field is emptied so its placeholder
    // shows.
    self->inputToolBar_->textField()->setText(edited ? text : std::string());
    self->inputToolBar_->textField()->becomeFirstResponder();
  });
  addSubview(canvasView_);

  // Placed at y h, just below the view's bottom edge.
  inputToolBar_ = WatermarkInputToolBar::create({0, h, w, WatermarkInputToolBar::kHeight});
  inputToolBar_->setBackgroundColor(kPanelColor);
  inputToolBar_->textField()->setPlaceholder(topic ? kCreateTopicDefaultText : kPlaceholder);
  inputToolBar_->setKeyboardWillShowBlock([weak](bool shown) {
    auto self = weak.lock();
    if (!self) return;
    // The template picker hides while the keyboard shows; when the keyboard goes, the canvas
    // reformats its vertical text.
    self->watermarkContainerView_->setHidden(shown);
    if (!shown) self->canvasView_->formatVerticalText();
  });
  addSubview(inputToolBar_);

  // Shows the flash image for the camera's starting mode.
  if (toolView_) handleFlashLightChangeWithButton(*toolView_->flashButton());
}

std::shared_ptr<CameraSegmentedControl> CameraContentView::segmentedControl() {
  if (!segmentedControl_) {
    const double w = bounds().width(), h = bounds().height();
    // Made lazily: 10 points in from each side, 39 points above the bottom, 34 high, with the
    // watermark segment at index 0 and the filter segment at index 1.
    segmentedControl_ = std::make_shared<CameraSegmentedControl>(
        gfx::Rect{10, h - 39, w - 20, kSwitchHeight}, std::vector<std::string>{kWatermarkTitle, kFilterTitle});
  }
  return segmentedControl_;
}

void CameraContentView::setupAlbumButtonDefaultImage() {
  // Without album access the button keeps its grey background and no image.
  if (!isSupportingAlbum()) return;
  auto weak = weakSelf();
  svc::PhotoLibrary::shared()->enumerateGroups([weak](fnd::Result<std::vector<svc::PhotoAssetsGroupPtr>> groups) {
    if (!groups || !weak.lock()) return;
    svc::PhotoAssetPtr newest;
    for (const auto& group : *groups) {
      // Takes the last asset of the first non-empty saved-photos group; if there is none, no image
      // is set.
      if (group->type != svc::kPhotoGroupSavedPhotos || group->assets.empty()) continue;
      newest = group->assets.back();
      break;
    }
    if (!newest) return;
    fnd::DispatchQueue::global().async([weak, newest] {
      auto screenImage = newest->fullScreenImage();
      if (!screenImage) return;
      const gfx::Size size = (*screenImage)->size();
      // Scaled to width 100 with the aspect kept, then centre-cropped to 100 by 100; for example
      // 3000 by 4000 becomes 100 by 133, then the middle 100 by 100.
      auto scaled = scaleToSize(*screenImage, {kThumbnailSide, std::round(kThumbnailSide * size.height / size.width)});
      auto square = cropImageCenterWithSize(scaled, {kThumbnailSide, kThumbnailSide});
      if (!square) return;
      // 100 pixels on the 50-point button.
      auto thumbnail = square->withOrientation(gfx::ImageOrientation::Up, 2);
      // UI changes go back to the main queue, and only while the view still exists; both button
      // states get the same image so a tap does not flash back to the plain background.
      fnd::DispatchQueue::main().async([weak, thumbnail] {
        auto self = weak.lock();
        if (!self) return;
        self->albumButton_->setImage(thumbnail, ui::ControlStates::Normal);
        self->albumButton_->setImage(thumbnail, ui::ControlStates::Highlighted);
      });
    });
  });
}

// --- Shutter and tip --------------------------------------------------------------------------

void CameraContentView::showCameraOverlayOpenDelay(double delay) {
  auto weak = weakSelf();
  const double h = bounds().height();
  ui::View::animate(
      kShutterDuration, delay, 0,
      [weak, h] {
        auto self = weak.lock();
        if (!self) return;
        gfx::Rect up = self->overlayUpView_->frame(), down = self->overlayDownView_->frame();
        // Up moves fully above the top, down to the view's bottom edge, uncovering the square.
        up.origin.y = -up.size.height;
        down.origin.y = h;
        self->overlayUpView_->setFrame(up);
        self->overlayDownView_->setFrame(down);
      },
      [weak, delay](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (self->toolView_) {
          // The tool strip stays hidden while a photo is present.
          self->toolView_->setHidden(self->takePhotoFinish_);
          self->toolView_->setEnabled(true);
        }
        self->takePhotoButton_->setEnabled(true);
        // The tip shows only for the longer delays: kStartDelay 1.0 and kRetakeDelay 0.5 exceed
        // the 0.3 s animation, while kShotDelay 0.3 does not.
        if (delay > kShutterDuration) self->showTipView();
      });
}

void CameraContentView::closeOverlays() {
  const double w = bounds().width();
  // Puts both halves back over the square without animation, unless called inside an animation
  // block as takePhotoButtonPressed does.
  gfx::Rect up = overlayUpView_->frame(), down = overlayDownView_->frame();
  up.origin.y = 0;
  down.origin.y = w / 2;
  overlayUpView_->setFrame(up);
  overlayDownView_->setFrame(down);
}

void CameraContentView::showTipView() {
  const double w = bounds().width();
  auto tip = std::make_shared<ui::Label>(gfx::Rect{0, w - 50, w, 20});
  tip->setBackgroundColor(gfx::Color::clear());
  tip->setTextAlignment(gfx::TextAlignment::Center);
  tip->setTextColor(gfx::Color::whiteColor());
  tip->layer().setShadowColor(gfx::Color::white(0.5));
  tip->layer().setShadowOpacity(0.9);
  tip->layer().setShadowRadius(2);
  tip->layer().setShadowOffset({0.5, 0.5});
  tip->setClipsToBounds(false);
  tip->setText(creatingTopic() ? kCreateTopicTip : kTip);
  addSubview(tip);
  // Held weakly, so tipView() turns null once the label has been removed.
  tipView_ = tip;
  std::weak_ptr<ui::Label> weakTip = tip;
  // After kTipDelay the tip fades over kTipFadeDuration and is then removed; nothing runs if it is
  // already gone.
  fnd::DispatchQueue::main().after(kTipDelay, [weakTip] {
    if (!weakTip.lock()) return;
    ui::View::animate(
        kTipFadeDuration, 0, 0,
        [weakTip] {
          if (auto label = weakTip.lock()) label->setAlpha(0);
        },
        [weakTip](bool) {
          if (auto label = weakTip.lock()) label->removeFromSuperview();
        });
  });
}

// --- Tool strip -------------------------------------------------------------------------------

void CameraContentView::handleFlashLightChangeWithButton(ui::Button& button) {
  if (!cameraManager_) return;
  // The front camera has no flash button: it is hidden and the image is left as it was.
  if (cameraManager_->isPositionFront()) {
    if (toolView_) toolView_->flashButton()->setHidden(true);
    return;
  }
  if (toolView_) toolView_->flashButton()->setHidden(false);
  auto device = cameraManager_->inputCamera();
  // Modes 0, 1 and 2 pick the off, on and auto images; no device or any other mode clears the
  // image.
  const int mode = device ? int(device->flashMode()) : -1;
  const char* names[] = {"camera_flash_off", "camera_flash_on", "camera_flash_auto"};
  button.setImage(mode >= 0 && mode <= 2 ? gfx::Image::named(names[mode]) : nullptr, ui::ControlStates::Normal);
}

void CameraContentView::flashButtonPressed(ui::Button& button) {
  if (cameraManager_) cameraManager_->switchFlashMode();
  handleFlashLightChangeWithButton(button);
}

void CameraContentView::gridButtonPressed(ui::Button& button) {
  button.setSelected(!button.isSelected());
  gridlineView_->setHidden(!button.isSelected());
}

void CameraContentView::rotateButtonPressed(ui::Button& button) {
  // The button toggles even when there is no camera manager.
  button.setSelected(!button.isSelected());
  if (!cameraManager_) return;
  cameraManager_->rotateCamera();
  // The flash button follows the new camera side.
  if (toolView_) toolView_->flashButton()->setHidden(cameraManager_->isPositionFront());
}

// --- Shot, retake and panels ------------------------------------------------------------------

void CameraContentView::takePhotoButtonPressed() {
  // A visible grid is turned off by tapping the grid button in code, so the button's selection and
  // the grid stay in step.
  if (!gridlineView_->isHidden() && toolView_)
    toolView_->gridButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // Touches stay off until capture finishes or fails, so one press takes one photo.
  takePhotoButton_->setUserInteractionEnabled(false);
  if (cameraManager_) cameraManager_->takePhoto();
  auto weak = weakSelf();
  ui::View::animate(kShutterDuration, 0, 0, [weak] {
    if (auto self = weak.lock()) self->closeOverlays();
  });
}

void CameraContentView::cameraDidFinishCapture(CameraManager& manager) {
  canvasView_->setHidden(false);
  // Set before resetNavbarItem, which reads it to swap the live controls for the switch.
  takePhotoFinish_ = true;
  takePhotoButton_->setUserInteractionEnabled(true);
  resetNavbarItem();
  if (resetNavbarItemBlock_) resetNavbarItemBlock_(true);
  watermarkContainerView_->setPreviewImage(manager.rawImage());
  // The short kShotDelay opens the shutter with no tip, and its completion keeps the tool strip
  // hidden because a photo is present.
  showCameraOverlayOpenDelay(kShotDelay);
}

void CameraContentView::cameraDidFailCapture(CameraManager&, const fnd::Error&) {
  // The live picture runs again: the shutter opens and takes touches, the tool strip works.
  takePhotoButton_->setUserInteractionEnabled(true);
  showCameraOverlayOpenDelay(kShotDelay);
}

void CameraContentView::resetNavbarItem() {
  takePhotoButton_->setHidden(takePhotoFinish_);
  albumButton_->setHidden(takePhotoFinish_);
  if (toolView_) toolView_->setHidden(takePhotoFinish_);
  auto control = segmentedControl();
  control->setHidden(!takePhotoFinish_);
  control->setSelectedSegmentIndex(0);
  control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}

void CameraContentView::segmentedControlValueChange(ui::Button& sender) {
  // The segment index comes from the button tag; a tag of kTagBase + 1 gives 1, the filter menu.
  const long index = sender.tag() - CameraSegmentedControl::kTagBase;
  segmentedControl()->setSelectedSegmentIndex(index);
  segmentedControlSelectedIndex(index);
}

void CameraContentView::segmentedControlSelectedIndex(long index) {
  // Index 0 with a photo shows the template picker and hides the filters; index 0 without a photo
  // hides both; any other index shows the filters only.
  watermarkContainerView_->setHidden(!(index == 0 && takePhotoFinish_));
  filterContainerView_->setHidden(index == 0);
}

void CameraContentView::retakePhoto() {
  // Ends editing first so the keyboard and text bar go away before the canvas hides.
  endEditing(true);
  takePhotoFinish_ = false;
  canvasView_->setHidden(true);
  resetNavbarItem();
  if (resetNavbarItemBlock_) resetNavbarItemBlock_(false);
  // The filter choice resets both here and in the menu.
  selectedFilterType_ = 0;
  filterContainerView_->setSelectedIndex(0);
  if (isSupportingVideoCapture()) {
    if (cameraManager_) cameraManager_->retakePhoto();
    // The square is covered at once, then uncovered after kRetakeDelay with the tip.
    closeOverlays();
    showCameraOverlayOpenDelay(kRetakeDelay);
    return;
  }
  // Refused state again: the help shows, and the tool strip and shutter are disabled.
  if (privateHelperView_) privateHelperView_->setHidden(false);
  if (toolView_) toolView_->setEnabled(false);
  takePhotoButton_->setEnabled(false);
}

// --- Album import -----------------------------------------------------------------------------

void CameraContentView::albumButtonPressed() {
  // Capture stops only when the album can be opened; the block runs either way.
  if (isSupportingAlbum() && cameraManager_) cameraManager_->stopCameraCapture();
  if (albumSelectPhotoBlock_) albumSelectPhotoBlock_();
}

void CameraContentView::albumPickerDidSelectAsset(svc::AlbumPickerController& picker, const svc::PhotoAssetPtr& asset) {
  auto representation = asset->fullResolutionImage();
  auto navigation = picker.navigationController();
  // With no full-resolution image or no navigation controller the selection does nothing.
  if (!representation || !navigation) return;
  // The image is drawn upright with its stored orientation and scale before cropping.
  gfx::ImagePtr image = fixOrientation(
      representation->image->withOrientation(representation->orientation, representation->scale));
  const double side = screenWidth();
  // The crop screen asks for a square as wide as the screen and reports back through
  // cropViewController.
  auto crop = std::make_shared<CropImageController>(
      image, gfx::Size{side, side},
      std::static_pointer_cast<CropImageControllerDelegate>(
          std::static_pointer_cast<CameraContentView>(shared_from_this())));
  navigation->pushViewController(crop, true);
}

void CameraContentView::albumPickerDidCancel(svc::AlbumPickerController& picker) {
  if (auto navigation = picker.navigationController()) navigation->dismissViewController(true);
  // Cancelling returns through retakePhoto, the same path as leaving a shot.
  retakePhoto();
}

void CameraContentView::cropViewController(CropImageController& controller, const gfx::ImagePtr& image) {
  controller.dismissViewController(true);
  // A null crop result only dismisses the crop screen.
  if (!image) return;
  // The raw image becomes a square of at most kMaxPhotoSide, for example 2000 wide gives 1280 by
  // 1280 and 900 wide stays 900.
  const double side = std::min(image->size().width, kMaxPhotoSide);
  if (cameraManager_) {
    cameraManager_->setRawImage(resizedImage(image, {side, side}, gfx::InterpolationQuality::High));
    // The chosen filter is applied again to the new raw image.
    cameraManager_->switchFilterWithType(selectedFilterType_);
  }
  watermarkContainerView_->setPreviewImage(image);
  // In the refused state the help is hidden so the imported photo shows.
  if (!isSupportingVideoCapture() && privateHelperView_) privateHelperView_->setHidden(true);
  canvasView_->setHidden(false);
  takePhotoFinish_ = true;
  resetNavbarItem();
  if (resetNavbarItemBlock_) resetNavbarItemBlock_(true);
}

// --- Merge ------------------------------------------------------------------------------------

gfx::ImagePtr CameraContentView::mergedPhoto(const gfx::ImagePtr& photo, const gfx::ImagePtr& canvasImage) {
  if (!photo) return nullptr;
  const double side = std::min(photo->size().width, kMaxPhotoSide);
  // Without a canvas image the photo is only resized to the same square.
  if (!canvasImage) return resizedImage(photo, {side, side}, gfx::InterpolationQuality::High);
  // Both drawn once, straight at the final size: merged first at the screen's scale (a 2560- or
  // 3840-pixel square) and then scaled down, the same picture took 18-28 times as long.
  auto bitmap = gfx::BitmapContext::create({std::ceil(side), std::ceil(side)}, 1);
  // A bitmap that cannot be made gives null, and no completion follows.
  if (!bitmap.ok()) return nullptr;
  gfx::DrawingContext& context = bitmap->context();
  const gfx::Rect all(0, 0, side, side);
  context.setInterpolationQuality(gfx::InterpolationQuality::High);
  context.drawImage(*photo, all);
  // As the earlier merge stretched it over the photo: the closest to that picture.
  context.setInterpolationQuality(gfx::InterpolationQuality::Default);
  context.drawImage(*canvasImage, all);
  return bitmap->image();
}

void CameraContentView::mergeWatermarkImage(MergeCompletion completion) {
  // Ending editing first commits any typed watermark text before it is read.
  endEditing(true);
  if (!canvasView_->isTextDidChanged() && !canvasView_->isDeleteMark()) {
    // No text given yet: the watermark segment and the keyboard ask for one.
    auto control = segmentedControl();
    control->setSelectedSegmentIndex(0);
    control->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    inputToolBar_->textField()->becomeFirstResponder();
    return;
  }
  // The default text of a template with a detail text stays out of the photo.
  const bool hideMainText = canvasView_->isExistDetailText() && !canvasView_->isDetailDidChanged();
  if (hideMainText) canvasView_->showDetailTextLabel(false);
  // The shape animation is removed so it stays out of the snapshot.
  canvasView_->removeShapeAnimation();

  auto weak = weakSelf();
  // The snapshot is taken kMergeDelay later, on a later main-queue turn than the label and
  // animation changes above.
  fnd::DispatchQueue::main().after(kMergeDelay, [weak, hideMainText, completion = std::move(completion)] {
    auto self = weak.lock();
    if (!self) return;
    std::string text = self->canvasView_->latestText();
    // Main and detail text are joined, for example "A" and "B" give "A-B"; an empty detail leaves
    // "A".
    if (!self->canvasView_->latestDetailText().empty()) text += "-" + self->canvasView_->latestDetailText();
    auto snapshot = self->canvasView_->snapshotImage();
    gfx::ImagePtr canvasImage = snapshot ? *snapshot : nullptr;
    // Shows the detail label again kLabelRestoreDelay later, only when it was hidden above.
    auto restoreLabel = [weak, hideMainText] {
      if (!hideMainText) return;
      fnd::DispatchQueue::main().after(kLabelRestoreDelay, [weak] {
        if (auto self = weak.lock()) self->canvasView_->showDetailTextLabel(true);
      });
    };
    auto merge = [weak, text, canvasImage, completion, restoreLabel] {
      auto self = weak.lock();
      if (!self || !self->cameraManager_) return;
      // The filtered photo once its pass has been drawn; the raw one only when the pass failed.
      gfx::ImagePtr photo = self->cameraManager_->finfishImage();
      if (!photo) photo = self->cameraManager_->rawImage();
      // With no photo at all nothing is merged, but the label is still restored.
      if (!photo) return restoreLabel();
      // The merge runs on a background queue; mergedPhoto may run on any thread.
      fnd::DispatchQueue::global().async([weak, photo, canvasImage, text, completion, restoreLabel] {
        gfx::ImagePtr result = mergedPhoto(photo, canvasImage);
        fnd::DispatchQueue::main().async([weak, result, text, completion, restoreLabel] {
          if (!weak.lock()) return;
          // completion runs only for a non-null result while the view still exists; restoreLabel
          // runs after it either way.
          if (result && completion) completion(result, text);
          restoreLabel();
        });
      });
    };
    // The merge waits for the camera's filter pass to end, so the filtered photo is taken when
    // there is one.
    if (self->cameraManager_) self->cameraManager_->whenFilterPassEnds(merge);
  });
}

}  // namespace kv
