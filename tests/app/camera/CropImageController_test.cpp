// The crop screen: content size and zoom limits, the cut at zoom 1 and zoomed (and from the edge
// when the photo is pulled past it), its bar items pushed and presented, "取消", the overlay's
// clear box and line, and "完成" acting once.
#include <gtest/gtest.h>

#include "camera/CropImageController.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "tests/app/camera/camera_test_env.h"

namespace {

using kv::CropImageController;

struct Recorder : kv::CropImageControllerDelegate {
  std::vector<gfx::ImagePtr> crops;
  int cancels = 0;
  void cropViewController(CropImageController&, const gfx::ImagePtr& image) override { crops.push_back(image); }
  void cropViewControllerDidCancel(CropImageController&) override { ++cancels; }
};

class CropImageControllerTest : public kvtest::CameraTestEnvironment {
 protected:
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();

  // A photo of `size` pixels: orange, with a blue band over its top eighth.
  static gfx::ImagePtr photo(gfx::Size size) {
    auto bitmap = gfx::BitmapContext::create(size, 1, true);
    bitmap->context().setFillColor(gfx::Color::rgb(220, 130, 40));
    bitmap->context().fillRect({0, 0, size.width, size.height});
    bitmap->context().setFillColor(gfx::Color::rgb(20, 30, 200));
    bitmap->context().fillRect({0, 0, size.width, size.height / 8});
    return bitmap->image();
  }
  // The crop screen for `image` under a box as wide as the screen, pushed over a list screen or
  // presented as the root of its own navigation controller.
  std::shared_ptr<CropImageController> show(gfx::ImagePtr image, bool pushed,
                                            ui::ScreenModel model = ui::ScreenModel::Phone320x568) {
    ui::Screen::main().select(model);
    root = std::make_shared<ui::ViewController>();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    const double side = screenWidth();
    auto crop = std::make_shared<CropImageController>(std::move(image), gfx::Size{side, side}, delegate);
    if (pushed) {
      navigation = ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());
      root->presentViewController(navigation, false);
      navigation->pushViewController(crop, false);
    } else {
      navigation = ui::NavigationController::withRootViewController(crop);
      root->presentViewController(navigation, false);
    }
    loop.runFor(0.5);
    window->layoutIfNeeded();
    return crop;
  }
  // The box's top-left corner over the content point `at` (in zoomed content points).
  static void boxAt(CropImageController& crop, gfx::Point at) {
    const auto insets = crop.scrollView()->contentInset();
    crop.scrollView()->setContentOffset({at.x - insets.left, at.y - insets.top});
  }
  gfx::ImagePtr cut(CropImageController& crop) {
    crop.doneButtonPressed();
    loop.runUntilIdle();
    EXPECT_EQ(delegate->crops.size(), 1u);
    return delegate->crops.empty() ? nullptr : delegate->crops.back();
  }
};

TEST_F(CropImageControllerTest, ContentSizeAndZoomLimits) {
  struct Case {
    gfx::Size image, content;
    double maximumZoom;
  };
  const gfx::Size box{320, 320};
  for (const Case& c :
       {Case{{3000, 4000}, {320, 427}, 12.5}, Case{{200, 200}, {320, 320}, 10}, Case{{4000, 1000}, {1280, 320}, 12.5},
        Case{{500, 500}, {320, 320}, 10}, Case{{300, 900}, {300, 900}, 2.8125}}) {
    SCOPED_TRACE(c.image.width);
    EXPECT_EQ(CropImageController::contentSizeForImage(c.image, box), c.content);
    EXPECT_EQ(CropImageController::maximumZoomScaleForImage(c.image, box), c.maximumZoom);
  }
}

