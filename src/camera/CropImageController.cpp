/*
 * Stacks a zoomable scroll view holding the photo, an activity indicator, and a CropView overlay
 * that dims everything except a box of cropSize at the screen's centre. viewWillAppear sizes the
 * content with contentSizeForImage, sets the zoom limits, and sets insets that frame the box, in
 * that order. cropRect maps (offset + inset) through the zoom and the content-to-photo ratio into
 * photo points. doneButtonPressed scales that rectangle to pixels, cuts on a global queue, and
 * reports to the weak delegate on the main queue.
 */
#include "camera/CropImageController.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "base/PhotoResize.h"
#include "base/Style.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/window.h"

namespace kv {

// --- The overlay -----------------------------------------------------------------------------

CropView::CropView(const gfx::Rect& frame, gfx::Size cropSize) : ui::View(frame), cropSize_(cropSize) {
  // The dim is drawn rather than set as the background, so the box can be cut out of it.
  setBackgroundColor(gfx::Color::clear());
  setUserInteractionEnabled(false);
}

// Built from center() and cropSize_. For example, centre (160, 284) with a 300×300 box gives {11,
// 135, 299, 299}.
gfx::Rect CropView::centerRect() const {
  const gfx::Point centre = center();
  return {centre.x - cropSize_.width / 2 + 1, centre.y - cropSize_.height / 2 + 1, cropSize_.width - 1,
          cropSize_.height - 1};
}

void CropView::setFrame(const gfx::Rect& frame) {
  ui::View::setFrame(frame);
  setNeedsDisplay();
}

void CropView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  // The dim everywhere but the box: an even-odd fill leaves the box untouched, where clearing
  // it would also wipe the photo drawn beneath.
  const gfx::Rect box = centerRect();
  cairo_t* cr = context.cairo();
  // Save and restore keep the even-odd rule and dim source from reaching the outline stroked after
  // it.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgba(cr, kDimColor.red, kDimColor.green, kDimColor.blue, kDimColor.alpha);
  cairo_fill(cr);
  cairo_restore(cr);
  // The 1-point white outline is drawn over the clear box.
  context.setLineWidth(1);
  context.setStrokeColor(gfx::Color::whiteColor());
  context.strokeRect(box);
}

// --- The screen ------------------------------------------------------------------------------

CropImageController::CropImageController(gfx::ImagePtr imageToCrop, gfx::Size cropSize,
                                         std::weak_ptr<CropImageControllerDelegate> delegate)
    : imageToCrop_(std::move(imageToCrop)), cropSize_(cropSize), delegate_(std::move(delegate)) {
  setExtendedLayoutIncludesOpaqueBars(true);
}

// For example, a 1200×800 photo with a 300×300 box becomes 300×200 (width cut to the box), then
// 450×300 (height raised to the box). A zero width or height skips the branch that would divide by
// it.
gfx::Size CropImageController::contentSizeForImage(gfx::Size image, gfx::Size cropSize) {
  float w = float(image.width), h = float(image.height);
  const float cropW = float(cropSize.width), cropH = float(cropSize.height);
  if (w > cropW && w > 0) {
    h = h * cropW / w;
    w = cropW;
  }
  if (h < cropH && h > 0) {
    w = w * cropH / h;
    h = cropH;
  }
  return {std::ceil(w), std::ceil(h)};
}

// For example, 1200×800 with a 300×300 box gives 4, while 500×400 gives 1.67, so 10. An empty box
// gives 0, so 10.
double CropImageController::maximumZoomScaleForImage(gfx::Size image, gfx::Size cropSize) {
  const double boxSide = std::max(cropSize.width, cropSize.height);
  const double scale = boxSide > 0 ? std::max(image.width, image.height) / boxSide : 0;
  return scale < 2 ? 10 : scale;
}

// True only for a stack of exactly one controller; without a navigation controller it is false.
bool CropImageController::isRootOfNavigation() const {
  auto navigation = navigationController();
  return navigation && navigation->viewControllers().size() == 1;
}

