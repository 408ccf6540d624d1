/*
 * Checks the notification centre and the observable property built on its tokens. Posts reach
 * observers registered for that name or for the empty name, which hears every name, in the order
 * they were added, and each receives the typed object and the user info. An ObserverToken ends its
 * registration when it is destroyed, removed or assigned over. Removals made during a delivery
 * take effect at once, while additions wait for the next post. Owner-keyed registrations hold the
 * owner weakly and are dropped once it dies.
 */
#include "platform/foundation/notification_center.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/environment.h"
#include "platform/foundation/observable_property.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Notification;
using fnd::NotificationCenter;
using fnd::ObserverToken;

// A plain object type to post with a notification and read back through objectAs.
struct Picture {
  int id = 0;
};

// The empty-name observer sits between the two "upload" observers, so it runs in that slot. The
// "logout" observer never hears either post.
TEST(NotificationCenter, DeliversByNameInRegistrationOrderWithObjectAndInfo) {
  NotificationCenter center;
  std::vector<std::string> calls;
  auto a = center.addObserver("upload", [&](const Notification& n) {
    auto picture = n.objectAs<Picture>();
    ASSERT_TRUE(picture);
    calls.push_back("a" + std::to_string(picture->id) + n.userInfo.value("following", std::string()));
  });
  // An empty name subscribes to every posted name, so this observer records both "upload" and
  // "login".
  auto all = center.addObserver("", [&](const Notification& n) { calls.push_back("*" + n.name); });
  auto b = center.addObserver("upload", [&](const Notification& n) {
    // objectAs only yields the object when asked for the type it was posted as; here the object is
    // a Picture.
    EXPECT_FALSE(n.objectAs<std::string>());  // another type reads as null
    calls.push_back("b");
  });
  auto other = center.addObserver("logout", [&](const Notification&) { calls.push_back("x"); });

  // The object is shared with every observer, and the user info is looked up by key with a default
  // when absent.
  center.post("upload", std::make_shared<Picture>(Picture{7}), {{"following", "+1"}});
  center.post("login");
  EXPECT_EQ(calls, (std::vector<std::string>{"a7+1", "*upload", "b", "*login"}));

  // A notification built with no object reads as null for any requested type.
  Notification bare{"n", {}, {}};
  EXPECT_FALSE(bare.objectAs<Picture>());
}

// The scoped token's destruction stops its observer, so only the first post counts.
TEST(NotificationCenter, TokensUnregisterOnDestroyRemoveAndMoveAssign) {
  NotificationCenter center;
  int first = 0, second = 0;
  {
    auto scoped = center.addObserver("n", [&](const Notification&) { ++first; });
    center.post("n");
  }
  center.post("n");
  EXPECT_EQ(first, 1);

  auto token = center.addObserver("n", [&](const Notification&) { ++first; });
  ObserverToken moved = std::move(token);
  // After the move, only `moved` owns the registration, so the post still reaches it and first
  // becomes 2.
  token.remove();  // the moved-from token no longer owns the registration
  center.post("n");
  EXPECT_EQ(first, 2);

  // Assigning a new registration over `moved` ends its previous one, so first stays at 2.
  moved = center.addObserver("n", [&](const Notification&) { ++second; });  // drops the old one
  center.post("n");
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  moved.remove();
  // A second remove on an already-removed token does nothing.
  moved.remove();
  center.post("n");
  EXPECT_EQ(second, 1);

  // A token may outlive its centre.
  auto center2 = std::make_unique<NotificationCenter>();
  auto late = center2->addObserver("n", [](const Notification&) {});
  center2.reset();
  // Removing after the centre is destroyed must do nothing; the test passes as long as this call
  // returns.
  late.remove();
}

// First post: a removes b before b's turn, so b is skipped. The observer a adds is not part of
// this delivery. self removes itself and posts "nested" synchronously from inside its own call.
// Second post: a runs, then the observer added during the first post; a adds nothing more, because
// addedOnce is already set.
TEST(NotificationCenter, ChangesDuringDeliveryFollowTheSnapshotRules) {
  NotificationCenter center;
  std::vector<std::string> calls;
  ObserverToken b, added;
  bool addedOnce = false;
  auto a = center.addObserver("n", [&](const Notification&) {
    calls.push_back("a");
    b.remove();  // b comes later in this delivery and must not run
    if (!std::exchange(addedOnce, true))
      added = center.addObserver("n", [&](const Notification&) { calls.push_back("added"); });
  });
  b = center.addObserver("n", [&](const Notification&) { calls.push_back("b"); });
  ObserverToken self;
  self = center.addObserver("n", [&](const Notification&) {
    calls.push_back("self");
    self.remove();          // unregister from inside its own call
    // The nested delivery finishes before the outer one continues, which is why "nested" follows
    // "self" in the log.
    center.post("nested");  // and post while a delivery is running
  });
  auto nested = center.addObserver("nested", [&](const Notification&) { calls.push_back("nested"); });

  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "self", "nested"}));
  calls.clear();
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "added"}));
}

// Unregisters by its own raw address when destroyed, removing every registration it owns.
struct Screen {
  explicit Screen(NotificationCenter& c) : center(c) {}
  ~Screen() { center.removeObserver(this); }
  NotificationCenter& center;
  int reloads = 0;
};

