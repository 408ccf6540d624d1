// The picture cards and tiles as a person sees them, fed from the development server's sample
// community, screen by screen at 320 x 568, 375 x 667 and 414 x 736: the signed-in user's
// timeline as cards (with and without topic, comments and pin card, liked and not, own
// pictures), pictures found by a search as cards (owners not followed: follow buttons), and the
// timeline as a grid of tiles. The PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/window_renderer.h"
#include "tests/app/feeds/timeline_cards_env.h"
#include "tests/support/phone_sizes.h"

namespace {

namespace fs = std::filesystem;

class TimelineCardsSnapshotTest : public kvtest::TimelineCardsEnvironment {
 protected:
  // Snapshots from the top, a screenful at a time, at most `screens` of them.
  std::vector<fs::path> renderScreens(kvtest::PictureListHost& host, const std::string& prefix, int screens) {
    std::vector<fs::path> shots;
    auto& list = *host.collectionView;
    for (int i = 0; i < screens; ++i) {
      list.layoutIfNeeded();
      loop.runUntilIdle();  // the photos of the items now in view
      listWindow->layoutIfNeeded();
      const fs::path png = scratch("snapshots") / (prefix + "-" + std::to_string(i + 1) + ".png");
      auto shot = render::renderWindow(*listWindow);
      EXPECT_TRUE(shot.ok() && (*shot)->writePNG(png).ok());
      if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
        fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
      shots.push_back(png);
      const double end = list.contentSize().height - list.bounds().height();
      if (list.contentOffset().y >= end - 1) break;
      list.setContentOffset({0, std::min(end, list.contentOffset().y + list.bounds().height() - 40)}, false);
    }
    return shots;
  }

  static std::string sizeName() {
    const gfx::Size size = ui::Screen::main().bounds().size;
    return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
  }
};

TEST_F(TimelineCardsSnapshotTest, TheTimelineAsCards) {
  signIn();
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(sizeName());
    auto pictures = readPictures("timeline", fnd::Value::object());
    ASSERT_GE(pictures.size(), 10u);
    pictures.resize(10);
    auto host = showList("关注", false, pictures);
    const auto shots = renderScreens(*host, "cards-" + sizeName(), 16);
    EXPECT_GE(shots.size(), 8u);
  }
}

TEST_F(TimelineCardsSnapshotTest, FoundPicturesOfPeopleNotFollowedAsCards) {
  signIn();
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(sizeName());
    auto pictures = readPictures("search", {{"type", "pic"}, {"keyword", "杯"}});
    ASSERT_GE(pictures.size(), 3u);
    auto host = showList("搜索", false, pictures);
    renderScreens(*host, "found-" + sizeName(), 2);
  }
}

TEST_F(TimelineCardsSnapshotTest, TheTimelineAsTiles) {
  signIn();
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(sizeName());
    auto pictures = readPictures("timeline", fnd::Value::object());
    auto host = showList("关注", true, pictures);
    renderScreens(*host, "tiles-" + sizeName(), 2);
  }
}

}  // namespace
