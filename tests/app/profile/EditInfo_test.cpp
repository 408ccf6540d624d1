// The profile editor against the development server (watched for what the app sends, standing in
// for the object store): the form it shows, pictures from the album cut, scaled, written and
// stored in their buckets, an unwritable file, the "user_update" it sends for pending changes
// and what each answer does (a lost one too), and leaving with and without unsaved changes.
#include <gtest/gtest.h>

#include <regex>

#include "Managers/AppConstants.h"
#include "base/ImageAddress.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/controls/alert_view.h"
#include "profile/EditInfoViewController.h"
#include "services/camera_picker/camera_still_picker.h"
#include "services/hud/progress_hud.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "services/web_image/web_image_manager.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/profile/edit_info_env.h"

namespace {

using kv::EditInfoContentView;
using kv::EditInfoViewController;
using Picture = kv::EditInfoDraft::Picture;

// Everything the tests call besides the editor itself, such as its development server, fault table
// and record of requests, comes from the inherited environment.
class EditInfoTest : public kvtest::EditInfoTestEnvironment {};

// Checks the editor's layout on the default 375 x 667 screen, and how the introduction label shows
// missing, empty and blank text.
TEST_F(EditInfoTest, TheFormShowsTheSignedInUser) {
  auto editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->title(), "修改个人资料");
  auto form = editor->contentView();
  // The form fills the screen under a 64-point top bar, 667 - 64 = 603 high.
  EXPECT_EQ(form->frame(), (gfx::Rect{0, 0, 375, 667 - 64}));
  // The button is 44 high with its top at 667 - 108 = 559, so its bottom lands on 603, the form's
  // bottom.
  EXPECT_EQ(editor->saveButton()->frame(), (gfx::Rect{0, 667 - 108, 375, 44})) << "its bottom on the form's bottom";
  EXPECT_EQ(form->nameLabel()->text(), "林小满");
  EXPECT_TRUE(form->introLabel()->text().starts_with("喜欢拍生活里的小物件"));
  EXPECT_EQ(form->tagDisplayView()->tagsData().size(), 3u);
  // Rows stack from y 151 without gaps, name then introduction then tags.
  EXPECT_EQ(form->nameControl()->frame().minY(), 151);
  EXPECT_EQ(form->introControl()->frame().minY(), form->nameControl()->frame().maxY());
  EXPECT_EQ(form->tagControl()->frame().minY(), form->introControl()->frame().maxY());
  // The tag row ends 15 below its chip view, which with no chips gives 37 + 15 = 52, as the loop
  // below expects.
  EXPECT_EQ(form->tagControl()->frame().height(), form->tagDisplayView()->frame().maxY() + 15);
  EXPECT_EQ(form->whiteBackgroundView()->frame().maxY(), form->tagControl()->frame().maxY());
  // At least 20 points of room are left under the last row.
  EXPECT_GE(form->contentSize().height, form->tagControl()->frame().maxY() + 20);

  // The introduction's three forms.
  struct Case {
    kv::Text desc;
    const char* shown;
  };
  // Missing and empty both show the placeholder, but blank text shows as empty, not the
  // placeholder, so the placeholder is chosen before trimming; other text loses the blanks and
  // line break around it.
  const Case cases[] = {{std::nullopt, "暂无简介"}, {"", "暂无简介"}, {"   ", ""}, {"  一杯茶 \n", "一杯茶"}};
  for (const Case& c : cases) {
    // Each case works on a copy of the form's user with its tags cleared, so the tag row keeps its
    // chipless height.
    auto user = form->userModel()->copy();
    user->desc = c.desc;
    user->tags.clear();
    form->setUserModel(user);
    EXPECT_EQ(form->introLabel()->text(), c.shown);
    EXPECT_EQ(form->tagControl()->frame().height(), 37 + 15) << "no chips";
  }
}

