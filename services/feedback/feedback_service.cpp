/*
 * Stores the shared FeedbackService in its ServiceSlot, with StandInFeedbackService as the type
 * shared() falls back on when none is installed.
 */
#include "services/feedback/feedback_service.h"

#include "services/feedback/stand_in_feedback_service.h"
#include "services/service_slot.h"

namespace svc {

std::shared_ptr<FeedbackService> FeedbackService::shared() {
  return ServiceSlot<FeedbackService>::get<StandInFeedbackService>();
}

void FeedbackService::setShared(std::shared_ptr<FeedbackService> service) {
  ServiceSlot<FeedbackService>::set(std::move(service));
}

}  // namespace svc