void CropImageController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(gfx::Color::black());
  setTitle(kTitle);

  // What the screen's layout holds: a scroll view filling the view, the content view that
  // zooms inside it with the photo filling it, and the activity indicator above them.
  scrollView_ = std::make_shared<ui::ScrollView>(view()->bounds());
  scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  // The controller is itself a ScrollViewDelegate, so the cast yields this controller.
  scrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
  contentView_ = std::make_shared<ui::View>();
  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  contentView_->addSubview(imageView_);
  scrollView_->addSubview(contentView_);
  view()->addSubview(scrollView_);
  activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  activityIndicator_->setCenter({view()->bounds().width() / 2, view()->bounds().height() / 2});
  view()->addSubview(activityIndicator_);

  // Bar actions capture the controller weakly, so the bar items do not keep it alive.
  std::weak_ptr<CropImageController> weak = std::static_pointer_cast<CropImageController>(shared_from_this());
  // When pushed, only a title "完成" item is added, and the default back button stays.
  if (!isRootOfNavigation()) {
    doneItem_ = ui::BarButtonItem::withTitle(kDoneTitle, [weak](ui::BarButtonItem&) {
      if (auto self = weak.lock()) self->doneButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(doneItem_);
    return;
  }
  // Root buttons start at 60×40 and then take their title's size through sizeToFit.
  auto barButton = [&](const char* title, void (CropImageController::*action)()) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{{0, 0}, kRootButtonSize});
    button->titleLabel()->setFont(gfx::Font::systemFont(style::kFieldTextSize));
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
    button->setTitle(title, ui::ControlStates::Normal);
    button->sizeToFit();
    button->addAction(this, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    });
    return button;
  };
  navigationItem()->setLeftBarButtonItem(
      ui::BarButtonItem::withCustomView(barButton(kCancelTitle, &CropImageController::backItemPressed)));
  doneButton_ = barButton(kDoneTitle, &CropImageController::doneButtonPressed);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(doneButton_));
}

void CropImageController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  if (isRootOfNavigation()) {
    if (auto window = ui::Window::keyWindow()) window->setStatusBarHidden(true);
  }
  // Content size comes before the zoom limits and insets, which rely on it. Every appearance
  // rebuilds the overlay and resets all three.
  configView();
  configScrollViewZoom();
  configScrollViewInsets();
}

void CropImageController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // insetsForSize_ holds the view size last used for the insets, so this runs only after the first
  // appearance and only when the size changed.
  if (cropView_ && view()->bounds().size != insetsForSize_) {
    cropView_->setFrame(view()->bounds());
    activityIndicator_->setCenter({view()->bounds().width() / 2, view()->bounds().height() / 2});
    configScrollViewInsets();
  }
}

void CropImageController::configView() {
  activityIndicator_->setHidden(true);
  imageView_->setImage(imageToCrop_);
  // A null image yields a zero content size.
  const gfx::Size content = contentSizeForImage(imageToCrop_ ? imageToCrop_->size() : gfx::Size{}, cropSize_);
  contentView_->setFrame({{0, 0}, content});
  imageView_->setFrame(contentView_->bounds());
  scrollView_->setContentSize(content);
  // The old overlay is removed first, so repeated appearances never stack overlays.
  if (cropView_) cropView_->removeFromSuperview();
  cropView_ = std::make_shared<CropView>(view()->bounds(), cropSize_);
  view()->addSubview(cropView_);
}

void CropImageController::configScrollViewZoom() {
  scrollView_->setMinimumZoomScale(1);
  scrollView_->setMaximumZoomScale(
      maximumZoomScaleForImage(imageToCrop_ ? imageToCrop_->size() : gfx::Size{}, cropSize_));
}