// For the avatar and then the cover, an album photo is cropped at 375 x 375, scaled to the
// bucket's pixel size, written as a JPEG in the temporary folder, given a token for its bucket and
// stored there.
TEST_F(EditInfoTest, AlbumPicturesAreCutScaledWrittenAndStoredInTheirBuckets) {
  writeAlbumPhoto();
  auto editor = openEditor();
  struct Case {
    long item;
    const char* sheetTitle;
    Picture picture;
    const char* bucket;
    int pixels;
  };
  const Case cases[] = {{EditInfoContentView::kItemAvatar, "更换头像", Picture::Avatar, "kavelin-ic", 300},
                        {EditInfoContentView::kItemCover, "更换背景图", Picture::Cover, "kavelin-bg", 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bucket);
    // Called first so that only this picture's requests are counted below.
    observed();
    auto crop = cropFromAlbum(editor, c.item, c.sheetTitle);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->cropSize(), (gfx::Size{375, 375}));
    crop->doneButtonPressed();
    loop.runUntilIdle();
    // Shown on the form at once, scaled.
    const gfx::ImagePtr shown = c.picture == Picture::Avatar
                                    ? editor->contentView()->avatarButton()->backgroundImageForState(
                                          ui::ControlStates::Normal)
                                    : editor->contentView()->coverView()->image();
    ASSERT_NE(shown, nullptr);
    // The form already shows the scaled square before the upload has finished.
    EXPECT_EQ(pixels(shown), std::make_pair(c.pixels, c.pixels));
    // Half a second lets the upload finish, after which the success overlay shows and the picker
    // is gone.
    loop.runFor(0.5);
    EXPECT_EQ(overlayText(*editor), "图片上传成功");
    EXPECT_EQ(editor->presentedViewController(), nullptr) << "the picker went";
    const auto tokens = observed("/api/upload_token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(param(tokens[0], "bucket_name"), c.bucket);
    const std::string key = param(tokens[0], "key");
    // The key has the file-name shape the draft test checks, with this picture's suffix.
    EXPECT_TRUE(std::regex_match(
        key, std::regex(std::string("[0-9a-f]{32}-") + (c.picture == Picture::Avatar ? "ic" : "bg") + "\\.jpg")))
        << key;
    auto written = gfx::Image::fromFile(fnd::Sandbox::tmp() / key);
    ASSERT_TRUE(written.ok()) << "the JPEG lies in the temporary folder";
    EXPECT_EQ(pixels(*written), std::make_pair(c.pixels, c.pixels));
    EXPECT_TRUE(storedIn(c.bucket, key)) << "the store keeps it";
    // The draft keeps the bucket's URL, a slash and the key as this picture's address.
    EXPECT_EQ(editor->draft().uploadedAddress(c.picture), server->bucketURL(c.bucket) + "/" + key);
    loop.runFor(2);
    EXPECT_EQ(overlayText(*editor), "") << "the overlay goes after 2 s";
  }
  // Pictures do not count as unsaved changes, which is why leaving after them asks nothing.
  EXPECT_FALSE(editor->isNotSave()) << "pictures alone leave nothing unsaved";
}

// A plain file put where the temporary folder belongs makes the JPEG write fail before any token
// is asked for.
TEST_F(EditInfoTest, AnUnwritableFileStoresNothingAndTakesTheOverlayDown) {
  auto editor = openEditor();
  // The temporary folder is no folder: no file can be written there.
  std::filesystem::remove_all(fnd::Sandbox::tmp());
  ASSERT_TRUE(fnd::files::writeAtomically(fnd::Sandbox::tmp(), "not a folder").ok());
  observed();
  // Opening the avatar item first makes the avatar the picture the crop result is for; its sheet
  // is then cancelled.
  editor->editInfoItemAction(EditInfoContentView::kItemAvatar);
  takeSheet(false);  // cancel
  // The crop result is handed to the editor directly, from a crop controller with no delegate.
  editor->cropViewController(*std::make_shared<kv::CropImageController>(
                                 photo(), gfx::Size{375, 375}, std::weak_ptr<kv::CropImageControllerDelegate>()),
                             photo());
  loop.runUntilIdle();
  EXPECT_EQ(overlayText(*editor), "图片上传失败");
  // The failure overlay is gone within 2.5 seconds, and no upload address is kept.
  loop.runFor(2.5);
  EXPECT_EQ(overlayText(*editor), "");
  EXPECT_TRUE(observed("/api/upload_token").empty());
  EXPECT_FALSE(editor->draft().uploadedAddress(Picture::Avatar));
}

