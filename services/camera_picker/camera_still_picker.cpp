/*
 * Runs a full-screen still-photo picker as a phase machine. begin chooses a camera and checks
 * permission, leading to NoCamera, Refused, Asking or Live; the shutter moves Live to Taking, a
 * still that arrives moves to Review, and retake returns to Live. enter is the one place that maps
 * a phase to the views and buttons shown. Capture runs through a VideoCamera whose session carries
 * a still output and feeds the preview view; it stops when the view disappears or a still arrives
 * and restarts on return or retake. The delegate is told of a used photo or a cancel.
 */
#include "services/camera_picker/camera_still_picker.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/dispatch_queue.h"
#include "platform/graphics/drawing_context.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"

namespace svc {

namespace {

// The round shutter: a white ring around a white disc that greys while pressed; faint while off.
class ShutterButton : public ui::Button {
 public:
  using ui::Button::Button;
  std::string className() const override { return "CameraShutterButton"; }

  void drawRect(gfx::DrawingContext& context, const gfx::Rect&) override {
    const gfx::Rect b = bounds();
    const gfx::Point centre{b.midX(), b.midY()};
    // The ring, stroked at radius - 3 with width 6, spans radius - 6 to radius and so touches the
    // bounds; the disc at radius - 8 leaves a 2-point gap inside it.
    const double radius = std::min(b.width(), b.height()) / 2;
    context.save();
    // The shutter is faint whenever it is disabled, which enter makes it in every phase but Live.
    context.setAlpha(isEnabled() ? 1 : 0.35);
    gfx::Path ring;
    ring.arc(centre, radius - 3, 0, 2 * M_PI, true);
    context.setLineWidth(6);
    context.setStrokeColor(gfx::Color::whiteColor());
    context.stroke(ring);
    gfx::Path disc;
    disc.arc(centre, radius - 8, 0, 2 * M_PI, true);
    // Greys only while a touch is held on it.
    context.setFillColor(isHighlighted() ? gfx::Color::rgb(170, 170, 170) : gfx::Color::whiteColor());
    context.fill(disc);
    context.restore();
  }
};

std::shared_ptr<ui::Button> textButton(const char* title) {
  auto button = std::make_shared<ui::Button>();
  button->setTitle(title, ui::ControlStates::Normal);
  button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  button->setTitleColor(gfx::Color::rgb(150, 150, 150), ui::ControlStates::Highlighted);
  button->titleLabel()->setFont(gfx::Font::systemFont(18));
  button->setContentEdgeInsets({0, 15, 0, 15});
  return button;
}

}  // namespace

// Asks only whether a camera is described; permission is not checked here.
bool CameraStillPickerController::isCameraAvailable() { return CameraService::shared()->hasCamera(); }

CameraStillPickerController::CameraStillPickerController() = default;

CameraStillPickerController::~CameraStillPickerController() {
  // Only begin makes camera_, so a picker that never appeared has nothing to stop.
  if (camera_) {
    camera_->stopCameraCapture();
    camera_->removeAllTargets();
  }
}

std::weak_ptr<CameraStillPickerController> CameraStillPickerController::weakSelf() {
  // The controller must be owned by a shared_ptr; otherwise shared_from_this throws
  // std::bad_weak_ptr.
  return std::static_pointer_cast<CameraStillPickerController>(shared_from_this());
}

void CameraStillPickerController::viewDidLoad() {
  const auto& root = view();
  root->setBackgroundColor(gfx::Color::black());
  bottomBar_ = std::make_shared<ui::View>();
  bottomBar_->setBackgroundColor(gfx::Color::black());

  previewView_ = std::make_shared<PreviewView>();
  previewView_->setFillMode(PreviewView::FillMode::PreserveAspectRatio);
  previewView_->setBackgroundColor(gfx::Color::black());
  reviewView_ = std::make_shared<ui::ImageView>();
  reviewView_->setContentMode(gfx::ContentMode::ScaleAspectFit);
  reviewView_->setBackgroundColor(gfx::Color::black());

  refusalLabel_ = std::make_shared<ui::Label>();
  refusalLabel_->setText(kRefusedText);
  refusalLabel_->setTextColor(gfx::Color::rgb(200, 200, 200));
  refusalLabel_->setFont(gfx::Font::systemFont(16));
  refusalLabel_->setTextAlignment(gfx::TextAlignment::Center);
  refusalLabel_->setNumberOfLines(0);

  shutterButton_ = std::make_shared<ShutterButton>();
  shutterButton_->setAccessibilityIdentifier(kShutterIdentifier);
  cancelButton_ = textButton(kCancelTitle);
  retakeButton_ = textButton(kRetakeTitle);
  useButton_ = textButton(kUseTitle);
  auto weak = weakSelf();
  // Each action holds a weak pointer, so the buttons never keep the controller alive, and it calls
  // the given member through a pointer-to-member.
  auto connect = [&](const std::shared_ptr<ui::Button>& button, void (CameraStillPickerController::*action)()) {
    button->addAction(this, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  connect(shutterButton_, &CameraStillPickerController::takePicture);
  connect(cancelButton_, &CameraStillPickerController::cancel);
  connect(retakeButton_, &CameraStillPickerController::retake);
  connect(useButton_, &CameraStillPickerController::usePhoto);

  for (const auto& v : std::initializer_list<ui::ViewPtr>{previewView_, reviewView_, refusalLabel_, bottomBar_})
    root->addSubview(v);
  for (const auto& b : {shutterButton_, cancelButton_, retakeButton_, useButton_}) bottomBar_->addSubview(b);
  // Idle hides the preview, the review and the refusal, with the shutter disabled; begin runs from
  // viewWillAppear, not here.
  enter(Phase::Idle);
}

gfx::Rect CameraStillPickerController::pictureArea() const {
  const gfx::Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : gfx::Rect{};
  // The camera's 3:4 picture the full width when the screen has room for it and the buttons.
  const double bottom = std::max(kMinimumBottomBarHeight, b.height() - kTopBarHeight - std::round(b.width() * 4 / 3));
  // Clamped at zero when the view is too short for both bars.
  return {0, kTopBarHeight, b.width(), std::max(0.0, b.height() - kTopBarHeight - bottom)};
}

void CameraStillPickerController::viewWillLayoutSubviews() {
  const gfx::Rect b = view()->bounds();
  const gfx::Rect area = pictureArea();
  bottomBar_->setFrame({0, area.maxY(), b.width(), b.height() - area.maxY()});
  previewView_->setFrame(area);
  reviewView_->setFrame(area);
  refusalLabel_->setFrame(area.insetBy(30, 0));

  const double h = bottomBar_->bounds().height(), w = b.width();
  shutterButton_->setFrame({(w - kShutterSide) / 2, (h - kShutterSide) / 2, kShutterSide, kShutterSide});
  auto place = [&](const std::shared_ptr<ui::Button>& button, bool left) {
    const gfx::Size size = button->sizeThatFits({w, h});
    button->setFrame({left ? 0 : w - size.width, 0, size.width, h});
  };
  place(cancelButton_, true);
  // Cancel and retake share the left slot; enter never shows both at once.
  place(retakeButton_, true);
  place(useButton_, false);
}

void CameraStillPickerController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // A camera fills the screen: the status bar goes while the picker is up.
  if (auto window = ui::Window::keyWindow()) {
    // Saved on every appearance, so viewWillDisappear puts back whatever was there.
    statusBarWasHidden_ = window->isStatusBarHidden();
    window->setStatusBarHidden(true);
  }
  // begin runs only on the first appearance; returning in Live or Taking restarts the capture that
  // viewDidDisappear stopped, while Review stays stopped.
  if (phase_ == Phase::Idle) begin();
  else if (phase_ == Phase::Live || phase_ == Phase::Taking) camera_->startCameraCapture();
}

void CameraStillPickerController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (auto window = ui::Window::keyWindow()) window->setStatusBarHidden(statusBarWasHidden_);
}

void CameraStillPickerController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  if (camera_) camera_->stopCameraCapture();
}

