#pragma once
// The goods-kind chooser of the owner's pin step: over a blurred, darkened copy of the photo, a
// prompt and two round buttons, "购物" (shopping) above the middle and "餐饮" (dining) below it.
// A tap answers the kind once through ProductTypeSelectBlock and fades the chooser away. Built
// hidden; main thread only.
#include <functional>
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/Model.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"
#include "services/blur_view/blur_view.h"

namespace kv {

class ProductTypeView : public ui::View {
 public:
  using SelectBlock = std::function<void(long goodsKind)>;

  static constexpr gfx::Color kBackgroundColor = style::kDarkBackground;
  static constexpr double kButtonSide = 90;
  static constexpr double kFadeDuration = 0.3;
  static constexpr int kUsefulTag = 1001;
  static constexpr int kEdibleTag = 1002;

  // The chooser on `frame` over `image`, with `text` as its prompt (none or empty: no prompt);
  // hidden.
  ProductTypeView(const gfx::Rect& frame, gfx::ImagePtr image, Text text);
  std::string className() const override { return "ProductTypeView"; }

  // Receives the answer: 1 dining, 2 shopping. Unset, the buttons do nothing.
  const SelectBlock& productTypeSelectBlock() const { return selectBlock_; }
  void setProductTypeSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }

  const Text& text() const { return text_; }
  const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<svc::BlurView>& blurView() const { return blurView_; }
  // Null without a prompt.
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Button>& edibleButton() const { return edibleButton_; }
  const std::shared_ptr<ui::Button>& usefulButton() const { return usefulButton_; }

  // Shows the view. Animated: the view fades in over 0.3 s after 0.1 s, then the prompt and the
  // buttons over 0.3 s after 0.2 s more; not animated: the view at once, the prompt and the
  // buttons over 0.3 s after 0.7 s.
  void startShowWithAnimated(bool animated);
  // Hides the view, after a 0.3 s fade when `animated`; with `remove`, then takes its
  // subviews and itself out of their superviews.
  void hiddenWithAnimated(bool animated, bool remove);

  // A round kind button 90 points across: the icon centred 20 points from the top, the title in
  // system font 15, white, centred 5 points under it.
  static std::shared_ptr<ui::Button> categoryButtonWithTitle(const std::string& title, const std::string& imageName);
  // Tag 1002 answers 1, tag 1001 answers 2 (others nothing), then the chooser fades out and
  // goes. Nothing without a block.
  void categoryButtonPressed(ui::Control& sender);

 private:
  SelectBlock selectBlock_;
  Text text_;
  std::shared_ptr<ui::ImageView> backgroundView_;
  std::shared_ptr<svc::BlurView> blurView_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Button> edibleButton_;
  std::shared_ptr<ui::Button> usefulButton_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
