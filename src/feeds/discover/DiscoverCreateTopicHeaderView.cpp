/*
 * Builds the create-topic header: one rounded, shadowed white button inset by the cell margin,
 * whose tap passes the login check before it records the analytics event and shows the
 * create-topic card. The button is the view's only subview, and its action reaches the view
 * through anchor_ rather than a bare this.
 */
#include "feeds/discover/DiscoverCreateTopicHeaderView.h"

#include "Managers/AccountManager.h"
#include "feeds/cells/TimelineCellParts.h"
#include "feeds/discover/CreateTopicPopView.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

DiscoverCreateTopicHeaderView::DiscoverCreateTopicHeaderView(const gfx::Rect& frame)
    : ui::CollectionReusableView(frame) {
  constexpr double kMargin = style::kCellMargin;
  // The button is inset by the margin on the left, the right and the top only, so its bottom
  // reaches the frame's foot: a 45-high header gives a button 45 - margin high.
  button_ = std::make_shared<ui::Button>(
      gfx::Rect{kMargin, kMargin, frame.width() - 2 * kMargin, frame.height() - kMargin});
  button_->setBackgroundColor(gfx::Color::whiteColor());
  button_->layer().setCornerRadius(5);
  timeline::applyCardShadow(*button_);
  // Set after applyCardShadow, so this offset replaces the one the shared card shadow gave.
  button_->layer().setShadowOffset({0, 1});
  button_->titleLabel()->setFont(gfx::Font::systemFont(style::kDetailTextSize));
  button_->setTitleColor(kTitleColor, ui::ControlStates::Normal);
  button_->setImage(gfx::Image::named(kIconImage), ui::ControlStates::Normal);
  button_->setTitle(std::string(kTitle), ui::ControlStates::Normal);
  // Moves the title 5 points right so it does not touch the icon.
  button_->setTitleEdgeInsets({0, 5, 0, 0});
  button_->addAction(this, ui::ControlEvent::TouchUpInside,
                     fnd::weakBind(anchor_, this, &DiscoverCreateTopicHeaderView::createTopicHeaderPressed));
  addSubview(button_);
}

void DiscoverCreateTopicHeaderView::createTopicHeaderPressed() {
  // Returns before the event when the check fails, so only signed-in taps are counted.
  if (!AccountManager::checkForLoginWithSheet()) return;
  svc::AnalyticsReporter::shared()->event(kEvent);
  CreateTopicPopView::create()->show();
}

}  // namespace kv
