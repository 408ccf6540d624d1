#pragma once
// What the tag tests share: tag records and catalogues made from short descriptions, a
// loopback server that serves "tag_list", a visible key window on the screen a test chooses,
// and real taps on it.
#include <memory>
#include <string>
#include <vector>

#include "models/CoreModels.h"
#include "models/RecordModels.h"
#include "platform/ui/core/event.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tags/KVTagBoardView.h"
#include "tags/TagDataManager.h"
#include "tags/TagInputView.h"
#include "tests/app/account/account_test_env.h"

namespace kvtest {

// A tag record.
inline std::shared_ptr<kv::TagModel> makeTag(const std::string& id, const std::string& name, std::int64_t count = 0) {
  auto tag = std::make_shared<kv::TagModel>();
  tag->tid = id;
  tag->name = name;
  tag->count = count;
  return tag;
}

struct TagSpec {
  std::string id, name;
  std::int64_t count = 0;
};
struct GroupSpec {
  std::string name;
  std::vector<TagSpec> tags;
};

// The data of a "tag_list" answer: these picture-tag groups and one user-tag group.
inline fnd::Value catalogueData(const std::vector<GroupSpec>& pictureGroups) {
  auto groups = [](const std::vector<GroupSpec>& specs, int type) {
    fnd::Value out = fnd::Value::array();
    for (const auto& g : specs) {
      fnd::Value tags = fnd::Value::array();
      for (const auto& t : g.tags)
        tags.push_back({{"id", t.id}, {"tag_name", t.name}, {"tag_type", type}, {"count", t.count}});
      out.push_back({{"group_name", g.name}, {"tags", tags}});
    }
    return out;
  };
  return {{"picture_tags", groups(pictureGroups, 0)}, {"user_tags", groups({{"风格", {{"401", "极简"}}}}, 1)}};
}

// The buttons on the board's pages, page by page.
inline std::vector<std::shared_ptr<ui::Button>> boardButtons(const kv::KVTagBoardView& board) {
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (const auto& page : board.scrollView()->subviews())
    for (const auto& view : page->subviews())
      if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) buttons.push_back(button);
  return buttons;
}

// "name:count" of every record, in order.
inline std::vector<std::string> namesAndCounts(const kv::ModelList<kv::TagModel>& tags) {
  std::vector<std::string> out;
  for (const auto& t : tags) out.push_back(t->name.value_or("") + ":" + std::to_string(t->count));
  return out;
}

class TagsTestEnvironment : public NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    useSiteRoot(server.port());
    showWindow();
  }

  // A new key window on the main screen as it is now.
  void showWindow() {
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
  }
  // Switches the screen and puts up a window of its size.
  void useScreen(ui::ScreenModel model) {
    ui::Screen::main().select(model);
    showWindow();
  }

  void serveCatalogue(const fnd::Value& data) {
    server.on("/api/tag_list", RecordingServer::json({{"status", true}, {"data", data}}));
  }
  void refuseCatalogue() {
    server.on("/api/tag_list", RecordingServer::json({{"status", false}, {"message", "服务器维护中"}}));
  }
  std::shared_ptr<kv::TagDataManager> manager() { return kv::TagDataManager::sharedManager(); }
  // One load, run to its end; the catalogue held after it.
  std::shared_ptr<kv::TagDataModel> load() {
    manager()->updateTagData();
    loop.runUntilIdle();
    return manager()->tagDataModel();
  }
  // Makes `groups` the catalogue held.
  void loadCatalogue(const std::vector<GroupSpec>& groups) {
    serveCatalogue(catalogueData(groups));
    ASSERT_NE(load(), nullptr);
  }

  // A finger down and up at `p` (window coordinates).
  void tapAt(gfx::Point p) {
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, p, 0).ok());
    loop.runFor(0.05);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, p, 0).ok());
    loop.runFor(0.05);
  }
  void tapView(const ui::View& view) { tapAt(view.convertPoint(view.bounds().center(), nullptr)); }
  // Taps the button titled `name` on the overlay's board (the group shown).
  void choose(const kv::TagInputView& overlay, const std::string& name) {
    for (const auto& button : boardButtons(*overlay.tagBoardView()))
      if (button->currentTitle() == name) return tapView(*button);
    ADD_FAILURE() << "no board button " << name;
  }

  RecordingServer server;
  std::shared_ptr<ui::Window> window;
};

}  // namespace kvtest
