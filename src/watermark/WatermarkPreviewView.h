#pragma once
// The card the watermark library shows for a tapped pack: its preview photos paged sideways
// with one dot each, its title, designer and description and, while the pack is not installed,
// a buy button ("所需积分：<price>", or "离线" for a pack already obtained) that closes the card and
// then runs the library's block, which obtains or downloads the pack as its row's status button
// does. Built once, at creation, for the pack as it is then. Main thread only.
#include <functional>
#include <memory>

#include "base/PopView.h"
#include "base/Style.h"
#include "models/WatermarkLibraryModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

class WatermarkPreviewView : public PopView, public ui::ScrollViewDelegate {
 public:
  static constexpr gfx::Color kPhotoBackground = style::kPhotoLoading;
  static constexpr gfx::Color kBuyColor = style::kGreen;
  static constexpr double kButtonHeight = 35;
  static constexpr char kOfflineTitle[] = "离线";
  static constexpr char kButtonImage[] = "watermark_library_download_white";

  // The card for `pack`, laid out; the caller sets the buy block and shows it.
  static std::shared_ptr<WatermarkPreviewView> initWithWatermarkLibraryModel(
      std::shared_ptr<WatermarkLibraryModel> pack);
  WatermarkPreviewView();  // use initWithWatermarkLibraryModel
  std::string className() const override { return "WatermarkPreviewView"; }

  const std::shared_ptr<WatermarkLibraryModel>& libraryModel() const { return libraryModel_; }
  const std::shared_ptr<ui::ScrollView>& contentScrollView() const { return contentScrollView_; }
  const std::shared_ptr<ui::ScrollView>& photoScrollView() const { return photoScrollView_; }
  // Null when the pack has no preview photos.
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& creatorLabel() const { return creatorLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  // Null when the pack is installed.
  const std::shared_ptr<ui::Button>& buyButton() const { return buyButton_; }

  // Runs after the buy button has closed the card.
  const std::function<void()>& previewBuyWatermarkBlock() const { return previewBuyWatermarkBlock_; }
  void setPreviewBuyWatermarkBlock(std::function<void()> block) { previewBuyWatermarkBlock_ = std::move(block); }

  // Closes the card (its close button's action), then runs the buy block.
  void buyButtonPressed();

  // The dot follows the photo scrolled to (the offset over the width, truncated).
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void build();

  std::shared_ptr<WatermarkLibraryModel> libraryModel_;
  std::shared_ptr<ui::ScrollView> contentScrollView_;
  std::shared_ptr<ui::ScrollView> photoScrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> creatorLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::Button> buyButton_;
  std::function<void()> previewBuyWatermarkBlock_;
};

}  // namespace kv