// With denied or restricted photo access, choosing the album presents nothing; only authorized
// access shows the picker.
TEST_F(EditInfoTest, AClosedAlbumOpensNothing) {
  writeAlbumPhoto();
  auto editor = openEditor();
  for (auto status : {svc::PhotoAuthorizationStatus::Denied, svc::PhotoAuthorizationStatus::Restricted}) {
    svc::StandInPhotoLibrary::setAuthorizationStatus(status);
    editor->editInfoItemAction(EditInfoContentView::kItemCover);
    ASSERT_TRUE(takeSheet(true, "从相册选择"));
    loop.runFor(1);
    EXPECT_EQ(editor->presentedViewController(), nullptr);
  }
  // Cancelling the picker closes it.
  svc::StandInPhotoLibrary::setAuthorizationStatus(svc::PhotoAuthorizationStatus::Authorized);
  editor->editInfoItemAction(EditInfoContentView::kItemCover);
  ASSERT_TRUE(takeSheet(true, "从相册选择"));
  loop.runFor(1);
  auto picker = albumPicker(editor);
  ASSERT_NE(picker, nullptr);
  picker->cancel();
  loop.runFor(1);
  EXPECT_EQ(editor->presentedViewController(), nullptr);
}

// Each case opens a fresh editor, uploads pictures in order, saves, then checks the request, the
// notice, the image cache and the editor leaving.
TEST_F(EditInfoTest, SavingSendsEachPicturesOwnUploadAndAnnouncesTheChange) {
  struct Case {
    const char* what;
    std::vector<std::pair<Picture, bool>> uploads;  // in order, and whether each is stored
    std::vector<std::string> sent;                  // keys besides the sign-in parameters
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"avatar only", {{Picture::Avatar, true}}, {"icon"}},
      {"avatar then a failed cover", {{Picture::Avatar, true}, {Picture::Cover, false}}, {"icon"}},
      {"cover only", {{Picture::Cover, true}}, {"background"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto editor = openEditor();
    for (const auto& [picture, stored] : c.uploads) {
      // The refusal is added just before the upload that must fail, so only that picture's upload
      // is refused.
      if (!stored) server->faults().add(devserver::kStorageUploadFault, {.kind = devserver::Fault::Kind::Refuse});
      uploadPicture(editor, picture);
      EXPECT_EQ(overlayText(*editor), stored ? "图片上传成功" : "图片上传失败");
      loop.runFor(2);
    }
    observed();
    // The account's pictures as the form loaded them, cached under their addresses.
    auto cache = svc::WebImageManager::sharedManager()->imageCache();
    // The account's current icon and cover are looked up under their addresses to show that the
    // cache holds both before the save; the drop checks below rely on that.
    const auto me = kv::AccountManager::sharedManager()->userModel();
    const std::string oldIcon = kv::imageURLWithAddress(me->icon)->absoluteString();
    const std::string oldCover = kv::imageURLWithAddress(me->background)->absoluteString();
    EXPECT_NE(cache->imageFromMemoryCacheForKey(oldIcon), nullptr);
    EXPECT_NE(cache->imageFromMemoryCacheForKey(oldCover), nullptr);
    std::optional<fnd::Value> notice;
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::NotificationUpdateUserModel, [&](const fnd::Notification& n) {
          // Only notices whose object holds a fnd::Value are kept.
          if (auto* fields = std::any_cast<fnd::Value>(&n.object)) notice = *fields;
        });
    editor->saveButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The saving overlay is already up before the loop runs, so it appears as the button is
    // tapped.
    EXPECT_EQ(overlayText(*editor), "保存中...");
    loop.runUntilIdle();
    const auto saves = observed("/api/user_update");
    ASSERT_EQ(saves.size(), 1u);
    std::set<std::string> keys;
    // Leaving out the client's signing fields, the keys must be exactly the account's sign-in data
    // plus the case's picture keys.
    for (const auto& [key, value] : saves[0].parameters)
      if (key != "appid" && key != "version" && key != "sign") keys.insert(key);
    std::set<std::string> expected;
    for (const auto& [key, value] : kv::AccountManager::sharedManager()->userData()->items()) expected.insert(key);
    expected.insert(c.sent.begin(), c.sent.end());
    EXPECT_EQ(keys, expected);
    // Each picture key carries the draft's address for that picture.
    for (const auto& key : c.sent)
      EXPECT_EQ(param(saves[0], key),
                *editor->draft().uploadedAddress(key == "icon" ? Picture::Avatar : Picture::Cover));
    EXPECT_EQ(overlayText(*editor), "修改资料成功");
    ASSERT_TRUE(notice.has_value());
    // The notice holds only the picture keys, no sign-in fields.
    EXPECT_EQ(notice->size(), c.sent.size());
    for (const auto& key : c.sent) EXPECT_EQ((*notice)[key], param(saves[0], key));
    // A replaced picture's cached copy is dropped; the other stays.
    const bool icon = notice->contains("icon"), cover = notice->contains("background");
    EXPECT_EQ(cache->imageFromMemoryCacheForKey(oldIcon) == nullptr, icon);
    EXPECT_EQ(cache->imageFromMemoryCacheForKey(oldCover) == nullptr, cover);
    // The editor leaves between 0.9 and 1.1 seconds after the answer.
    loop.runFor(0.9);
    EXPECT_EQ(profileTab()->topViewController(), editor) << "still there before a second";
    loop.runFor(0.2);
    EXPECT_NE(profileTab()->topViewController(), editor) << "gone a second after the answer";
    // An extra second lets the editor finish leaving before the next case opens a new one.
    loop.runFor(1);
  }
  // The own profile shows the stored pictures of the last save.
  EXPECT_TRUE(kv::AccountManager::sharedManager()->userModel()->background->find("kavelin-bg.localhost") !=
              std::string::npos);
}

