/*
 * Implements the name-keyed broadcasts over one shared registration list. Post filters a snapshot
 * by name and calls each entry that is still live, with no lock held. Token registrations have no
 * owner address and leave only through their token. Owned ones leave through removeObserver, or
 * are pruned on a later post or registration once their weak owner has expired.
 */
#include "platform/foundation/notification_center.h"

#include "platform/foundation/singleton.h"

namespace fnd {

NotificationCenter::NotificationCenter() : list_(std::make_shared<List>()) {}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() { return Singleton<NotificationCenter>::get(); }

void NotificationCenter::post(const std::string& name, std::any object, Value userInfo) {
  const Notification note{name, std::move(object), std::move(userInfo)};
  // An empty registration name matches every post. The snapshot is taken under the list's lock, so
  // an entry added during this delivery is not in it.
  auto targets = list_->snapshot(
      [&](const List::Entry& e) { return e.payload.name.empty() || e.payload.name == name; });
  bool sawDeadOwner = false;
  for (const auto& entry : targets) {
    if (!entry->live) continue;  // removed by an earlier observer of this post
    if (!entry->payload.deliver(note)) sawDeadOwner = true;
  }
  if (sawDeadOwner) {
    list_->removeIf([](const List::Entry& e) { return e.payload.ownerAddress && e.payload.owner.expired(); });
  }
}

ObserverToken NotificationCenter::addObserver(std::string name, Observer fn) {
  // An empty function registers nothing and yields an empty token, whose removal does nothing.
  if (!fn) return {};
  auto id = list_->add(Registration{std::move(name), nullptr, {}, [fn = std::move(fn)](const Notification& n) {
                                      fn(n);
                                      return true;
                                    }});
  return ObserverToken(list_, id);
}

void NotificationCenter::addOwned(const void* address, std::weak_ptr<const void> owner, std::string name,
                                  std::function<bool(const Notification&)> deliver) {
  // Registering is a good moment to forget owners that died without unregistering.
  list_->removeIf([](const List::Entry& e) { return e.payload.ownerAddress && e.payload.owner.expired(); });
  list_->add(Registration{std::move(name), address, std::move(owner), std::move(deliver)});
}

void NotificationCenter::removeObserver(const void* owner) {
  if (!owner) return;
  list_->removeIf([owner](const List::Entry& e) { return e.payload.ownerAddress == owner; });
}

}  // namespace fnd
