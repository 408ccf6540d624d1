// The field editor on a navigation stack over a tag catalogue served on loopback: what "完成"
// hands back for the name, the introduction and the tags, the board's taps against the
// five-tag limit and duplicates, deleting chips by their position, an empty catalogue, saving
// on its own, and the name and tag editors as a person sees them.
#include "profile/WriteInfoViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "platform/foundation/notification_center.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/alert_view.h"
#include "services/hud/progress_hud.h"
#include "tests/app/tags/tags_test_env.h"
#include "tests/support/dev_server.h"

namespace {

namespace fs = std::filesystem;
using kv::ModelList;
using kv::TagModel;
using kv::WriteInfoResult;
using kv::WriteInfoViewController;
using kvtest::makeTag;

// Records every result handed over.
struct RecordingDelegate : kv::WriteInfoViewControllerDelegate {
  // Keeps every result in order. Tests clear the list before opening the editor they check.
  void writeInfoViewController(WriteInfoViewController&, const WriteInfoResult& info) override {
    results.push_back(info);
  }
  std::vector<WriteInfoResult> results;
};

// A tag without a name reads as an empty string, so the list keeps one entry per tag.
std::vector<std::string> names(const ModelList<TagModel>& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) out.push_back(tag->name.value_or(""));
  return out;
}

class WriteInfoTest : public kvtest::TagsTestEnvironment {
 protected:
  // Sets the account the editor compares against, and serves a catalogue with one user-tag group
  // holding the seven kBoard tags, each with count 3, and no picture tags.
  void SetUp() override {
    TagsTestEnvironment::SetUp();
    account = kv::UserModel::fromJSON(
                  {{"didudozed", "10086"}, {"username", "林小满"}, {"desc", "喜欢拍生活里的小物件"}})
                  .value();
    kv::AccountManager::sharedManager()->setUserModel(account);
    fnd::Value userTags = fnd::Value::array();
    for (const auto& [id, name] : kBoard)
      userTags.push_back({{"id", id}, {"tag_name", name}, {"tag_type", 1}, {"count", 3}});
    serveCatalogue(
        {{"picture_tags", fnd::Value::array()}, {"user_tags", {{{"group_name", "风格"}, {"tags", userTags}}}}});
  }

  // The editor of `index` for `user`, pushed over a plain screen, with the recording delegate.
  std::shared_ptr<WriteInfoViewController> open(int index, const std::shared_ptr<kv::UserModel>& user) {
    // Builds a new root and navigation stack on each call, so popped() compares against this
    // call's root and no earlier editor is left on the stack.
    root = std::make_shared<kv::BaseViewController>();
    navigation = ui::NavigationController::withRootViewController(root);
    window->setRootViewController(navigation);
    auto editor = std::make_shared<WriteInfoViewController>(index, user);
    editor->setDelegate(delegate);
    EXPECT_TRUE(navigation->pushViewController(editor, false));
    loop.runFor(0.5);
    window->layoutIfNeeded();
    return editor;
  }
  // A user with these tags (id, name), counted as the catalogue counts them.
  static std::shared_ptr<kv::UserModel> userWithTags(const std::vector<std::pair<std::string, std::string>>& tags) {
    fnd::Value list = fnd::Value::array();
    for (const auto& [id, name] : tags) list.push_back({{"id", id}, {"tag_name", name}, {"tag_type", 1}, {"count", 3}});
    return kv::UserModel::fromJSON({{"didudozed", "10086"}, {"username", "林小满"}, {"tags", list}}).value();
  }
  // Taps "完成" and runs 0.6 s so that a pop, when it happens, has finished before popped() is read.
  void done(WriteInfoViewController& editor) {
    editor.doneButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runFor(0.6);
  }
  bool popped() const { return navigation->topViewController() == root; }
  // Taps the first board button whose title matches. When none does, the test is marked failed but
  // goes on.
  void tapBoard(const WriteInfoViewController& editor, const std::string& name) {
    for (const auto& button : kvtest::boardButtons(*editor.tagBoardView()))
      if (button->currentTitle() == name) return tapView(*button);
    ADD_FAILURE() << "no board button " << name;
  }
  // Also checks that every chip sits in the container and that the container holds nothing but
  // chips.
  std::vector<std::string> chipTitles(const WriteInfoViewController& editor) {
    std::vector<std::string> out;
    for (const auto& chip : editor.chips()) {
      EXPECT_EQ(chip->superview(), editor.tagContainer().get());
      out.push_back(chip->titleLabel()->text());
    }
    EXPECT_EQ(editor.tagContainer()->subviews().size(), editor.chips().size());
    return out;
  }

