// The profile pages as a person sees them, fed from the development server's sample community
// at 320 x 568, 375 x 667 and 414 x 736: the signed-in user's own page (as cards, as tiles, the
// pinned goods, the cover pulled down, the description expanded) and another user's page opened
// by its link, followed. The PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Managers/GlobalManager.h"
#include "platform/automation/driver.h"
#include "platform/render/window_renderer.h"
#include "profile/ProfileViewController.h"
#include "tests/app/feeds/timeline_cards_env.h"
#include "tests/support/phone_sizes.h"

namespace {

namespace fs = std::filesystem;

class ProfileSnapshotTest : public kvtest::TimelineCardsEnvironment {
 protected:
  void snapshot(const std::string& name) {
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    loop.runUntilIdle();
    window->layoutIfNeeded();
    const fs::path png = scratch("snapshots") / (name + "-" + sizeName() + ".png");
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok() && (*shot)->writePNG(png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
  }
  static std::string sizeName() {
    const gfx::Size size = ui::Screen::main().bounds().size;
    return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
  }
  std::shared_ptr<ui::NavigationController> profileTab() {
    return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->viewControllers().at(4));
  }
  // Taps segment `index` of the header's switch.
  static void choose(kv::ProfileViewController& screen, int index) {
    auto control = screen.contentView()->headerView()->segmentedControl();
    control->setSelectedSegmentIndex(index);
    control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  }
  std::shared_ptr<kv::ProfileViewController> top() {
    return std::dynamic_pointer_cast<kv::ProfileViewController>(profileTab()->topViewController());
  }
};

TEST_F(ProfileSnapshotTest, OwnAndAnotherUsersProfiles) {
  const char* users[] = {"20008", "20005", "20002"};
  int round = 0;
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(sizeName());
    if (!kv::AccountManager::sharedManager()->isAlreadyLogged()) signIn();
    showTabs();
    delegate->tabBarController()->tapTab(4);
    snapshot("own-list");
    auto own = top();
    ASSERT_NE(own, nullptr);
    auto content = own->contentView();
    choose(*own, 1);
    snapshot("own-grid");
    choose(*own, 2);
    snapshot("own-pins");
    choose(*own, 0);
    content->collectionView()->setContentOffset({0, -120}, false);
    snapshot("own-pulled");
    content->collectionView()->setContentOffset({0, 600}, false);
    snapshot("own-scrolled");
    content->collectionView()->setContentOffset({0, 0}, false);
    // "[展开]" at the description's lower right.
    window->layoutIfNeeded();
    auto desc = content->headerView()->descLabel();
    const gfx::Rect onScreen = desc->convertRect(desc->bounds(), nullptr);
    ASSERT_TRUE(automation::Driver(window).tap({onScreen.maxX() - 20, onScreen.maxY() - 8}).ok());
    snapshot("own-expanded");

    // Another user's page: 一只橘子 (no cover, not followed), 苏苏 (six tags) and 阿澈 (two
    // pages of pictures), as their links open them; the first is followed, the others shown.
    kv::GlobalManager::sharedManager()->handleSchemeWithUrl(
        *fnd::URL::parse(std::string("kavelin://didudozed/") + users[round]));
    snapshot("other");
    auto other = top();
    ASSERT_NE(other, own);
    if (round == 0) {
      other->contentView()->headerView()->followButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      snapshot("other-followed");
      (void)profileTab()->popViewController(false);
      snapshot("own-after-follow");
    } else {
      choose(*other, round == 1 ? 2 : 1);
      snapshot("other-" + std::string(round == 1 ? "pins" : "grid"));
    }
    window.reset();
    ++round;
  }
}

}  // namespace
