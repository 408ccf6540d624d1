#pragma once
// One touch event: the moment it happened and the touches on the screen at that moment.
// Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/core/touch.h"

namespace ui {

using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Event {
 public:
  Event(double timestamp, TouchSet allTouches) : timestamp_(timestamp), all_(std::move(allTouches)) {}

  // The run loop's clock time of the event.
  double timestamp() const { return timestamp_; }
  // Every touch on the screen in this event, including those that end with it.
  const TouchSet& allTouches() const { return all_; }
  // The touches of this event that came down on `view`.
  TouchSet touchesForView(const View* view) const;

 private:
  double timestamp_;
  TouchSet all_;
};

}  // namespace ui