// With one avatar upload pending, each failing answer shows its text, keeps the editor and the
// pending avatar, and announces nothing; only code 3 succeeds.
TEST_F(EditInfoTest, EveryAnswerHasItsTextAndOnlyCode3Leaves) {
  auto editor = openEditor();
  uploadPicture(editor, Picture::Avatar);
  loop.runFor(2);
  struct Case {
    const char* what;
    devserver::Fault fault;
    const char* text;
  };
  // Builds an answer whose "status" is true only for code 3, with the given code and an empty
  // message.
  const auto answer = [](long code) {
    return devserver::Fault{.kind = devserver::Fault::Kind::Answer,
                            .envelope = fnd::Value{{"status", code == 3}, {"code", code}, {"message", ""}}};
  };
  const Case cases[] = {
      {"name taken", answer(5), "修改资料失败，用户名已存在"},
      {"name empty", answer(6), "修改资料失败，用户名不能为空"},
      {"another code", answer(9), "服务器连接异常，请稍后再试"},
      {"no code", {.kind = devserver::Fault::Kind::Refuse}, "服务器连接异常，请稍后再试"},
      // Every try: the client sends a request again once when its kept-alive connection closed.
      {"no answer", {.kind = devserver::Fault::Kind::Drop, .times = -1}, "服务器连接异常，请稍后再试"},
  };
  int notices = 0;
  auto token = fnd::NotificationCenter::defaultCenter()->addObserver(kv::NotificationUpdateUserModel,
                                                                     [&](const fnd::Notification&) { ++notices; });
  // The uploaded avatar address; every failed save must still send it.
  const std::string avatar = *editor->draft().uploadedAddress(Picture::Avatar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server->faults().add("user_update", c.fault);
    observed();
    editor->editSaveButtonPressed();
    loop.runUntilIdle();
    EXPECT_EQ(overlayText(*editor), c.text);
    // Faults are cleared after each case so they reach neither the next case nor the final save.
    server->faults().clear();
    loop.runFor(2.5);
    EXPECT_EQ(overlayText(*editor), "");
    EXPECT_EQ(profileTab()->topViewController(), editor);
    const auto saves = observed("/api/user_update");
    ASSERT_FALSE(saves.empty());
    // The last recorded request is read, since a dropped connection can be sent again.
    EXPECT_EQ(param(saves.back(), "icon"), avatar) << "the pending avatar is kept for the next save";
  }
  EXPECT_EQ(notices, 0);
  // And the next save goes through.
  editor->editSaveButtonPressed();
  loop.runUntilIdle();
  EXPECT_EQ(overlayText(*editor), "修改资料成功");
  EXPECT_EQ(notices, 1);
}

