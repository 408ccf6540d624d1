#pragma once
// The watermark library screen: all packs ("水印库"), or the packs the user has bought
// ("已购买水印", pushed from the all-packs list's header). Its right bar item explains points
// (ScoreIntroPopView); its list is a WatermarkLibraryView as large as the screen. Opened by push
// type 5, the settings and the template picker's "下载水印". Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "watermark/WatermarkLibraryView.h"

namespace kv {

class WatermarkLibraryViewController : public BaseViewController {
 public:
  static constexpr char kTitle[] = "水印库";
  static constexpr char kPurchasedTitle[] = "已购买水印";
  static constexpr char kPageName[] = "水印库View";
  static constexpr char kRightItemImage[] = "scorecharts_intro_nav_item";

  // The all-packs library; set libraryType before the view loads for the purchased one.
  WatermarkLibraryViewController() = default;
  std::string className() const override { return "WatermarkLibraryViewController"; }

  // 0 all packs, 1 the purchased ones.
  long libraryType() const { return libraryType_; }
  void setLibraryType(long type) { libraryType_ = type; }
  // The list; null until the view has loaded.
  const std::shared_ptr<WatermarkLibraryView>& libraryView() const { return libraryView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The right bar item: shows the points explanation card.
  void rightItemPressed();

 private:
  long libraryType_ = WatermarkLibraryTypeAll;
  std::shared_ptr<WatermarkLibraryView> libraryView_;
};

}  // namespace kv