  // Seven tags: five reach the limit, a sixth is left to trigger the alert, and one more stays
  // spare.
  const std::vector<std::pair<std::string, std::string>> kBoard = {{"401", "极简"}, {"402", "复古"}, {"403", "手作"},
                                                                   {"404", "收纳"}, {"405", "露营"}, {"406", "咖啡"},
                                                                   {"407", "绿植"}};
  std::shared_ptr<kv::UserModel> account;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<kv::BaseViewController> root;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(WriteInfoTest, NameAndIntroductionAreHandedOverWhenTheyDifferFromTheAccount) {
  struct Case {
    const char* name;
    int index;
    std::optional<std::string> shown;  // the user handed in (the form's pending value)
    std::string typed;
    std::optional<std::string> accountDesc;
    bool status;
  };
  // status is true only when the typed text differs from the account's value, not from the value
  // shown. An empty name counts as no change, while an emptied introduction counts as a change.
  const Case cases[] = {
      {"name unchanged", 0, "林小满", "林小满", "有简介", false},
      {"name cleared", 0, "林小满", "", "有简介", false},
      {"name changed, untrimmed", 0, "林小满", " 小满 ", "有简介", true},
      // The form showed an earlier, unsaved name; the account still has the old one.
      {"name changed back to the account's", 0, "新名字", "林小满", "有简介", false},
      {"introduction unchanged", 1, "有简介", "有简介", "有简介", false},
      {"introduction emptied", 1, "有简介", "", "有简介", true},
      {"introduction with a new line", 1, "有简介", "第一行\n", "有简介", true},
      {"empty introduction, account without one", 1, std::nullopt, "", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The account model set in SetUp is what the editor compares with, so each case sets its
    // introduction first.
    account->desc = c.accountDesc;
    auto user = kv::UserModel::fromJSON({{"didudozed", "10086"}}).value();
    (c.index == 0 ? user->username : user->desc) = c.shown;
    delegate->results.clear();
    auto editor = open(c.index, user);
    if (c.index == 0) {
      ASSERT_NE(editor->textfield(), nullptr);
      EXPECT_EQ(editor->textfield()->text(), c.shown.value_or(""));
      EXPECT_TRUE(editor->textfield()->isFirstResponder());
      editor->textfield()->setText(c.typed);
    } else {
      ASSERT_NE(editor->textView(), nullptr);
      EXPECT_EQ(editor->textView()->text(), c.shown.value_or(""));
      EXPECT_TRUE(editor->textView()->isFirstResponder());
      editor->textView()->setText(c.typed);
    }
    done(*editor);
    ASSERT_EQ(delegate->results.size(), 1u);
    const auto& result = delegate->results[0];
    EXPECT_EQ(result.status, c.status);
    // Only the edited field is handed over, and only when status is true. Tags never are from
    // these two editors.
    EXPECT_EQ(result.username, c.status && c.index == 0 ? std::optional(c.typed) : std::nullopt);
    EXPECT_EQ(result.desc, c.status && c.index == 1 ? std::optional(c.typed) : std::nullopt);
    EXPECT_FALSE(result.tags.has_value());
    EXPECT_TRUE(popped());
    // The introduction editor has no text field, so the short-circuit avoids reading a null one.
    EXPECT_FALSE(editor->textfield() && editor->textfield()->isFirstResponder());
  }
}

TEST_F(WriteInfoTest, TagsAreHandedOverUnlessTheListIsEmpty) {
  auto user = userWithTags({{"401", "极简"}, {"402", "复古"}});
  auto editor = open(2, user);
  EXPECT_EQ(editor->title(), "个性标签");
  EXPECT_EQ(chipTitles(*editor), (std::vector<std::string>{"极简", "复古"}));

  // Unchanged tags still go over, the user's own records.
  done(*editor);
  ASSERT_EQ(delegate->results.size(), 1u);
  EXPECT_TRUE(delegate->results[0].status);
  ASSERT_TRUE(delegate->results[0].tags.has_value());
  // Even unchanged tags are handed over, equal to the records of the user handed in.
  EXPECT_EQ(*delegate->results[0].tags, user->tags);
  EXPECT_TRUE(popped());

  // Every chip deleted: the window tells why and the editor stays.
  delegate->results.clear();
  editor = open(2, user);
  // Deleting index 1 before index 0 keeps at(0) pointing at a chip that still exists.
  tapView(*editor->chips().at(1)->deleteButton());
  tapView(*editor->chips().at(0)->deleteButton());
  EXPECT_TRUE(editor->tagsArray().empty());
  EXPECT_TRUE(chipTitles(*editor).empty());
  EXPECT_EQ(user->tags.size(), 2u);  // the user handed in keeps its tags
  done(*editor);
  // With no tags left, "完成" shows a HUD on the window carrying kEmptyTagsText, hands nothing over
  // and stays on screen. The HUD is gone after 2 s.
  auto overlay = svc::ProgressHUD::HUDForView(*window);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->labelText(), WriteInfoViewController::kEmptyTagsText);
  EXPECT_TRUE(delegate->results.empty());
  EXPECT_FALSE(popped());
  loop.runFor(2);
  EXPECT_EQ(svc::ProgressHUD::HUDForView(*window), nullptr);
}

TEST_F(WriteInfoTest, TheBoardAddsNewTagsUpToFive) {
  // Loading the catalogue first fills the board; without it the board is empty, as the
  // last-but-two test shows.
  ASSERT_NE(load(), nullptr);
  // The user's tag comes with another count than the catalogue's record of it.
  auto user = userWithTags({{"401", "极简"}});
  // Count 9 differs from the catalogue's 3, yet tapping "极简" below still reports a duplicate, so
  // the count plays no part in the check.
  user->tags[0]->count = 9;
  auto editor = open(2, user);
  ASSERT_EQ(kvtest::boardButtons(*editor->tagBoardView()).size(), kBoard.size());

  // "复古" is added. Tapping it or "极简" again shows kDuplicateText on the editor's view for under 2
  // s and adds no chip.
  tapBoard(*editor, "复古");
  for (const char* again : {"复古", "极简"}) {
    SCOPED_TRACE(again);
    tapBoard(*editor, again);
    auto overlay = svc::ProgressHUD::HUDForView(*editor->view());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->labelText(), WriteInfoViewController::kDuplicateText);
    loop.runFor(2);
    EXPECT_EQ(svc::ProgressHUD::HUDForView(*editor->view()), nullptr);
  }
  EXPECT_EQ(chipTitles(*editor), (std::vector<std::string>{"极简", "复古"}));