// A save whose answer is lost is judged by the profile the server holds: kept, it shows as saved
// (stored once, announced, the screen goes); never taken, it fails as any save without an
// answer, the pending changes kept for the next save.
TEST_F(EditInfoTest, ASaveWhoseAnswerWasLostShowsWhatTheServerHolds) {
  using Kind = devserver::Fault::Kind;
  struct Stored {
    std::string name, avatar;
  };
  auto stored = [&] {
    Stored out;
    server->changeStore([&](devserver::Store& store) {
      out = {store.user("10086")->name, store.user("10086")->avatar};
    });
    return out;
  };
  struct Case {
    const char* what;
    Kind fault;
    std::string typed;  // the new name
  };
  // The server keeps names without the blanks around them.
  const Case cases[] = {{"its answer lost", Kind::AnswerLost, "小满的杯子 "},
                        {"its connection dropped", Kind::Drop, "小满的茶壶"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the lost-answer fault leaves the change stored on the server.
    const bool kept = c.fault == Kind::AnswerLost;
    auto editor = openEditor();
    ASSERT_NE(editor, nullptr);
    uploadPicture(editor, Picture::Avatar);
    loop.runFor(2);
    // The typed name is handed back from the field editor and becomes pending alongside the
    // avatar.
    auto field = openField(editor, EditInfoContentView::kItemName);
    ASSERT_NE(field, nullptr);
    field->textfield()->setText(c.typed);
    finishField(field);
    const Stored before = stored();
    std::vector<fnd::Value> notices;
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::NotificationUpdateUserModel,
        [&](const fnd::Notification& n) { notices.push_back(std::any_cast<fnd::Value>(n.object)); });
    observed();
    server->faults().add("user_update", {.kind = c.fault});
    save(editor);
    EXPECT_EQ(observed("/api/user_update").size(), 1u);
    const Stored after = stored();
    const std::string avatar = *editor->draft().uploadedAddress(Picture::Avatar);
    if (kept) {
      EXPECT_EQ(overlayText(*editor), "修改资料成功");
      EXPECT_EQ(after.name, "小满的杯子");
      // Only the stored avatar's last path part, its file name, is matched against the end of the
      // draft's address.
      EXPECT_TRUE(avatar.ends_with("/" + after.avatar.substr(after.avatar.rfind('/') + 1))) << after.avatar;
      ASSERT_EQ(notices.size(), 1u);
      // The notice carries the name as typed, trailing blank included, while the store holds it
      // trimmed.
      EXPECT_EQ(notices[0]["username"], c.typed);
      EXPECT_EQ(notices[0]["icon"], avatar);
      loop.runFor(1.1);
      EXPECT_NE(profileTab()->topViewController(), editor) << "gone a second after";
      loop.runFor(1);
      continue;
    }
    // Nothing stored and nothing announced; after the overlay the editor stays, still showing and
    // holding the typed name.
    EXPECT_EQ(overlayText(*editor), "服务器连接异常，请稍后再试");
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.avatar, before.avatar);
    EXPECT_TRUE(notices.empty());
    loop.runFor(2.5);
    EXPECT_EQ(profileTab()->topViewController(), editor);
    EXPECT_EQ(editor->contentView()->nameLabel()->text(), c.typed);
    EXPECT_EQ(editor->draft().updateUsername, c.typed) << "kept for the next save";
    // Which then goes through.
    save(editor);
    EXPECT_EQ(overlayText(*editor), "修改资料成功");
    EXPECT_EQ(stored().name, c.typed);
    EXPECT_EQ(notices.size(), 1u);
    loop.runFor(2.5);
  }

  // The field editor's own save settles a lost answer the same way.
  auto editor = openEditor();
  ASSERT_NE(editor, nullptr);
  auto field = openField(editor, EditInfoContentView::kItemIntro);
  ASSERT_NE(field, nullptr);
  std::vector<fnd::Value> notices;
  auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
      kv::NotificationUpdateUserModel,
      [&](const fnd::Notification& n) { notices.push_back(std::any_cast<fnd::Value>(n.object)); });
  fnd::Value parameters = kv::AccountManager::sharedManager()->signInParameters();
  parameters["desc"] = "周末去旧货摊";
  server->faults().add("user_update", {.kind = Kind::AnswerLost});
  field->sendUpdateRequsetWith(parameters);
  loop.runUntilIdle();
  // This overlay sits on the window, not on the editor.
  auto overlay = svc::ProgressHUD::HUDForView(*window);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->labelText(), "修改成功");
  EXPECT_EQ(notices.size(), 1u);
  std::string desc;
  server->changeStore([&](devserver::Store& store) { desc = store.user("10086")->bio; });
  EXPECT_EQ(desc, "周末去旧货摊");
  loop.runFor(2.5);
}

