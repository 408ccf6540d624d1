/*
 * Builds a row made of a grey spinner with the loading text beside it, plus a separate prompt
 * label. startAnimating shows the row and spins the indicator; stopAnimating hides the row and
 * stops it. The code here does not position the row or the prompt label: both sit at the view's
 * origin, and the prompt label starts with a zero frame.
 */
#include "base/LoadingBackgroundView.h"

#include "base/Style.h"
#include "platform/graphics/font.h"

namespace kv {

LoadingBackgroundView::LoadingBackgroundView(const gfx::Rect& frame) : View(frame) {
  indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  indicator_->setHidesWhenStopped(true);
  // The spinner takes its natural size, and the rest of the row is measured from it.
  const gfx::Size spinner = indicator_->sizeThatFits({});
  indicator_->setFrame({0, 0, spinner.width, spinner.height});

  loadingView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, 0, 0});
  addSubview(loadingView_);
  loadingView_->addSubview(indicator_);

  loadingLabel_ = std::make_shared<ui::Label>();
  loadingLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  loadingLabel_->setTextColor(style::kLoadingText);
  loadingLabel_->setText(kLoadingText);
  loadingLabel_->sizeToFit();
  const gfx::Size text = loadingLabel_->frame().size;
  // The loading label sits 5 points right of the spinner, centred on it vertically. Example: a
  // spinner 20 high and text 17 high give y = 1.5.
  loadingLabel_->setFrame({spinner.width + 5, (spinner.height - text.height) / 2, text.width, text.height});
  loadingView_->addSubview(loadingLabel_);
  // The row spans from the spinner's left edge to the label's right edge and is as tall as the
  // spinner.
  loadingView_->setFrame({0, 0, loadingLabel_->frame().maxX(), spinner.height});

  textLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, 0, 0});
  textLabel_->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  textLabel_->setTextColor(style::kSecondaryText);
  addSubview(textLabel_);
}

void LoadingBackgroundView::startAnimating() {
  loadingView_->setHidden(false);
  indicator_->startAnimating();
}

void LoadingBackgroundView::stopAnimating() {
  loadingView_->setHidden(true);
  indicator_->stopAnimating();
}

}  // namespace kv