  for (const char* name : {"手作", "收纳", "露营"}) tapBoard(*editor, name);
  EXPECT_EQ(names(editor->tagsArray()), (std::vector<std::string>{"极简", "复古", "手作", "收纳", "露营"}));
  EXPECT_EQ(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);

  // A sixth tag brings up the alert and the list stays at five.
  tapBoard(*editor, "咖啡");
  auto alert = kvtest::findViewOfClass<ui::AlertView>(window);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "最多只能添加5枚个性标签");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
  EXPECT_EQ(editor->tagsArray().size(), 5u);
  alert->clickButtonAtIndex(0);
  loop.runFor(0.5);

  // The hint follows the container, centred under it.
  const gfx::Rect container = editor->tagContainer()->frame();
  const gfx::Rect hint = editor->tipLabel()->frame();
  // The hint sits 10 points below the container's bottom, so it moves down when a fifth chip grows
  // the container.
  EXPECT_DOUBLE_EQ(hint.y(), container.maxY() + 10);
  EXPECT_NEAR(hint.center().x, container.center().x, 0.5);

  done(*editor);
  ASSERT_EQ(delegate->results.size(), 1u);
  EXPECT_EQ(names(*delegate->results[0].tags), names(editor->tagsArray()));
}

// Six tags from the server show five chips while tagsArray keeps all six, so any board tap meets
// the limit alert.
TEST_F(WriteInfoTest, SixTagsFromTheServerShowFiveChipsAndRefuseMore) {
  ASSERT_NE(load(), nullptr);
  auto editor = open(
      2, userWithTags({{"501", "一"}, {"502", "二"}, {"503", "三"}, {"504", "四"}, {"505", "五"}, {"506", "六"}}));
  EXPECT_EQ(chipTitles(*editor), (std::vector<std::string>{"一", "二", "三", "四", "五"}));
  tapBoard(*editor, "绿植");
  EXPECT_NE(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);
  EXPECT_EQ(editor->tagsArray().size(), 6u);
}

TEST_F(WriteInfoTest, AChipDeletesTheTagAtItsPosition) {
  // Ids that are not numbers all read as 0; the middle chip must take its own tag.
  auto editor = open(2, userWithTags({{"cozy", "治愈"}, {"handmade", "手作"}, {"warm", "温暖"}}));
  // Once the middle chip goes, the third moves into its place, so the new second chip must start
  // at the same x.
  const double secondX = editor->chips().at(1)->frame().x();
  tapView(*editor->chips().at(1)->deleteButton());
  EXPECT_EQ(names(editor->tagsArray()), (std::vector<std::string>{"治愈", "温暖"}));
  EXPECT_EQ(chipTitles(*editor), (std::vector<std::string>{"治愈", "温暖"}));
  EXPECT_DOUBLE_EQ(editor->chips().at(1)->frame().x(), secondX);
  tapView(*editor->chips().at(1)->deleteButton());
  EXPECT_EQ(names(editor->tagsArray()), (std::vector<std::string>{"治愈"}));
}