// With only a cover pending, back shows no sheet and the editor is gone within a second.
TEST_F(EditInfoTest, BackAfterOnlyPicturesLeavesAtOnce) {
  auto editor = openEditor();
  uploadPicture(editor, Picture::Cover);
  loop.runFor(2);
  editor->backItemPressed(nullptr);
  EXPECT_EQ(findSheet(), nullptr);
  loop.runFor(1);
  EXPECT_NE(profileTab()->topViewController(), editor);
}

// The editor as a person sees it at 320 x 568 and 375 x 667, with the sample user's cover, avatar,
// introduction and tags, and pulled down. The PNGs are kept in $KV_SNAPSHOT_DIR when set.
TEST_F(EditInfoTest, Snapshots) {
  // For each screen, the tabs are shown again after selecting it, so the editor is laid out for
  // that size.
  for (ui::ScreenModel model : {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667}) {
    ui::Screen::main().select(model);
    showTabs();
    auto editor = openEditor();
    ASSERT_NE(editor, nullptr);
    const gfx::Size size = ui::Screen::main().bounds().size;
    const std::string name = std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    // On every screen the save button's bottom meets the form's bottom.
    EXPECT_EQ(editor->saveButton()->frame().maxY(), editor->contentView()->frame().maxY());
    // Running the loop for a second and then to idle, and laying out, lets the window settle
    // before the picture is taken.
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    snapshotWindow("edit-info-" + name + ".png");
    // A negative offset pulls the form down by 100 points.
    editor->contentView()->setContentOffset({0, -100}, false);
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    snapshotWindow("edit-info-pulled-" + name + ".png");
  }
}

