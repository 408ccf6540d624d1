/*
 * Builds the push-help row and keeps its visibility in step with whether the system lets the app
 * alert. make sets its frame, title and tap action, hooks refresh to the return to the foreground
 * and to the registration answer, and refreshes once so the row starts in the right state.
 */
#include "messages/PushHelpRow.h"

#include "Managers/APNSPushManager.h"
#include "Managers/GlobalManager/AppConstants.h"
#include "platform/ui/application.h"
#include "platform/ui/tap_gesture_recognizer.h"

namespace kv {

std::shared_ptr<PushHelpRow> PushHelpRow::make(double top, double width, std::function<void()> opened) {
  auto row = std::make_shared<PushHelpRow>();
  row->setFrame({0, top, width, kHeight});
  row->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  row->setBackgroundColor(gfx::Color::whiteColor());
  row->setTitle(kTitle);
  row->opened_ = std::move(opened);
  row->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
    // The row is found through the recognizer's view instead of being captured, so the recognizer
    // holds no reference to it; only a recognized tap runs opened_.
    auto self = std::dynamic_pointer_cast<PushHelpRow>(tap.view());
    if (self && tap.state() == ui::GestureRecognizer::State::Recognized && self->opened_) self->opened_();
  }));
  // The tokens go with the row, so the observers never outlive it.
  auto center = fnd::NotificationCenter::defaultCenter();
  PushHelpRow* raw = row.get();
  row->foreground_ = center->addObserver(ui::kApplicationWillEnterForegroundNotification,
                                         [raw](const fnd::Notification&) { raw->refresh(); });
  row->registered_ = center->addObserver(NotificationRegisterForRemotePush, [raw](const fnd::Notification&) { raw->refresh(); });
  row->refresh();
  return row;
}

void PushHelpRow::refresh() {
  const bool hidden = APNSPushManager::sharedManager()->systemNotificationsEnabled();
  // Unchanged visibility returns early, so no layout pass is asked for.
  if (hidden == isHidden()) return;
  setHidden(hidden);
  // The screen makes room for the row, or gives its room back.
  if (auto host = superview()) host->setNeedsLayout();
}

}  // namespace kv
