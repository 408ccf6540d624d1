#pragma once
// The camera's two-button switch between the watermark picker ("水印") and the filter menu
// ("滤镜"): one button per title, side by side, the selected one on a red ground. A segment's
// button has the tag 1000 + its index, which is how the receiver of its action learns the
// index; selecting from code sends nothing. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "base/Style.h"
#include "platform/ui/controls/button.h"

namespace kv {

class CameraSegmentedControl : public ui::View {
 public:
  static constexpr int kTagBase = 1000;
  static constexpr double kCornerRadius = 3;
  static constexpr double kFontSize = style::kTitleTextSize;
  static constexpr gfx::Color kSelectedColor = style::kAccent;
  static constexpr gfx::Color kTitleColor = style::kBorder;

  CameraSegmentedControl(const gfx::Rect& frame, std::vector<std::string> titles);
  std::string className() const override { return "CameraSegmentedControl"; }

  // Replacing the titles after construction rebuilds nothing.
  const std::vector<std::string>& titles() const { return titles_; }
  void setTitles(std::vector<std::string> titles) { titles_ = std::move(titles); }

  // The index last given to setSelectedSegmentIndex (0 until then, though nothing is selected).
  long selectedSegmentIndex() const { return selectedSegmentIndex_; }
  // Stores `index` and selects its button alone.
  void setSelectedSegmentIndex(long index);

  // Every segment button sends `action` on touch-up-inside, with itself as sender.
  void addTarget(const void* owner, ui::ControlAction action);
  // The button of the stored index sends its touch-up-inside actions, as after a tap on it
  // (`events` is not consulted).
  void sendActionsForControlEvents(ui::ControlEvents events);

  // The segment buttons, in title order.
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

 private:
  void commonInit();

  std::vector<std::string> titles_;
  long selectedSegmentIndex_ = 0;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
};

}  // namespace kv