// Scrolled to its end, the form shows its last row whole above "保存修改", which lies over the
// bottom of the page: on the smallest and the largest screen, with the account's own short
// introduction and with a long one.
TEST_F(EditInfoTest, TheLastRowScrollsClearOfTheSaveButton) {
  for (ui::ScreenModel model : {ui::ScreenModel::Phone320x480, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(model);
    showTabs();
    auto editor = openEditor();
    ASSERT_NE(editor, nullptr);
    for (bool longIntro : {false, true}) {
      SCOPED_TRACE(std::to_string(int(ui::Screen::main().bounds().size.width)) + (longIntro ? " long" : " short"));
      const auto form = editor->contentView();
      if (longIntro) {
        // The long introduction is set on a copy of the user; it makes the introduction row taller
        // and the form scroll further.
        auto user = form->userModel()->copy();
        user->desc = std::string("喜欢在周末的市集里找些手工做的小东西，杯子、木勺、旧书和植物，都拍下来记在这里。") +
                     "也写写每样东西背后的人和故事，和在路上遇见的那些好看的店。";
        form->setUserModel(user);
      }
      form->setContentOffset(form->maximumContentOffset(), false);
      window->layoutIfNeeded();
      const auto last = form->tagControl();
      // Both edges are taken in window coordinates, so the scrolled form and the fixed button can
      // be compared.
      const double lastBottom = last->convertRect(last->bounds(), nullptr).maxY();
      const double saveTop = editor->saveButton()->convertRect(editor->saveButton()->bounds(), nullptr).minY();
      EXPECT_LE(lastBottom, saveTop);
      // The lower bound holds only when the form scrolls; when everything fits, the last row may
      // sit well above the button.
      if (form->maximumContentOffset().y > 0) {
        EXPECT_GE(lastBottom, saveTop - 30) << "and no further than its room under it";
      }
    }
    snapshotWindow("edit-info-end-" + std::to_string(int(ui::Screen::main().bounds().size.width)) + ".png");
  }
}

// Each field is edited and handed back, shows on the form, marks the editor unsaved, and the save
// sends only that field's key.
TEST_F(EditInfoTest, FieldChangesHandedBackAreShownAndSaved) {
  struct Case {
    const char* what;
    long item;
    std::function<void(kv::WriteInfoViewController&)> edit;
    const char* key;
    std::string sent;
    std::function<void(EditInfoContentView&)> shown;
  };
  const Case cases[] = {
      {"name", EditInfoContentView::kItemName, [](auto& f) { f.textfield()->setText("小满的杯子"); }, "username",
       "小满的杯子", [](EditInfoContentView& form) { EXPECT_EQ(form.nameLabel()->text(), "小满的杯子"); }},
      {"introduction emptied", EditInfoContentView::kItemIntro, [](auto& f) { f.textView()->setText(""); }, "desc", "",
       [](EditInfoContentView& form) { EXPECT_EQ(form.introLabel()->text(), "暂无简介"); }},
      {"one tag", EditInfoContentView::kItemTags,
       [](auto& f) {
         // Deleting index 2 and then 1 leaves only the first tag, "405"; going from the end keeps
         // the lower index valid.
         f.clickTagItemDelete(2);
         f.clickTagItemDelete(1);
       },
       "tags", "405", [](EditInfoContentView& form) { EXPECT_EQ(form.tagDisplayView()->tagsData().size(), 1u); }},
      // After the one above was saved.
      {"three tags", EditInfoContentView::kItemTags,
       [](auto& f) {
         // Added after the saved "405", so the ids go out as "405,408,401".
         f.tagItemSelected(tag("408", "摄影"));
         f.tagItemSelected(tag("401", "手作"));
       },
       "tags", "405,408,401",
       [](EditInfoContentView& form) { EXPECT_EQ(form.tagDisplayView()->tagsData().size(), 3u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto field = openField(editor, c.item);
    ASSERT_NE(field, nullptr);
    // A field's index is its item's offset from the name item.
    EXPECT_EQ(field->index(), c.item - EditInfoContentView::kItemName);
    c.edit(*field);
    finishField(field);
    // After finishing, the field editor is gone and the editor is on top again.
    ASSERT_EQ(profileTab()->topViewController(), editor);
    c.shown(*editor->contentView());
    EXPECT_TRUE(editor->isNotSave());
    observed();
    std::optional<fnd::Value> notice;
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::NotificationUpdateUserModel, [&](const fnd::Notification& n) {
          if (auto* fields = std::any_cast<fnd::Value>(&n.object)) notice = *fields;
        });
    save(editor);
    EXPECT_FALSE(editor->isNotSave());
    const auto saves = observed("/api/user_update");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(param(saves[0], c.key), c.sent);
    for (const char* other : {"username", "desc", "tags", "icon", "background"})
      if (std::string(other) != c.key) {
        EXPECT_EQ(param(saves[0], other), "<none>") << other;
      }
    EXPECT_EQ(overlayText(*editor), "修改资料成功");
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->size(), 1u);
    // Tags are announced as records, so their ids are joined with commas to compare with what was
    // sent.
    if (std::string(c.key) == "tags") {
      std::string ids;
      for (const auto& t : (*notice)["tags"]) ids += (ids.empty() ? "" : ",") + t.value("id", "");
      EXPECT_EQ(ids, c.sent) << "tag records in their server form";
    } else {
      EXPECT_EQ((*notice)[c.key], c.sent);
    }
    loop.runFor(2);
  }
  // The own profile took the last change.
  EXPECT_EQ(kv::AccountManager::sharedManager()->userModel()->tags.size(), 3u);
  EXPECT_EQ(kv::AccountManager::sharedManager()->userModel()->username, "小满的杯子");
}

// Handing back an emptied name drops the pending name: the label shows the account's name again,
// the draft holds none, and the save sends no username.
TEST_F(EditInfoTest, AFieldHandedBackUnchangedShowsTheAccountsValueAgain) {
  auto editor = openEditor();
  auto field = openField(editor, EditInfoContentView::kItemName);
  field->textfield()->setText("小满2");
  finishField(field);
  EXPECT_EQ(editor->contentView()->nameLabel()->text(), "小满2");
  // Opened again (the pending name is dropped) and emptied: nothing is pending for the name,
  // and the form says so.
  field = openField(editor, EditInfoContentView::kItemName);
  ASSERT_NE(field, nullptr);
  // The field editor opens on the pending value, not the account's.
  EXPECT_EQ(field->textfield()->text(), "小满2") << "the editor opens on the value shown";
  field->textfield()->setText("");
  finishField(field);
  EXPECT_EQ(editor->contentView()->nameLabel()->text(), "林小满");
  EXPECT_FALSE(editor->draft().updateUsername);
  observed();
  save(editor);
  const auto saves = observed("/api/user_update");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(param(saves[0], "username"), "<none>");
}

// With an unsaved introduction, back shows an untitled sheet of three buttons: cancel stays, the
// destructive one leaves without sending, the other saves once and then leaves.
TEST_F(EditInfoTest, BackWithAnUnsavedFieldAsksFirst) {
  struct Case {
    const char* choice;  // the sheet's button
    bool leaves;
    bool saves;
  };
  const Case cases[] = {{"取消", false, false}, {"不保存", true, false}, {"保存修改", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    auto editor = openEditor();
    auto field = openField(editor, EditInfoContentView::kItemIntro);
    field->textView()->setText("周末去旧货摊");
    finishField(field);
    observed();
    editor->backItemPressed(nullptr);
    auto sheet = findSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->title().has_value());
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "不保存");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex()), "保存修改");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    ASSERT_TRUE(takeSheet(true, c.choice));
    loop.runUntilIdle();
    // 1.5 seconds covers the one-second wait before the editor leaves after a save.
    loop.runFor(1.5);
    EXPECT_EQ(profileTab()->topViewController() != editor, c.leaves);
    const auto saves = observed("/api/user_update");
    EXPECT_EQ(saves.size(), c.saves ? 1u : 0u);
    if (c.saves && !saves.empty()) {
      EXPECT_EQ(param(saves[0], "desc"), "周末去旧货摊");
    }
  }
}

