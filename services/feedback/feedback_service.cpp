#include "services/feedback/feedback_service.h"

#include "platform/foundation/singleton.h"
#include "services/feedback/stand_in_feedback_service.h"

namespace svc {
namespace {

// The service of the current environment; dropped with it.
struct InstalledService {
  std::shared_ptr<FeedbackService> service;
};

}  // namespace

std::shared_ptr<FeedbackService> FeedbackService::shared() {
  auto slot = fnd::Singleton<InstalledService>::get();
  if (!slot->service) slot->service = std::make_shared<StandInFeedbackService>();
  return slot->service;
}

void FeedbackService::setShared(std::shared_ptr<FeedbackService> service) {
  fnd::Singleton<InstalledService>::get()->service = std::move(service);
}

}  // namespace svc
