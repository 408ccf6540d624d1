#pragma once
// The card at the end of the intro when the quiz was played and WeChat is installed: the
// quiz's score page from the bundle ("index.html#/score/<score>") and one button, "分享到朋友圈",
// that hands the share to the intro (its finish block) and takes the card away at once. Main
// thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/PopView.h"
#include "platform/foundation/url.h"
#include "platform/web/web_view.h"

namespace kv {

class GameSharePopView : public PopView, public ui::WebViewDelegate {
 public:
  static constexpr const char kShareTitle[] = "分享到朋友圈";
  static constexpr const char kShareIdentifier[] = "gameShare.share";
  // How long the score page may take to come.
  static constexpr double kLoadTimeout = 3.0;

  // A card whose web view loads the score page of `score` (cached data when there is any);
  // the caller shows it and then sets the finish block.
  static std::shared_ptr<GameSharePopView> initWithScore(const std::string& score);
  GameSharePopView();  // use initWithScore
  ~GameSharePopView() override;
  std::string className() const override { return "GameSharePopView"; }

  // The address of the bundled quiz page showing `score` (escaped as a URL needs it); none
  // when the bundle has no quiz page.
  static std::optional<fnd::URL> scorePageURL(const std::string& score);

  void setShareGameFinishBlock(std::function<void()> block) { shareGameFinishBlock_ = std::move(block); }
  // Runs the finish block when set, then takes the card's views and the card away, unanimated.
  void shareButtonPressed();

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }

 private:
  void build(const std::string& score);

  std::function<void()> shareGameFinishBlock_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::Button> shareButton_;
};

}  // namespace kv