// Registrations keyed by a shared_ptr owner pass the owner to the callback and are removed
// together through removeObserver.
TEST(NotificationCenter, OwnerKeyedObserversAreHeldWeaklyAndRemovedByOwner) {
  NotificationCenter center;
  auto screen = std::make_shared<Screen>(center);
  auto other = std::make_shared<Screen>(center);
  center.addObserver<Screen>(screen, "reload", [](Screen& s, const Notification&) { ++s.reloads; });
  // screen registers for "reload" and for every name, so one "reload" post adds 2 to its count.
  center.addObserver<Screen>(screen, "", [](Screen& s, const Notification&) { ++s.reloads; });
  center.addObserver<Screen>(other, "reload", [](Screen& s, const Notification&) { ++s.reloads; });
  // A count of 1 shows the centre keeps only a weak reference to the owner.
  EXPECT_EQ(screen.use_count(), 1);  // the centre does not keep the owner alive

  center.post("reload");
  EXPECT_EQ(screen->reloads, 2);
  EXPECT_EQ(other->reloads, 1);

  // Removes both of screen's registrations at once, while other's registration stays.
  center.removeObserver(screen);
  center.post("reload");
  EXPECT_EQ(screen->reloads, 2);
  EXPECT_EQ(other->reloads, 2);

  // The destructor's removeObserver(this) drops the registration with the owner.
  std::weak_ptr<Screen> gone = other;
  // Destroying the last shared_ptr runs ~Screen, which unregisters. The following post must not
  // reach a dead owner.
  other.reset();
  center.post("reload");
  EXPECT_TRUE(gone.expired());
}

// A registration whose owner died without unregistering is skipped and dropped on the next post. A
// null owner is never called.
TEST(NotificationCenter, DeadOwnersAreNeverCalledAndArePruned) {
  NotificationCenter center;
  // The closure holds a copy of this pointer, so its use count shows whether the registration
  // still exists.
  auto sentinel = std::make_shared<int>(0);  // lives in the registration's closure
  int calls = 0;
  {
    auto owner = std::make_shared<Picture>();
    center.addObserver<Picture>(owner, "n", [sentinel, &calls](Picture&, const Notification&) { ++calls; });
    EXPECT_EQ(sentinel.use_count(), 2);
  }  // dies without unregistering
  center.post("n");
  EXPECT_EQ(calls, 0);
  // The count drops back to 1 once the post discards the dead registration and its closure.
  EXPECT_EQ(sentinel.use_count(), 1);  // registration pruned

  center.addObserver<Picture>(nullptr, "n", [&](Picture&, const Notification&) { ++calls; });
  center.post("n");
  EXPECT_EQ(calls, 0);
}

// Four threads each add, post and remove 500 times while the steady observer stays registered.
// Every post must reach it exactly once, so it counts 2000.
TEST(NotificationCenter, ConcurrentPostsAndRegistrationsDeliverEveryPost) {
  NotificationCenter center;
  std::atomic<int> steady{0};
  auto keep = center.addObserver("tick", [&](const Notification&) { ++steady; });

  constexpr int kThreads = 4, kPosts = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPosts; ++i) {
        auto churn = center.addObserver("tick", [](const Notification&) {});
        center.post("tick");
        churn.remove();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(steady.load(), kThreads * kPosts);
}

// Gives each test a fresh environment, which the default centre is tied to.
class DefaultCenterTest : public kvtest::TestEnvironment {};

TEST_F(DefaultCenterTest, OneCentrePerEnvironment) {
  auto center = NotificationCenter::defaultCenter();
  EXPECT_EQ(center, NotificationCenter::defaultCenter());
  int calls = 0;
  auto token = center->addObserver("n", [&](const Notification&) { ++calls; });

  // Setting up a new environment replaces the default centre. The old centre's observer must not
  // hear posts to the new one.
  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  auto fresh = NotificationCenter::defaultCenter();
  EXPECT_NE(fresh, center);
  fresh->post("n");
  EXPECT_EQ(calls, 0);
}

// The callback receives the new value first and the old value second.
TEST(ObservableProperty, EverySetNotifiesWithNewAndOldValues) {
  fnd::ObservableProperty<std::string> model("none");
  std::vector<std::string> seen;
  auto token = model.observe(
      [&](const std::string& now, const std::string& before) { seen.push_back(before + "->" + now); });
  model.set("a");
  // set notifies on every call, even when the value does not change.
  model.set("a");  // unchanged values still notify
  EXPECT_EQ(model.get(), "a");
  EXPECT_EQ(seen, (std::vector<std::string>{"none->a", "a->a"}));

  token.remove();
  model.set("b");
  EXPECT_EQ(seen.size(), 2u);
}

// With the initial option, the callback runs once at once with the current value as both now and
// before; the bool starts false, giving "first 00". On set(true), first logs "10", then remover
// removes second before its turn, so second never runs.
TEST(ObservableProperty, InitialOptionCallsAtOnceAndRemovalDuringDeliveryHolds) {
  fnd::ObservableProperty<bool> dragging;
  std::vector<std::string> calls;
  auto first = dragging.observe(
      [&](const bool& now, const bool& before) {
        calls.push_back(std::string("first ") + (now ? "1" : "0") + (before ? "1" : "0"));
      },
      fnd::ObserveOption::initial);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 00"}));

  fnd::ObserverToken second;
  auto remover = dragging.observe([&](const bool&, const bool&) {
    calls.push_back("remover");
    second.remove();
  });
  second = dragging.observe([&](const bool&, const bool&) { calls.push_back("second"); });
  dragging.set(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 00", "first 10", "remover"}));
}

}  // namespace