// The camera path in three setups: no camera described, a camera the app may not use, and an
// authorized one.
TEST_F(EditInfoTest, TheCameraRoad) {
  auto editor = openEditor();
  const auto takePhoto = [&] {
    editor->editInfoItemAction(EditInfoContentView::kItemCover);
    EXPECT_TRUE(takeSheet(true, "拍照"));
    loop.runFor(1);
  };
  // No camera described: the alert.
  takePhoto();
  // Without a camera the app shows an alert and presents nothing over the tabs.
  auto alert = kvtest::findViewOfClass<ui::AlertView>(window);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "您的设备不支持摄像功能");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
  EXPECT_EQ(profileTab()->presentedViewController(), nullptr);
  alert->clickButtonAtIndex(0);
  loop.runFor(1);

  // A camera the app may not use: nothing.
  restartWithCamera({{"authorization", "denied"}});
  // The editor is opened anew after each restart.
  editor = openEditor();
  takePhoto();
  EXPECT_EQ(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);
  EXPECT_EQ(profileTab()->presentedViewController(), nullptr);

  // Allowed: the still picker over the navigation controller; its still goes to the crop
  // screen, presented as the root of a navigation controller once the picker has gone.
  restartWithCamera({{"authorization", "authorized"}});
  editor = openEditor();
  takePhoto();
  auto picker = std::dynamic_pointer_cast<svc::CameraStillPickerController>(profileTab()->presentedViewController());
  ASSERT_NE(picker, nullptr);
  picker->cancel();
  loop.runFor(1);
  EXPECT_EQ(profileTab()->presentedViewController(), nullptr) << "cancel closes the picker";
  takePhoto();
  picker = std::dynamic_pointer_cast<svc::CameraStillPickerController>(profileTab()->presentedViewController());
  ASSERT_NE(picker, nullptr);
  // The still is taken, then accepted; the crop screen comes up only after the picker has gone.
  picker->takePicture();
  loop.runUntilIdle();
  picker->usePhoto();
  loop.runFor(1);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(profileTab()->presentedViewController());
  ASSERT_NE(navigation, nullptr);
  ASSERT_EQ(navigation->viewControllers().size(), 1u);
  auto crop = std::dynamic_pointer_cast<kv::CropImageController>(navigation->viewControllers().front());
  ASSERT_NE(crop, nullptr);
  // The crop size matches the album path's.
  EXPECT_EQ(crop->cropSize(), (gfx::Size{375, 375}));
  observed();
  crop->doneButtonPressed();
  loop.runUntilIdle();
  loop.runFor(1);
  EXPECT_EQ(profileTab()->presentedViewController(), nullptr);
  // Once the crop is done, the cover shows scaled to 640, a token is asked for the cover bucket
  // and the draft keeps an address.
  EXPECT_EQ(pixels(editor->contentView()->coverView()->image()), std::make_pair(640, 640));
  const auto tokens = observed("/api/upload_token");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(param(tokens[0], "bucket_name"), "kavelin-bg");
  EXPECT_TRUE(editor->draft().uploadedAddress(Picture::Cover));
}

}  // namespace