TEST_F(CropImageControllerTest, WhatIsCutIsWhatLiesUnderTheBox) {
  auto crop = show(photo({3000, 4000}), true);
  EXPECT_EQ(crop->contentView()->frame().size, gfx::Size(320, 427));
  EXPECT_EQ(crop->scrollView()->maximumZoomScale(), 12.5);
  // The insets put the box's corner at (offset + inset): the photo's edges reach the box's.
  const gfx::Rect box = crop->cropView()->centerRect();
  const auto insets = crop->scrollView()->contentInset();
  const gfx::Rect scrollFrame = crop->scrollView()->frame();
  EXPECT_EQ(insets.left, box.minX() - 1 - scrollFrame.minX());
  EXPECT_EQ(insets.top, box.minY() - 1 - scrollFrame.minY());

  // Zoom 1, the box over the top: 3000 x 3000 from the top (k = 9.375).
  boxAt(*crop, {0, 0});
  EXPECT_EQ(crop->cropRect(), gfx::Rect(0, 0, 3000, 3000));
  auto top = cut(*crop);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->pixelWidth(), 3000);
  EXPECT_EQ(top->pixelHeight(), 3000);
  EXPECT_EQ(top->scale(), 1);
  EXPECT_GT(top->pixel(1500, 100).b, 150) << "the blue band at the top";
  EXPECT_GT(top->pixel(1500, 2900).r, 150);

  // Zoomed twice, the box 128 and 256 points into the zoomed content.
  delegate->crops.clear();
  crop->scrollView()->setZoomScale(2);
  boxAt(*crop, {128, 256});
  const gfx::Rect rect = crop->cropRect();
  EXPECT_DOUBLE_EQ(rect.minX(), 600);
  EXPECT_DOUBLE_EQ(rect.minY(), 1200);
  EXPECT_DOUBLE_EQ(rect.width(), 1500);
  auto zoomed = cut(*crop);
  ASSERT_TRUE(zoomed);
  EXPECT_EQ(zoomed->pixelWidth(), 1500);
  EXPECT_EQ(zoomed->pixelHeight(), 1500);
  EXPECT_GT(zoomed->pixel(750, 750).r, 150) << "below the band";

  // Pulled 30 points past the top and left edges (a tap mid-bounce): cut from the edges.
  delegate->crops.clear();
  crop->scrollView()->setZoomScale(1);
  boxAt(*crop, {-30, -30});
  EXPECT_EQ(crop->cropRect().origin, gfx::Point(0, 0));

  // A photo smaller than the box: the cut stops at the photo.
  delegate->crops.clear();
  auto small = show(photo({200, 200}), true);
  boxAt(*small, {0, 0});
  auto whole = cut(*small);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->pixelWidth(), 200);
}

TEST_F(CropImageControllerTest, BarItemsPushedAndPresentedAndCancel) {
  auto pushed = show(photo({800, 800}), true);
  EXPECT_EQ(pushed->title(), "裁剪照片");
  EXPECT_FALSE(pushed->navigationItem()->leftBarButtonItem()) << "the ordinary back button";
  ASSERT_TRUE(pushed->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(pushed->navigationItem()->rightBarButtonItem()->title(), "完成");
  navigation->popViewController(false);
  loop.runFor(0.5);
  EXPECT_EQ(delegate->cancels, 0) << "back tells nobody";

  auto presented = show(photo({800, 800}), false);
  EXPECT_TRUE(window->isStatusBarHidden());
  std::vector<std::string> titles;
  for (const auto& item :
       {presented->navigationItem()->leftBarButtonItem(), presented->navigationItem()->rightBarButtonItem()}) {
    ASSERT_TRUE(item);
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_TRUE(button);
    titles.push_back(button->titleForState(ui::ControlStates::Normal).value_or(""));
    EXPECT_EQ(button->titleColorForState(ui::ControlStates::Normal), gfx::Color::whiteColor());
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 16);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"取消", "完成"}));
  auto cancel = std::dynamic_pointer_cast<ui::Button>(presented->navigationItem()->leftBarButtonItem()->customView());
  cancel->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  EXPECT_EQ(root->presentedViewController(), nullptr) << "the whole stack closed";
  EXPECT_EQ(delegate->cancels, 1);
  EXPECT_TRUE(delegate->crops.empty());
}

TEST_F(CropImageControllerTest, TheOverlayDimsAroundAClearBoxOutlinedInWhite) {
  auto crop = show(photo({3000, 4000}), true);  // the photo reaches below the box
  const gfx::Rect box = crop->cropView()->centerRect();
  const gfx::Point centre = crop->cropView()->center();
  EXPECT_EQ(box, gfx::Rect(centre.x - 160 + 1, centre.y - 160 + 1, 319, 319));
  EXPECT_FALSE(crop->cropView()->isUserInteractionEnabled());
  auto shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  const auto& image = **shot;
  auto at = [&](double x, double y) { return image.pixel(int(x * 2), int(y * 2)); };
  const double mid = box.minY() + 100;
  // Inside: the photo as it is; outside: dimmed by half; the edge: a white line.
  EXPECT_GT(at(160, mid).r, 200);
  EXPECT_LT(at(160, box.maxY() + 20).r, 120);
  EXPECT_GT(at(160, box.maxY() + 20).r, 90);
  const auto line = at(box.minX(), mid);
  EXPECT_GT(line.g, 200) << "white, not orange";
  EXPECT_GT(line.b, 200);
}

TEST_F(CropImageControllerTest, DoneActsOnce) {
  auto crop = show(photo({800, 800}), false);
  auto done = std::dynamic_pointer_cast<ui::Button>(crop->navigationItem()->rightBarButtonItem()->customView());
  ASSERT_TRUE(done);
  done->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(done->isEnabled());
  EXPECT_FALSE(crop->activityIndicator()->isHidden());
  crop->doneButtonPressed();  // a second tap on its way
  loop.runUntilIdle();
  EXPECT_EQ(delegate->crops.size(), 1u);
  EXPECT_TRUE(crop->activityIndicator()->isHidden());
}

}  // namespace
