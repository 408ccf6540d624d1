#pragma once
// The background of a list while it loads or has nothing to show: a grey spinner with the text
// "正在载入..." beside it (inside `loadingView`, which callers centre where they want it), and a
// separate label for the empty-list text. Main thread only.
#include <memory>

#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace kv {

inline constexpr const char kLoadingText[] = "正在载入...";

class LoadingBackgroundView : public ui::View {
 public:
  // Builds the spinner (grey, hidden while stopped) and its text side by side in `loadingView`,
  // and an empty `textLabel` of zero size on the view itself.
  explicit LoadingBackgroundView(const gfx::Rect& frame = {});

  std::string className() const override { return "LoadingBackgroundView"; }

  // Shows the loading view and starts the spinner.
  void startAnimating();
  // Hides the loading view and stops the spinner.
  void stopAnimating();

  // The empty-list text: no text and zero size until one is given.
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  // The spinner and its text; move its centre to place them.
  const std::shared_ptr<ui::View>& loadingView() const { return loadingView_; }
  // The loading text beside the spinner.
  const std::shared_ptr<ui::Label>& loadingLabel() const { return loadingLabel_; }
  // Made in the constructor with the grey style.
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const { return indicator_; }
  ui::ActivityIndicatorStyle activityIndicatorViewStyle() const { return indicator_->style(); }
  void setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle style) { indicator_->setStyle(style); }

 private:
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::View> loadingView_;
  std::shared_ptr<ui::Label> loadingLabel_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};

}  // namespace kv