void CameraStillPickerController::begin() {
  auto cameras = CameraService::shared();
  auto device = cameras->device(CaptureDevicePosition::Back);
  if (!device) device = cameras->device(CaptureDevicePosition::Front);
  // The back camera is preferred, and hasCamera being false leads to NoCamera even when a device
  // exists.
  if (!cameras->hasCamera() || !device) return enter(Phase::NoCamera);
  // The session and preview target are wired before permission is known; capture only starts in
  // goLive.
  camera_ = std::make_shared<VideoCamera>(CaptureSessionPreset::Photo, device->position());
  stillOutput_ = std::make_shared<StillImageOutput>();
  stillOutput_->setOutputSettings({{"codec", "jpeg"}});
  camera_->captureSession()->addOutput(stillOutput_);
  camera_->addTarget(previewView_);

  switch (cameras->authorizationStatus()) {
    case CameraAuthorizationStatus::Authorized: return goLive();
    case CameraAuthorizationStatus::Denied:
    case CameraAuthorizationStatus::Restricted: return enter(Phase::Refused);
    case CameraAuthorizationStatus::NotDetermined: break;
  }
  enter(Phase::Asking);
  cameras->requestAccess([weak = weakSelf()](bool granted) {
    auto self = weak.lock();
    // An answer that arrives after the phase has left Asking is ignored.
    if (!self || self->phase_ != Phase::Asking) return;
    if (granted) self->goLive();
    else self->enter(Phase::Refused);
  });
}

