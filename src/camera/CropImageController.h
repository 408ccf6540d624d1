#pragma once
// The crop screen: one photo under a fixed crop box in the middle of the screen, panned and
// zoomed by the user; "完成" cuts out exactly what lies under the box (off the main thread) and
// hands it to the delegate, which closes the screen. Pushed onto a navigation stack it keeps the
// ordinary back button; presented as the root of its own navigation controller it shows "取消"
// and "完成". Main thread only. Made with std::make_shared.
#include <memory>

#include "platform/graphics/image.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/navigation_item.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

class CropImageController;

class CropImageControllerDelegate {
 public:
  virtual ~CropImageControllerDelegate() = default;
  // cropViewController:didCropImage:. The cut photo (scale 1, upright); the delegate closes the
  // screen.
  virtual void cropViewController(CropImageController& controller, const gfx::ImagePtr& image) = 0;
  // The user left with "取消" (the screen has closed itself already). Optional.
  virtual void cropViewControllerDidCancel(CropImageController& controller) {}
};

// The dimmed overlay over the whole screen with the clear crop box in its middle, outlined by a
// 1-point white line. Takes no touches: they reach the photo below.
class CropView : public ui::View {
 public:
  static constexpr gfx::Color kDimColor = gfx::Color::rgb(0, 0, 0, 0.5);

  CropView(const gfx::Rect& frame, gfx::Size cropSize);
  std::string className() const override { return "CropView"; }

  gfx::Size cropSize() const { return cropSize_; }
  // The clear box: 1 point right of and below the crop box's top-left corner, ending on its
  // right and bottom edges.
  gfx::Rect centerRect() const;
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // The box follows the view's centre, so a move redraws it.
  void setFrame(const gfx::Rect& frame) override;

 private:
  gfx::Size cropSize_;
};

class CropImageController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr char kTitle[] = "裁剪照片";
  static constexpr char kCancelTitle[] = "取消";
  static constexpr char kDoneTitle[] = "完成";
  static constexpr gfx::Size kRootButtonSize{60, 40};

  // initWithNibName:bundle:imageToCrop:cropSize:delegate: (the views are built in code). The
  // image is upright; the delegate is held weakly.
  CropImageController(gfx::ImagePtr imageToCrop, gfx::Size cropSize,
                      std::weak_ptr<CropImageControllerDelegate> delegate);
  std::string className() const override { return "CropImageController"; }

  const gfx::ImagePtr& imageToCrop() const { return imageToCrop_; }
  gfx::Size cropSize() const { return cropSize_; }
  std::shared_ptr<CropImageControllerDelegate> delegate() const { return delegate_.lock(); }

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  // The overlay, once the screen has appeared.
  const std::shared_ptr<CropView>& cropView() const { return cropView_; }
  // Whether a cut is running ("完成" is disabled meanwhile).
  bool isCropping() const { return cropping_; }

  // _contentSizeForImage:: the photo as wide as the box when it is wider, then at least as tall
  // as the box, rounded up to whole points.
  static gfx::Size contentSizeForImage(gfx::Size image, gfx::Size cropSize);
  // The largest zoom: the photo's larger side over the box's larger side, 10 when that is
  // below 2.
  static double maximumZoomScaleForImage(gfx::Size image, gfx::Size cropSize);
  // _cropRect: what lies under the box, in the photo's own units. An offset past the photo's
  // top or left edge cuts from that edge.
  gfx::Rect cropRect() const;

  // Title and bar items.
  void viewDidLoad() override;
  // The navigation bar; the status bar hidden when this is the only screen of its stack; the
  // photo, the overlay, the zoom limits and the insets that put the box over the photo.
  void viewWillAppear(bool animated) override;
  // The insets follow the view's size.
  void viewDidLayoutSubviews() override;

  // "完成": cuts once; further taps do nothing until the cut has been reported.
  void doneButtonPressed();
  // Back ("取消" as root): dismisses the navigation controller when this is its only screen,
  // else pops; then tells the delegate.
  void backItemPressed();

  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;

 private:
  void configView();
  void configScrollViewZoom();
  void configScrollViewInsets();
  void setDoneEnabled(bool enabled);
  bool isRootOfNavigation() const;

  gfx::ImagePtr imageToCrop_;
  gfx::Size cropSize_;
  std::weak_ptr<CropImageControllerDelegate> delegate_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<CropView> cropView_;
  ui::BarButtonItemPtr doneItem_;
  std::shared_ptr<ui::Button> doneButton_;
  gfx::Size insetsForSize_;
  bool cropping_ = false;
};

}  // namespace kv