void CropImageController::configScrollViewInsets() {
  // The box sits in the middle of the screen's view, which the scroll view fills: insets that
  // reach from the scroll view's edges to the box's let the photo's edges come exactly to the
  // box's, and make (offset + inset) the corner of the box in the content.
  insetsForSize_ = view()->bounds().size;
  const gfx::Rect frame = scrollView_->frame();
  const gfx::Point centre{view()->bounds().width() / 2, view()->bounds().height() / 2};
  // For example, a 320×568 view filled by the scroll view with a 300×300 box gives insets of 134
  // top and bottom and 10 left and right.
  const double top = centre.y - cropSize_.height / 2 - frame.minY();
  const double left = centre.x - cropSize_.width / 2 - frame.minX();
  const double bottom = frame.maxY() - (centre.y + cropSize_.height / 2);
  const double right = frame.maxX() - (centre.x + cropSize_.width / 2);
  scrollView_->setContentInset({top, left, bottom, right});
}

gfx::Rect CropImageController::cropRect() const {
  const double z = scrollView_->zoomScale();
  const gfx::Point offset = scrollView_->contentOffset();
  const gfx::EdgeInsets insets = scrollView_->contentInset();
  const gfx::Size content = contentSizeForImage(imageToCrop_ ? imageToCrop_->size() : gfx::Size{}, cropSize_);
  // k converts content points to photo points; it is 0 with no image or zero content width, which
  // makes the rectangle zero.
  const double k = content.width > 0 && imageToCrop_ ? imageToCrop_->size().width / content.width : 0;
  // For example, 1200×800 with a 300×300 box gives content 450×300 and k = 2.667. At zoom 1 with
  // offset + inset x = 75, the cut starts at x 200 and is 800 wide; zoom 2 halves both.
  return {k * std::max(0.0, offset.x + insets.left) / z, k * std::max(0.0, offset.y + insets.top) / z,
          k * cropSize_.width / z, k * cropSize_.height / z};
}

// Zooming scales the content view, which is why cropRect divides by zoomScale.
std::shared_ptr<ui::View> CropImageController::viewForZoomingInScrollView(ui::ScrollView&) { return contentView_; }

void CropImageController::setDoneEnabled(bool enabled) {
  // Only one of the two exists: doneItem_ when pushed, doneButton_ as root.
  if (doneItem_) doneItem_->setEnabled(enabled);
  if (doneButton_) doneButton_->setEnabled(enabled);
}

void CropImageController::doneButtonPressed() {
  if (cropping_ || !imageToCrop_) return;
  cropping_ = true;
  setDoneEnabled(false);
  activityIndicator_->setHidden(false);
  activityIndicator_->startAnimating();
  // The rectangle is in the photo's points; its bitmap counts pixels.
  gfx::Rect rect = cropRect();
  const double scale = imageToCrop_->scale();
  // For example, a scale-2 photo turns {200, 0, 800, 800} into {400, 0, 1600, 1600}.
  rect = {rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale};
  // The running cut holds the screen until it has reported.
  auto self = std::static_pointer_cast<CropImageController>(shared_from_this());
  fnd::DispatchQueue::global().async([self, image = imageToCrop_, rect] {
    gfx::ImagePtr cut = croppedImage(image, rect);
    fnd::DispatchQueue::main().async([self, cut] {
      self->activityIndicator_->stopAnimating();
      self->activityIndicator_->setHidden(true);
      // A null cut or a vanished delegate reports nothing, but the indicator and button are still
      // reset.
      if (auto delegate = self->delegate_.lock(); delegate && cut) delegate->cropViewController(*self, cut);
      // Reset after the delegate call, even when the delegate has closed the screen.
      self->cropping_ = false;
      self->setDoneEnabled(true);
    });
  });
}

void CropImageController::backItemPressed() {
  if (auto navigation = navigationController()) {
    if (navigation->viewControllers().size() == 1) navigation->dismissViewController(true);
    else navigation->popViewController(true);
  }
  // The delegate is told even when no navigation controller was found to close the screen.
  if (auto delegate = delegate_.lock()) delegate->cropViewControllerDidCancel(*this);
}

}  // namespace kv
