#pragma once
// Where the implementation of an outside-service interface is installed for the current
// environment: the stand-in until another one is installed; dropped with the environment (each
// test starts from a fresh stand-in). Main thread.
#include <memory>

#include "platform/foundation/singleton.h"

namespace svc {

template <class Interface>
class ServiceSlot {
 public:
  // The installed implementation, making a `StandIn` on first use.
  template <class StandIn>
  static std::shared_ptr<Interface> get() {
    auto slot = fnd::Singleton<Holder>::get();
    if (!slot->service) slot->service = std::make_shared<StandIn>();
    return slot->service;
  }
  // Installs `service` (null: the stand-in again on next use).
  static void set(std::shared_ptr<Interface> service) { fnd::Singleton<Holder>::get()->service = std::move(service); }

 private:
  struct Holder {
    std::shared_ptr<Interface> service;
  };
};

}  // namespace svc
