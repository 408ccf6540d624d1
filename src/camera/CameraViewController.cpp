/*
 * Builds the camera's navigation bar from image and title buttons. Each button calls a member
 * action through a weak capture. The controller creates the content view and gives it two
 * callbacks: resetNavbarItem swaps the bar between the no-photo and photo layouts, and
 * handleAlbumSelectPhoto opens the album. "下一步" disables itself and asks the content view to
 * merge. The merge callback re-enables the button and pushes the router's pin screen. Foreground
 * and background observers live only from viewWillAppear to viewWillDisappear and pause or resume
 * the content view's camera manager.
 */
#include "camera/CameraViewController.h"

#include "Managers/GlobalManager.h"
#include "base/KVNavigationController.h"
#include "base/RoundedCorners.h"
#include "base/ScreenRouter.h"
#include "base/ScreenSize.h"
#include "permission/PrivateHelperViewController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/navigation_bar.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

namespace {

// Image-only bar button sized to its image; a null selectedImage leaves the Selected state without
// an image of its own.
std::shared_ptr<ui::Button> barButton(const char* image, const char* selectedImage) {
  auto button = std::make_shared<ui::Button>();
  button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
  if (selectedImage) button->setImage(gfx::Image::named(selectedImage), ui::ControlStates::Selected);
  button->sizeToFit();
  return button;
}

}  // namespace

// The controller must already be held by a shared_ptr, as shared_from_this requires; every
// callback below captures this weak pointer instead of the controller.
std::weak_ptr<CameraViewController> CameraViewController::weakSelf() {
  return std::static_pointer_cast<CameraViewController>(shared_from_this());
}

void CameraViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(kBackgroundColor);
  // The bar is styled only when the camera sits in a navigation controller; otherwise only the bar
  // items are set.
  if (auto navigation = navigationController()) {
    auto bar = navigation->navigationBar();
    bar->setTranslucent(false);
    bar->setBarTintColor(kBackgroundColor);
    ui::BarTitleTextAttributes title;
    title.font = gfx::Font::systemFont(style::kTitleTextSize);
    title.foregroundColor = kTitleColor;
    title.shadowColor = gfx::Color::white(2.0 / 3);
    title.shadowOffset = gfx::Size{0, 0};
    bar->setTitleTextAttributes(title);
  }
  setupNavbarButtonItem();

  const gfx::Rect bounds = view()->bounds();
  // The content view leaves the bottom 44 points of the view uncovered. For example, a 568-point
  // view gives it a height of 524.
  contentView_ = CameraContentView::create({0, 0, bounds.width(), bounds.height() - 44});
  view()->addSubview(contentView_);
  // The controller owns contentView_, which keeps these blocks; capturing the controller strongly
  // would make a cycle, so they lock a weak pointer and do nothing once it is gone.
  auto weak = weakSelf();
  contentView_->setResetNavbarItemBlock([weak](bool photoPresent) {
    if (auto self = weak.lock()) self->resetNavbarItem(photoPresent);
  });
  contentView_->setAlbumSelectPhotoBlock([weak] {
    if (auto self = weak.lock()) self->handleAlbumSelectPhoto();
  });
}

void CameraViewController::setupNavbarButtonItem() {
  auto weak = weakSelf();
  // The outer lambda runs only during setup; the closure it installs holds the weak pointer and
  // the member pointer, and calls the member through ->*.
  auto connect = [&](const std::shared_ptr<ui::Button>& button, void (CameraViewController::*action)()) {
    button->addAction(this, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  // The cancel button shows the cross normally and the back image when selected; resetNavbarItem
  // selects it while a photo is present.
  leftCancelButton_ = barButton("cancel_button_cross", "nav_left_back");
  connect(leftCancelButton_, &CameraViewController::cancelItemPressed);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(leftCancelButton_));

  // The next button is only built here; resetNavbarItem decides where it appears.
  rightNextButton_ = std::make_shared<ui::Button>();
  rightNextButton_->setTitle(std::string(kNextTitle), ui::ControlStates::Normal);
  rightNextButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  rightNextButton_->setTitleColor(kTitleColor, ui::ControlStates::Normal);
  rightNextButton_->sizeToFit();
  connect(rightNextButton_, &CameraViewController::rightNextButtonPressed);

  // On other screens centerFlashButton_ and rightRotateButton_ stay null, and the members that use
  // them check for that.
  if (isSmallScreen()) {
    centerFlashButton_ = barButton("camera_flash_on", nullptr);
    connect(centerFlashButton_, &CameraViewController::flashButtonPressed);
    navigationItem()->setTitleView(centerFlashButton_);
    rightRotateButton_ = barButton("camera_position_front_on", "camera_position_front_off");
    connect(rightRotateButton_, &CameraViewController::rotateButtonPressed);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(rightRotateButton_));
  }
}