// No load() here, so the board has no buttons and a tap on it changes nothing.
TEST_F(WriteInfoTest, WithoutACatalogueTheBoardIsEmpty) {
  auto editor = open(2, userWithTags({{"401", "极简"}}));
  ASSERT_NE(editor->tagBoardView(), nullptr);
  EXPECT_TRUE(kvtest::boardButtons(*editor->tagBoardView()).empty());
  tapView(*editor->tagBoardView());
  EXPECT_EQ(chipTitles(*editor), (std::vector<std::string>{"极简"}));
}

TEST_F(WriteInfoTest, SavingOnItsOwnPostsAndClosesTheStack) {
  struct Case {
    const char* name;
    int index;
    int code;
    fnd::Value notice;  // null: none posted
  };
  // Code 3 means success. With code 3 the notification's object depends on the editor: the name
  // editor posts the username, the tags editor posts the tag records of the user handed in, though
  // only a username is sent. Code 5 posts nothing.
  const Case cases[] = {
      {"name saved", 0, 3, {{"username", "小满"}}},
      {"tags saved", 2, 3, {{"tags", {{{"id", "401"}, {"tag_name", "极简"}, {"tag_type", 1}, {"count", 3}}}}}},
      {"name refused", 0, 5, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("/api/user_update", kvtest::RecordingServer::json({{"status", c.code == 3}, {"code", c.code}}));
    std::vector<fnd::Value> notices;
    // Each notification's object is read as a fnd::Value; std::any_cast throws if the object holds
    // another type.
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::NotificationUpdateUserModel,
        [&](const fnd::Notification& n) { notices.push_back(std::any_cast<fnd::Value>(n.object)); });
    auto editor = open(c.index, userWithTags({{"401", "极简"}}));
    const size_t before = server.requests("/api/user_update").size();
    editor->sendUpdateRequsetWith({{"username", "小满"}});
    // The HUD appears at once, before the answer arrives.
    ASSERT_NE(svc::ProgressHUD::HUDForView(*window), nullptr);
    loop.runUntilIdle();
    // runUntilIdle lets the request be answered, and the extra 0.6 s lets the pop finish. The
    // stack closes on success and failure alike.
    loop.runFor(0.6);
    auto sent = server.requests("/api/user_update");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().method, "POST");
    EXPECT_EQ(sent.back().params.at("username"), "小满");
    if (c.notice.is_null()) {
      EXPECT_TRUE(notices.empty());
      EXPECT_EQ(svc::ProgressHUD::HUDForView(*window), nullptr);
    } else {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0], c.notice);
      auto overlay = svc::ProgressHUD::HUDForView(*window);
      ASSERT_NE(overlay, nullptr);
      EXPECT_EQ(overlay->labelText(), "修改成功");
    }
    EXPECT_TRUE(popped());
    // Lets the success HUD disappear before the next case opens a new editor.
    loop.runFor(2.5);
  }
}

// The name and tag editors over the development server's catalogue, as a person sees them. The
// PNGs are kept in $KV_SNAPSHOT_DIR when set.
TEST_F(WriteInfoTest, NameAndTagEditorsOnASmallAndAMiddleScreen) {
  auto devServer = kvtest::startDevServer();
  ASSERT_GT(devServer->port(), 0);
  useSiteRoot(devServer->port());
  ASSERT_NE(load(), nullptr);
  // Renders the window to a PNG in scratch space and copies it to $KV_SNAPSHOT_DIR when that is
  // set. A failing render marks the test failed and returns from this lambda only.
  auto snapshot = [&](const std::string& name) {
    loop.runFor(0.5);
    window->layoutIfNeeded();
    const fs::path png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
  };
  for (const auto& [model, size] :
       {std::pair{ui::ScreenModel::Phone320x568, "320x568"}, std::pair{ui::ScreenModel::Phone375x667, "375x667"}}) {
    SCOPED_TRACE(size);
    useScreen(model);
    open(0, account);
    snapshot(std::string("write_info_name_") + size + ".png");

    // Three tags from the user plus two from the board make five chips, a full container for the
    // layout checks below.
    auto editor = open(2, userWithTags({{"411", "上班族"}, {"409", "旅行"}, {"410", "养植物"}}));
    for (const char* name : {"极简", "手作"}) tapBoard(*editor, name);
    ASSERT_EQ(editor->chips().size(), 5u);
    // The board lies on the view's bottom, under the hint.
    EXPECT_DOUBLE_EQ(editor->tagBoardView()->frame().maxY(), editor->view()->bounds().maxY());
    EXPECT_GT(editor->tagBoardView()->frame().y(), editor->tipLabel()->frame().maxY());
    snapshot(std::string("write_info_tags_") + size + ".png");
  }
}

}  // namespace
