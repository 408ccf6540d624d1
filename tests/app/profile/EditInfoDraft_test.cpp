// The profile editor's pending changes: the "user_update" parameters and the notice for a table
// of edits, each picture keeping its own upload result, the picture files' names, buckets and
// addresses, and the overlay text of each answer.
#include <gtest/gtest.h>

#include <regex>

#include "profile/EditInfoDraft.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
using kv::EditInfoDraft;
using Picture = EditInfoDraft::Picture;

class EditInfoDraftTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    setUpWithSettings(R"({"storage": {"bucketURL": "http://{bucket}.localhost:8080"}})");
  }
  // Builds a tag with only its id and name set, the two fields the parameter and notice checks
  // read.
  static std::shared_ptr<kv::TagModel> tag(const std::string& id, const std::string& name) {
    auto t = std::make_shared<kv::TagModel>();
    t->tid = id;
    t->name = name;
    return t;
  }
};

// Each case edits a fresh draft, then checks that saveParameters gives the sign-in fields plus
// exactly the case's extra keys, and that the notice holds those same keys and nothing else.
TEST_F(EditInfoDraftTest, SavingSendsEveryPendingChangeAndEachPicturesOwnResult) {
  // Handed to saveParameters and expected back untouched; every case's expected value starts as a
  // copy of it.
  const Value signIn = {{"didudozed", "10086"}, {"token", "sample-token-10086"}};
  const std::string avatar = "http://kavelin-ic.localhost:8080/a-ic.jpg";
  const std::string cover = "http://kavelin-bg.localhost:8080/c-bg.jpg";
  struct Case {
    const char* what;
    std::function<void(EditInfoDraft&)> edit;
    Value sent;  // besides the sign-in parameters
  };
  // The cases pin these rules: a name is sent with its blanks kept, an emptied introduction is
  // still sent as "", tag ids are joined by commas in the order given (a non-numeric id too), and
  // a failed upload affects only its own picture.
  const Case cases[] = {
      {"nothing", [](EditInfoDraft&) {}, Value::object()},
      {"name", [](EditInfoDraft& d) { d.updateUsername = " 小满 "; }, {{"username", " 小满 "}}},
      {"introduction", [](EditInfoDraft& d) { d.updateDesc = ""; }, {{"desc", ""}}},
      {"one tag", [](EditInfoDraft& d) { d.updateTags = {{tag("405", "咖啡")}}; }, {{"tags", "405"}}},
      {"three tags",
       [](EditInfoDraft& d) {
         d.updateTags = {{tag("405", "咖啡"), tag("abc", "x"), tag("402", "复古")}};
       },
       {{"tags", "405,abc,402"}}},
      {"avatar only", [&](EditInfoDraft& d) { d.pictureUploaded(Picture::Avatar, true, avatar); }, {{"icon", avatar}}},
      {"avatar then a failed cover",
       [&](EditInfoDraft& d) {
         d.pictureUploaded(Picture::Avatar, true, avatar);
         // A failed cover after a stored avatar still leaves "icon" in place, since each picture
         // keeps its own result.
         d.pictureUploaded(Picture::Cover, false, cover);
       },
       {{"icon", avatar}}},
      {"a cover, then its upload failing",
       [&](EditInfoDraft& d) {
         d.pictureUploaded(Picture::Cover, true, cover);
         // A later failure for the same picture withdraws its earlier success, so nothing is sent
         // for either picture.
         d.pictureUploaded(Picture::Cover, false, cover);
       },
       Value::object()},
      {"cover only",
       [&](EditInfoDraft& d) { d.pictureUploaded(Picture::Cover, true, cover); },
       {{"background", cover}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditInfoDraft draft;
    c.edit(draft);
    Value expected = signIn;
    // The case's fields are laid over the sign-in copy, so a case key that matched a sign-in key
    // would replace it.
    for (const auto& [key, value] : c.sent.items()) expected[key] = value;
    EXPECT_EQ(draft.saveParameters(signIn), expected);
    // The notice carries the same fields, the tags as records.
    const Value notice = draft.noticeDictionary();
    for (const auto& [key, value] : c.sent.items()) {
      // Tags go out as a comma list but are announced as records; only the first record's "id" and
      // "tag_name" are compared with the first tag.
      if (key == "tags") {
        EXPECT_EQ(notice["tags"].size(), draft.updateTags->size());
        EXPECT_EQ(notice["tags"][0]["id"], draft.updateTags->front()->tid.value());
        EXPECT_EQ(notice["tags"][0]["tag_name"], draft.updateTags->front()->name.value());
      } else {
        EXPECT_EQ(notice[key], value) << key;
      }
    }
    // The size check keeps sign-in fields and untouched fields out of the notice; the "nothing"
    // case, for one, must give an empty notice.
    EXPECT_EQ(notice.size(), c.sent.size());
  }
}

// Names are 32 lowercase hex digits, then "-ic" for the avatar or "-bg" for the cover, then
// ".jpg"; the user id passed in does not show in the checked shape.
TEST_F(EditInfoDraftTest, PictureFilesAreNamedPerUserAndStoredInTheirBucket) {
  const std::regex shape("[0-9a-f]{32}-(ic|bg)\\.jpg");
  const std::string avatar = EditInfoDraft::pictureFileName("10086", Picture::Avatar);
  const std::string cover = EditInfoDraft::pictureFileName("10086", Picture::Cover);
  EXPECT_TRUE(std::regex_match(avatar, shape)) << avatar;
  EXPECT_TRUE(avatar.ends_with("-ic.jpg"));
  EXPECT_TRUE(cover.ends_with("-bg.jpg"));
  // A second call with the same user and picture must give a different name.
  EXPECT_NE(EditInfoDraft::pictureFileName("10086", Picture::Avatar), avatar) << "a fresh picture id each time";
  // The avatar is 300 pixels and the cover 640; the editor tests expect square pictures of these
  // sizes on the form and in the store.
  EXPECT_EQ(EditInfoDraft::spec(Picture::Avatar).pixels, 300);
  EXPECT_EQ(EditInfoDraft::spec(Picture::Cover).pixels, 640);
  // An address is the bucket's host from the settings pattern, a slash, then the file name.
  EXPECT_EQ(EditInfoDraft::publicAddress(Picture::Avatar, avatar), "http://kavelin-ic.localhost:8080/" + avatar);
  EXPECT_EQ(EditInfoDraft::publicAddress(Picture::Cover, cover), "http://kavelin-bg.localhost:8080/" + cover);
}

// Codes 3, 5 and 6 have their own texts; code 0 and a missing code share the connection-error
// text.
TEST_F(EditInfoDraftTest, EachAnswerHasItsOverlayText) {
  const std::pair<std::optional<long>, const char*> cases[] = {{3, "修改资料成功"},
                                                               {5, "修改资料失败，用户名已存在"},
                                                               {6, "修改资料失败，用户名不能为空"},
                                                               {0, "服务器连接异常，请稍后再试"},
                                                               {std::nullopt, "服务器连接异常，请稍后再试"}};
  for (const auto& [code, text] : cases) EXPECT_EQ(EditInfoDraft::saveAnswerText(code), text);
}

}  // namespace