void CameraStillPickerController::goLive() {
  enter(Phase::Live);
  // A permission granted after the picker went away starts nothing; coming back does.
  const auto state = appearanceState();
  if (state == ui::AppearanceState::Appearing || state == ui::AppearanceState::Appeared) camera_->startCameraCapture();
}

void CameraStillPickerController::takePicture() {
  if (phase_ != Phase::Live) return;
  std::shared_ptr<CaptureConnection> connection;
  // Keeps the last connection carrying video; with none it stays null, the output refuses, and
  // stillArrived turns that back into Live.
  for (const auto& c : stillOutput_->connections())
    for (const auto& type : c->inputPortMediaTypes())
      if (type == kMediaTypeVideo) connection = c;
  // Leaving Live first makes further shutter taps do nothing until the still arrives.
  enter(Phase::Taking);
  // The copy shown for review is made with the still, off the main thread, at the pixels the
  // picture area has.
  const gfx::Rect area = pictureArea();
  const double scale = ui::Screen::main().scale();
  // Measured in pixels: a 375 x 500 area at scale 2 gives 750 x 1000.
  const gfx::Size shown{area.width() * scale, area.height() * scale};
  stillOutput_->captureStillImageAsynchronously(connection, [weak = weakSelf(), shown](fnd::Result<fnd::Data> jpeg) {
    // Stays this error when upright or scaled returns null.
    fnd::Result<std::pair<gfx::ImagePtr, gfx::ImagePtr>> result = fnd::Error{
        kCameraErrorDomain, kCameraErrorStillFailed, "the still could not be made ready to show"};
    if (!jpeg) {
      result = jpeg.error();
    } else if (auto decoded = gfx::Image::decode(*jpeg, 1); !decoded) {
      result = decoded.error();
    } else if (gfx::ImagePtr still = (*decoded)->upright(); still) {
      // Never scales up: a 3024 x 4032 still shown at 750 x 1000 gives fit = 750 / 3024, about
      // 0.248 and equal to 1000 / 4032, so the copy is 750 x 1000.
      const double fit = std::min({1.0, shown.width / still->pixelWidth(), shown.height / still->pixelHeight()});
      gfx::ImagePtr copy = still->scaled(std::max(1, int(std::lround(still->pixelWidth() * fit))),
                                         std::max(1, int(std::lround(still->pixelHeight() * fit))),
                                         gfx::InterpolationQuality::High);
      if (copy) result = std::pair{still, copy};
    }
    // Decoding and scaling ran on the still queue; only the result crosses to the main queue,
    // where the phase is checked.
    fnd::DispatchQueue::main().async([weak, result = std::move(result)]() mutable {
      if (auto self = weak.lock()) self->stillArrived(std::move(result));
    });
  });
}

void CameraStillPickerController::stillArrived(fnd::Result<std::pair<gfx::ImagePtr, gfx::ImagePtr>> still) {
  // A result that arrives after the phase has left Taking is dropped.
  if (phase_ != Phase::Taking) return;
  // Without a still the live picture goes on and the shutter can be tried again.
  if (!still) return enter(Phase::Live);
  // Capture stays stopped while the still is under review; retake restarts it through goLive.
  camera_->stopCameraCapture();
  still_ = still->first;
  reviewView_->setImage(still->second);
  enter(Phase::Review);
}

void CameraStillPickerController::retake() {
  if (phase_ != Phase::Review) return;
  still_.reset();
  reviewView_->setImage(nullptr);
  goLive();
}

void CameraStillPickerController::usePhoto() {
  if (phase_ != Phase::Review) return;
  // The delegate gets the full-size still; the scaled copy is only for the review view.
  if (auto delegate = delegate_.lock()) delegate->cameraStillPicker(*this, still_);
}

void CameraStillPickerController::cancel() {
  // Allowed in any phase; the picker neither dismisses itself nor stops the camera here.
  if (auto delegate = delegate_.lock()) delegate->cameraStillPickerDidCancel(*this);
}

void CameraStillPickerController::enter(Phase phase) {
  phase_ = phase;
  const bool review = phase == Phase::Review;
  // The preview stays visible while Taking, so the live picture goes on until the still comes.
  previewView_->setHidden(phase != Phase::Live && phase != Phase::Taking);
  reviewView_->setHidden(!review);
  refusalLabel_->setHidden(phase != Phase::Refused);
  shutterButton_->setHidden(review);
  // Shown but disabled in Idle, Asking, Refused, NoCamera and Taking.
  shutterButton_->setEnabled(phase == Phase::Live);
  cancelButton_->setHidden(review);
  retakeButton_->setHidden(!review);
  useButton_->setHidden(!review);
}

}  // namespace svc
