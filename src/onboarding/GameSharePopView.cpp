/*
 * Builds the score card shown at the end of the intro. initWithScore owns the card through a
 * shared_ptr before build runs, because build hands out weak references to the card: one to the
 * web view as delegate and one to the button's action. build loads the bundled quiz page at its
 * score route into the upper part of the card and puts a share button below it. Pressing the
 * button runs the owner's finish block, then removes the card and its views.
 */
#include "onboarding/GameSharePopView.h"

#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "onboarding/GameWebView.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/web/web_request.h"

namespace kv {

std::shared_ptr<GameSharePopView> GameSharePopView::initWithScore(const std::string& score) {
  auto card = std::make_shared<GameSharePopView>();
  card->build(score);
  return card;
}

GameSharePopView::GameSharePopView() = default;

GameSharePopView::~GameSharePopView() {
  // The web view is a subview and may still exist after the card, so the card stops being its
  // delegate first.
  if (webView_) webView_->setDelegate({});
}

std::optional<fnd::URL> GameSharePopView::scorePageURL(const std::string& score) {
  auto page = GameWebPage::bundled();
  if (!page) return std::nullopt;
  // The index URL is already absolute, so the result is the index URL with the fragment added. For
  // example, a score of 98 gives ".../index.html#/score/98".
  auto url = fnd::URL::resolve(page->folderURL,
                               page->indexURL.absoluteString() + "#/score/" +
                                   fnd::percentEncode(score, fnd::URLCharacterSet::queryValueAllowed()));
  return url ? std::optional<fnd::URL>(*url) : std::nullopt;
}

// Built once owned, so the web view and the button can hold the card weakly.
void GameSharePopView::build(const std::string& score) {
  const auto& content = contentView();
  const double width = content->bounds().width(), height = content->bounds().height();

  // The bottom 65 points are kept free for the button. With a height of 400, the web view is 335
  // high, and the button (35 high, 15 from the bottom) starts at 350.
  webView_ = std::make_shared<ui::WebView>(gfx::Rect{0, 0, width, height - 65});
  webView_->setDelegate(
      std::weak_ptr<ui::WebViewDelegate>(std::static_pointer_cast<GameSharePopView>(shared_from_this())));
  webView_->scrollView()->setScrollEnabled(false);
  content->addSubview(webView_);
  // Without a bundled page the web view stays empty, but the button still works.
  if (auto url = scorePageURL(score))
    webView_->loadRequest(ui::WebRequest(*url, ui::URLRequestCachePolicy::ReturnCacheDataElseLoad, kLoadTimeout));

  shareButton_ = std::make_shared<ui::Button>(gfx::Rect{10, height - 15 - 35, width - 20, 35});
  shareButton_->setBackgroundColor(style::kGreen);
  addRoundedCorners(*shareButton_, 4);
  shareButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  shareButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  shareButton_->setImage(gfx::Image::named("game_share_wechat"), ui::ControlStates::Normal);
  shareButton_->setTitle(std::string(kShareTitle), ui::ControlStates::Normal);
  shareButton_->setTitleEdgeInsets({0, 5, 0, 0});
  shareButton_->setAccessibilityIdentifier(kShareIdentifier);
  shareButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                          fnd::weakBind(this, &GameSharePopView::shareButtonPressed));
  content->addSubview(shareButton_);
}

void GameSharePopView::shareButtonPressed() {
  // Removing the card from its superview can drop its last owner, so this keeps the card alive
  // until the method returns.
  auto keep = shared_from_this();
  // The block is copied before it runs, so the block may replace the finish block or release the
  // card without destroying the function while it runs.
  if (auto finish = shareGameFinishBlock_) finish();
  // This iterates over a copy, because each removeFromSuperview changes the list of subviews.
  auto subviews = this->subviews();
  for (const auto& view : subviews) view->removeFromSuperview();
  removeFromSuperview();
}

}  // namespace kv