// Lazily created and cached, so every later call returns the same control with its single
// ValueChanged action.
std::shared_ptr<svc::SegmentedControl> CameraViewController::titleViewSegmentControl() {
  if (titleViewSegmentControl_) return titleViewSegmentControl_;
  auto control = std::make_shared<svc::SegmentedControl>(
      std::vector<std::string>{CameraContentView::kWatermarkTitle, CameraContentView::kFilterTitle},
      gfx::Rect{0, 0, 150, 29});
  control->setBackgroundColor(kBackgroundColor);
  addRoundedCorners(*control, 5, 1, kSwitchColor);
  control->setSelectionStyle(svc::SegmentedControl::SelectionStyle::Box);
  control->setSelectionIndicatorColor(kSwitchColor);
  control->setSelectionIndicatorBoxOpacity(1);
  control->setSelectionIndicatorHeight(0);
  gfx::TextAttributes text;
  text.font = gfx::Font::systemFont(style::kBodyTextSize);
  text.foregroundColor = kTitleColor;
  control->setTitleTextAttributes(text);
  gfx::TextAttributes selected;
  selected.foregroundColor = gfx::Color::whiteColor();
  control->setSelectedTitleTextAttributes(selected);
  auto weak = weakSelf();
  // Each value change forwards the new index to the content view.
  control->addAction(this, ui::ControlEvent::ValueChanged, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->titleViewSegmentControlValueChange();
  });
  titleViewSegmentControl_ = control;
  return control;
}

void CameraViewController::titleViewSegmentControlValueChange() {
  contentView_->segmentedControlSelectedIndex(titleViewSegmentControl()->selectedSegmentIndex());
}

// Called by the content view whenever a photo appears or is discarded.
void CameraViewController::resetNavbarItem(bool photoPresent) {
  auto item = navigationItem();
  leftCancelButton_->setSelected(photoPresent);
  if (isSmallScreen()) {
    if (photoPresent) {
      item->setTitleView(titleViewSegmentControl());
    } else {
      // rotateButtonPressed may have hidden the title view while the front camera was active, so
      // the flash button is unhidden before it returns to the bar.
      centerFlashButton_->setHidden(false);
      item->setTitleView(centerFlashButton_);
    }
    item->setRightBarButtonItem(
        ui::BarButtonItem::withCustomView(photoPresent ? rightNextButton_ : rightRotateButton_));
  } else {
    // On larger screens the bar has no title view; the right side shows "下一步" or nothing.
    item->setTitleView(nullptr);
    item->setRightBarButtonItem(photoPresent ? ui::BarButtonItem::withCustomView(rightNextButton_) : nullptr);
  }
  // A new photo can always go on: a merge that found its photo gone (a retake while it ran)
  // never reported back.
  rightNextButton_->setEnabled(true);
  // The content view shows the watermark picker when a photo is present, neither panel otherwise.
  auto control = titleViewSegmentControl();
  // Index 0 is the watermark title, the first of the two titles. Selecting from code is followed
  // by an explicit ValueChanged, which reaches titleViewSegmentControlValueChange and passes 0 to
  // the content view.
  control->setSelectedSegmentIndex(0);
  control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}

void CameraViewController::cancelItemPressed() {
  // While a photo is present, the left button discards it and the camera stays open.
  if (contentView_->takePhotoFinish()) {
    contentView_->retakePhoto();
    return;
  }
  // The flag is cleared before dismissing, so it does not stay set once the camera has closed.
  GlobalManager::sharedManager()->setIsTakingPhoto(false);
  if (auto navigation = navigationController()) navigation->dismissViewController(true);
}

void CameraViewController::flashButtonPressed() {
  // Only the 480-point layout has this button; the content view receives the bar's button itself.
  if (centerFlashButton_) contentView_->flashButtonPressed(*centerFlashButton_);
}

void CameraViewController::rotateButtonPressed() {
  if (!rightRotateButton_) return;
  // The selected state flips before the camera manager is checked, so the image toggles even when
  // there is no camera.
  rightRotateButton_->setSelected(!rightRotateButton_->isSelected());
  auto camera = contentView_->cameraManager();
  if (!camera) return;
  camera->rotateCamera();
  // The title view is hidden while the front camera is active and shown again for the back camera.
  if (auto title = navigationItem()->titleView()) title->setHidden(camera->isPositionFront());
}

