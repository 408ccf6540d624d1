/*
 * Builds the upload banner and switches its look by state. The constructor lays out the thumbnail,
 * failure text, retry and cancel buttons and a progress track holding a bar, then enters the
 * uploading state. setProgressDuration animates the bar's width, and a run to the track's end
 * takes the banner away. The buttons call the host's blocks, and cancel then removes everything.
 * The banner must be owned by a shared_ptr, since its animation and button handlers use
 * shared_from_this and weak_from_this.
 */
#include "publish/PhotoUploadProgressView.h"

#include "base/Style.h"

namespace kv {

namespace {

constexpr gfx::Color kBannerColor = gfx::Color::rgb(210, 206, 200);
// Room every button takes touches in around its image.
constexpr gfx::EdgeInsets kButtonTouchGrowth{-10, -10, -10, -10};

// The button takes its image's size, and the negative insets widen its touch area by 10 points on
// every side.
std::shared_ptr<ui::Button> imageButton(const char* image) {
  auto button = std::make_shared<ui::Button>();
  button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
  button->sizeToFit();
  button->setHitTestEdgeInsets(kButtonTouchGrowth);
  return button;
}

}  // namespace

// The frame's height is ignored: the banner is always kHeight (40) high.
PhotoUploadProgressView::PhotoUploadProgressView(const gfx::Rect& frame)
    : ui::View({frame.origin.x, frame.origin.y, frame.width(), kHeight}) {
  setBackgroundColor(kBannerColor);
  const double W = frame.width(), H = kHeight;

  imageView_ = std::make_shared<ui::ImageView>(gfx::Rect{10, 5, 30, 30});
  imageView_->setContentMode(gfx::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  imageView_->layer().setBorderWidth(0.5);
  imageView_->layer().setBorderColor(gfx::Color::whiteColor());
  addSubview(imageView_);

  textLabel_ = std::make_shared<ui::Label>(gfx::Rect{50, 10, W - 125, 20});
  textLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textLabel_->setTextColor(style::kSecondaryText);
  addSubview(textLabel_);

  // The buttons live and die with the banner, which they reach directly.
  againUploadButton_ = imageButton("photo_upload_again");
  const gfx::Size again = againUploadButton_->frame().size;
  // Right-aligned 10 points in and vertically centred: a 20-point image sits at y (40 - 20) / 2 =
  // 10.
  againUploadButton_->setFrame({W - 10 - again.width, (H - again.height) / 2, again.width, again.height});
  againUploadButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                                [this](ui::Control&) { againUploadButtonPressed(); });
  addSubview(againUploadButton_);

  cancelUploadButton_ = imageButton("photo_upload_cancel");
  const gfx::Size cancel = cancelUploadButton_->frame().size;
  // Placed 15 points left of the retry button, so it needs the retry button's frame set first.
  cancelUploadButton_->setFrame(
      {againUploadButton_->frame().minX() - 15 - cancel.width, (H - cancel.height) / 2, cancel.width, cancel.height});
  cancelUploadButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                                 [this](ui::Control&) { cancelUploadButtonPressed(); });
  addSubview(cancelUploadButton_);

  progressBackgroundView_ = std::make_shared<ui::View>(gfx::Rect{45, 18, W - 55, 4});
  progressBackgroundView_->setBackgroundColor(style::kBorder);
  progressBackgroundView_->layer().setCornerRadius(2);
  progressBackgroundView_->setClipsToBounds(true);
  addSubview(progressBackgroundView_);

  // The bar starts empty inside the track, whose clipping and corner radius shape it as it grows.
  progressView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, 0, 4});
  progressView_->setBackgroundColor(gfx::Color::whiteColor());
  progressView_->layer().setCornerRadius(2);
  progressView_->setClipsToBounds(true);
  progressBackgroundView_->addSubview(progressView_);

  setUploadState(kUploading);
}

void PhotoUploadProgressView::setImage(gfx::ImagePtr image) {
  image_ = std::move(image);
  imageView_->setImage(image_);
}

void PhotoUploadProgressView::setErrorMessage(std::optional<std::string> message) {
  errorMessage_ = std::move(message);
  textLabel_->setText(errorMessage_.value_or(""));
}

void PhotoUploadProgressView::setUploadState(unsigned long state) {
  uploadState_ = state;
  switch (state) {
    case kUploading:
      textLabel_->setHidden(true);
      againUploadButton_->setHidden(true);
      cancelUploadButton_->setHidden(true);
      progressBackgroundView_->setHidden(false);
      break;
    case kFailed: {
      textLabel_->setHidden(false);
      againUploadButton_->setHidden(false);
      cancelUploadButton_->setHidden(false);
      progressBackgroundView_->setHidden(true);
      // The bar is reset to nothing so a retry grows it again from the start of the track.
      gfx::Rect bar = progressView_->frame();
      bar.size.width = 0;
      progressView_->setFrame(bar);
      break;
    }
    case kFinished: removeEverything(); break;
    default: break;
  }
}

void PhotoUploadProgressView::setProgressDuration(double duration, double rightEdge,
                                                  std::function<void(bool)> completion) {
  // The animation blocks hold the banner strongly, so it stays alive until the run ends even if
  // its host drops it.
  auto self = std::static_pointer_cast<PhotoUploadProgressView>(shared_from_this());
  // Track 320 and edge 56 give a bar of 264; an edge wider than the track clamps the width to 0.
  const double width = std::max(0.0, progressBackgroundView_->frame().width() - rightEdge);
  ui::View::animate(
      duration, 0, ui::AnimationOption::CurveLinear,
      [self, width] {
        gfx::Rect bar = self->progressView_->frame();
        bar.size.width = width;
        self->progressView_->setFrame(bar);
      },
      [self, rightEdge, completion = std::move(completion)](bool) {
        if (rightEdge == 0) self->setUploadState(kFinished);
        // completion hears true whatever the animation reports; when the edge was 0 the banner has
        // already finished by then.
        if (completion) completion(true);
      });
}

void PhotoUploadProgressView::againUploadButtonPressed() {
  // Holds the banner while the block runs, in case the block drops the last other owner.
  auto keep = weak_from_this().lock();
  if (auto block = againUploadBlock_) block();
}

void PhotoUploadProgressView::cancelUploadButtonPressed() {
  auto keep = weak_from_this().lock();
  if (auto block = cancelUploadBlock_) block();
  removeEverything();
}

void PhotoUploadProgressView::removeEverything() {
  auto keep = weak_from_this().lock();
  // The subview list is copied first because removing each view changes it.
  const auto parts = subviews();
  for (const auto& view : parts) view->removeFromSuperview();
  removeFromSuperview();
}

}  // namespace kv