void CameraViewController::rightNextButtonPressed() {
  // Disabled so that repeated taps cannot start a second merge; the completion re-enables it.
  rightNextButton_->setEnabled(false);
  auto weak = weakSelf();
  contentView_->mergeWatermarkImage([weak](gfx::ImagePtr image, std::string text) {
    auto self = weak.lock();
    if (!self) return;
    self->rightNextButton_->setEnabled(true);
    auto navigation = self->navigationController();
    auto router = ScreenRouter::shared();
    // The push happens only when both a navigation controller and the router exist; otherwise the
    // merged image is dropped.
    if (navigation && router) navigation->pushViewController(router->pinScreen(image, text), true);
  });
  // No merge starts while the watermark text is untouched: the keyboard asks for it instead.
  auto canvas = contentView_->canvasView();
  if (!canvas->isTextDidChanged() && !canvas->isDeleteMark()) rightNextButton_->setEnabled(true);
}

void CameraViewController::handleAlbumSelectPhoto() {
  // Only Restricted and Denied lead to the help screen; every other status goes on to the picker.
  const auto status = svc::PhotoLibrary::shared()->authorizationStatus();
  if (status == svc::PhotoAuthorizationStatus::Restricted || status == svc::PhotoAuthorizationStatus::Denied) {
    if (auto navigation = navigationController())
      navigation->pushViewController(std::make_shared<PrivateHelperViewController>(PrivateTypePhotos), true);
    return;
  }
  auto picker = std::make_shared<svc::AlbumPickerController>();
  // The content view becomes the picker's delegate, so picker callbacks go there rather than to
  // this controller.
  picker->setDelegate(std::static_pointer_cast<svc::AlbumPickerDelegate>(contentView_));
  // picker_ is the only strong reference while the groups load, because the callback holds the
  // picker weakly; without it the picker could be freed before presentation.
  picker_ = picker;
  auto weak = weakSelf();
  std::weak_ptr<svc::AlbumPickerController> weakPicker = picker;
  picker->loadGroups([weak, weakPicker] {
    auto self = weak.lock();
    auto picker = weakPicker.lock();
    if (!self || !picker) return;
    auto navigation = std::make_shared<KVNavigationController>();
    navigation->setViewControllers({picker}, false);
    // When at least one group loaded, its first group opens at once, without animation.
    if (!picker->groups().empty()) picker->showGroup(0, false);
    if (auto window = ui::Window::keyWindow()) {
      // The status bar reappears for the picker; viewWillAppear hides it again when the camera
      // comes back.
      window->setStatusBarHidden(false);
      window->setStatusBarStyle(ui::StatusBarStyle::Default);
    }
    self->presentViewController(navigation, true);
  });
}

void CameraViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Each appearance hides the status bar and sets isTakingPhoto again, undoing what the picker or
  // a cancel changed.
  if (auto window = ui::Window::keyWindow()) window->setStatusBarHidden(true);
  GlobalManager::sharedManager()->setIsTakingPhoto(true);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
  auto center = fnd::NotificationCenter::defaultCenter();
  auto weak = weakSelf();
  // Tokens are replaced on each appearance and reset in viewWillDisappear, so notifications reach
  // the camera only while it is on screen.
  foregroundObserver_ = center->addObserver(ui::kApplicationWillEnterForegroundNotification,
                                            [weak](const fnd::Notification& n) {
                                              if (auto self = weak.lock()) self->appWillEnterForegroundNotification(n);
                                            });
  backgroundObserver_ = center->addObserver(ui::kApplicationDidEnterBackgroundNotification,
                                            [weak](const fnd::Notification& n) {
                                              if (auto self = weak.lock()) self->appDidEnterBackgroundNotification(n);
                                            });
}

void CameraViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
  foregroundObserver_ = {};
  backgroundObserver_ = {};
}

void CameraViewController::appWillEnterForegroundNotification(const fnd::Notification&) {
  // Capture resumes only when the content view has a camera manager.
  if (auto camera = contentView_->cameraManager()) camera->resumeCameraCapture();
}

void CameraViewController::appDidEnterBackgroundNotification(const fnd::Notification&) {
  if (auto camera = contentView_->cameraManager()) camera->pauseCameraCapture();
}

}  // namespace kv
