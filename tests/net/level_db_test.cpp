#include "platform/net/level_db.h"

#include <leveldb/db.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/sandbox.h"
#include "tests/support/file_owner.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
using net::LevelDB;

class LevelDBTest : public kvtest::TestEnvironment {
 protected:
  void TearDown() override {
    net::testing::simulateFullDisk(false);
    kvtest::TestEnvironment::TearDown();
  }

  std::shared_ptr<LevelDB> open(const std::string& name, LevelDB::Options options = {}) {
    auto db = LevelDB::open(name, options);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
    return db.ok() ? *db : nullptr;
  }

  // Makes a database on disk that leveldb refuses to open as corrupt.
  void makeCorrupt(const std::string& name) {
    open(name)->put("k", 1);  // created, then closed
    std::ofstream(fnd::Sandbox::library() / name / "CURRENT", std::ios::trunc) << "garbage";
  }
};

TEST_F(LevelDBTest, StoresValuesByKeyAndKeepsThemAcrossReopen) {
  const Value archived{{"class", "PictureModel"}, {"object", {{"title", "早餐"}, {"likes", 3}}}};
  const Value binary = Value::binary({0x00, 0xff, 0x10});
  {
    auto db = open("urlcache");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->path(), fnd::Sandbox::library() / "urlcache");
    EXPECT_FALSE(db->has("a"));
    EXPECT_FALSE(db->get("a"));
    ASSERT_TRUE(db->put("a", archived).ok());
    ASSERT_TRUE(db->put("bin", binary).ok());
    ASSERT_TRUE(db->put("time", 1797033600.25).ok());
    ASSERT_TRUE(db->put("gone", "x").ok());
    ASSERT_TRUE(db->remove("gone").ok());
    ASSERT_TRUE(db->remove("never-there").ok());
    EXPECT_TRUE(db->has("a"));
    EXPECT_FALSE(db->has("gone"));
  }
  auto db = open("urlcache");
  ASSERT_TRUE(db);
  EXPECT_EQ(db->get("a"), archived);
  EXPECT_EQ(db->get("bin"), binary);
  EXPECT_EQ(db->get("time"), Value(1797033600.25));
  EXPECT_FALSE(db->get("gone"));
}

TEST_F(LevelDBTest, AnOwnerOnlyDatabaseKeepsItsFolderAndFilesToTheOwner) {
  LevelDB::Options options;
  options.ownerOnly = true;
  for (int launch = 0; launch < 2; ++launch) {  // reopening adds a new log, manifest and LOG.old
    auto db = open("userInfo", options);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->put("OAuthUserModel", Value{{"token", "t"}}).ok());
  }
  const auto folder = fnd::Sandbox::library() / "userInfo";
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms(0700));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all, std::filesystem::perms(0600))
        << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 5);
}

TEST_F(LevelDBTest, WriteBatchAppliesEveryChangeTogether) {
  auto db = open("urlcache");
  ASSERT_TRUE(db->put("old", 1).ok());
  LevelDB::WriteBatch batch;
  batch.put("timekey", 12.5);
  batch.put("key", Value{{"data", "答案"}});
  batch.remove("old");
  batch.put("key", Value{{"data", "newer"}});  // later changes in a batch win
  ASSERT_TRUE(db->write(batch).ok());

  EXPECT_EQ(db->get("timekey"), Value(12.5));
  EXPECT_EQ(db->get("key"), (Value{{"data", "newer"}}));
  EXPECT_FALSE(db->has("old"));
}

TEST_F(LevelDBTest, AValueThatDoesNotDecodeIsAMiss) {
  const auto path = fnd::Sandbox::library() / "urlcache";
  {
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* raw = nullptr;
    ASSERT_TRUE(leveldb::DB::Open(options, path.string(), &raw).ok());
    std::unique_ptr<leveldb::DB> db(raw);
    db->Put({}, "junk", std::string("\xff\x01 not cbor", 11));
    db->Put({}, "truncated", std::string("\xa1\x61", 2));  // a map whose key never ends
    // An array claiming 2^63 elements: the decoder throws on such sizes even when told not to.
    db->Put({}, "huge", std::string("\x9b\x7f\xff\xff\xff\xff\xff\xff\xfe", 9));
  }
  auto db = open("urlcache");
  for (const char* key : {"junk", "truncated", "huge"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(db->has(key));
    EXPECT_FALSE(db->get(key));
  }
  // A miss is just a miss: the key can be written again.
  ASSERT_TRUE(db->put("junk", "fine").ok());
  EXPECT_EQ(db->get("junk"), Value("fine"));
}

TEST_F(LevelDBTest, ACorruptCacheIsRecreatedAndAnyOtherOpenFailureIsAnError) {
  makeCorrupt("userInfo");
  auto refused = LevelDB::open("userInfo");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().domain, "leveldb");
  EXPECT_EQ(refused.error().code, LevelDB::kCorrupt);
  EXPECT_NE(refused.error().message.find("userInfo"), std::string::npos);

  makeCorrupt("urlcache");
  auto cache = open("urlcache", {.recreateIfCorrupt = true});
  ASSERT_TRUE(cache);
  EXPECT_FALSE(cache->has("k"));
  ASSERT_TRUE(cache->put("k", 2).ok());
  EXPECT_EQ(cache->get("k"), Value(2));

  // Already open (leveldb allows one holder), or a name that is not a plain file name.
  for (const char* name : {"urlcache", "", "..", "../escape", "a/b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LevelDB::open(name, {.recreateIfCorrupt = true}).ok());
  }
  EXPECT_EQ(cache->get("k"), Value(2));  // the open database was left alone
}

// A disk without space, or a folder of another user, refuses leveldb's writes as it opens a
// database: nothing says the database is damaged, so it is neither made anew nor set aside, and
// with `readOnlyIfUnwritable` it reads as stored while nothing can change it.
TEST_F(LevelDBTest, ADatabaseTheDiskWillNotWriteIsNotTakenForADamagedOne) {
  struct Case {
    const char* name;
    LevelDB::Options options;
    bool diskFull;  // else the folder is another user's, readable
    bool readOnly;  // opens read-only, else fails
  };
  const LevelDB::Options records{.ownerOnly = true, .setAsideIfCorrupt = true};
  const LevelDB::Options readOnlyRecords{.ownerOnly = true, .setAsideIfCorrupt = true, .readOnlyIfUnwritable = true};
  const Case cases[] = {
      {"a cache on a full disk", {.recreateIfCorrupt = true, .ownerOnly = true}, true, false},
      {"records on a full disk", records, true, false},
      {"records on a full disk, read-only", readOnlyRecords, true, true},
      {"records in another user's folder", records, false, false},
      {"records in another user's folder, read-only", readOnlyRecords, false, true},
  };
  const auto folder = fnd::Sandbox::library() / "store";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open("store", c.options)->put("k", "kept").ok());  // closed again, the value in its log
    std::optional<kvtest::WithoutRootOverrides> notRoot;
    if (c.diskFull) {
      net::testing::simulateFullDisk(true);
    } else if (kvtest::giveToAnotherUser(folder, /*readable=*/true)) {
      notRoot.emplace();
    } else {
      std::fprintf(stderr, "skipped: only root can give the folder to another user\n");
      std::filesystem::remove_all(folder);
      continue;
    }
    {
      auto opened = LevelDB::open("store", c.options);
      if (c.readOnly) {
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        auto db = *opened;
        EXPECT_TRUE(db->readOnly());
        EXPECT_EQ(db->get("k"), Value("kept"));
        for (const fnd::Status& refused : {db->put("k", "changed"), db->remove("k")}) {
          ASSERT_FALSE(refused.ok());
          EXPECT_EQ(refused.error().code, LevelDB::kUnwritable);
        }
        EXPECT_EQ(db->get("k"), Value("kept"));
      } else {
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().code, LevelDB::kUnwritable) << opened.error().message;
      }
    }
    notRoot.reset();
    net::testing::simulateFullDisk(false);
    if (!c.diskFull) kvtest::takeBack(folder);

    EXPECT_FALSE(std::filesystem::exists(LevelDB::corruptPathOf(folder)));
    auto db = open("store", c.options);
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->readOnly());
    EXPECT_EQ(db->get("k"), Value("kept")) << "nothing was lost";
    db.reset();
    std::filesystem::remove_all(folder);
  }
}

// A logout on a full disk: the read-only database's records leave the disk all the same.
TEST_F(LevelDBTest, RemoveAllTakesAReadOnlyDatabaseOffAFullDisk) {
  const LevelDB::Options options{.ownerOnly = true, .readOnlyIfUnwritable = true};
  ASSERT_TRUE(open("userInfo", options)->put("OAuthUserModel", Value{{"token", "tok-on-a-full-disk"}}).ok());
  net::testing::simulateFullDisk(true);
  auto db = open("userInfo", options);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->readOnly());
  EXPECT_FALSE(db->removeAll().ok()) << "nothing can be made anew on a full disk";
  net::testing::simulateFullDisk(false);
  EXPECT_EQ(kvtest::filesHolding(fnd::Sandbox::library(), "tok-on-a-full-disk"), std::vector<std::filesystem::path>());
  EXPECT_FALSE(db->has("OAuthUserModel"));

  // With space again, the next removal makes it anew where it was, taking writes.
  ASSERT_TRUE(db->removeAll().ok());
  EXPECT_FALSE(db->readOnly());
  ASSERT_TRUE(db->put("after", 1).ok());
  EXPECT_EQ(db->get("after"), Value(1));
}

// A removal only hides a value until a compaction reaches it; removing everything must leave
// none of it in any file, wherever leveldb had put it: the live log, a table made from the log
// of an earlier run, a table holding both a value and its removal.
TEST_F(LevelDBTest, RemoveAllLeavesNoRemovedBytesInTheFilesAndAWorkingEmptyDatabase) {
  const std::string secret = "tok-4f9a1c77e2b04d58";
  struct Case {
    const char* name;
    bool reopenBeforeRemoving;  // the value went from the log into a table
    bool removeFirst;           // the value was removed (and so only hidden) before
    bool ownerOnly;
  };
  const Case cases[] = {
      {"in the log", false, false, false},
      {"in a table from an earlier run", true, false, true},
      {"removed in the same run", false, true, true},
      {"removed after a relaunch", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.ownerOnly ? "userInfo" : "urlcache";
    const LevelDB::Options options{.ownerOnly = c.ownerOnly};
    auto db = open(name, options);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->put("OAuthUserModel", Value{{"token", secret}}).ok());
    ASSERT_TRUE(db->put("sina", Value{{"bind_sina_token", secret}}).ok());
    if (c.reopenBeforeRemoving) {
      db.reset();
      db = open(name, options);
      ASSERT_TRUE(db);
    }
    if (c.removeFirst) {
      ASSERT_TRUE(db->remove("OAuthUserModel").ok());
      ASSERT_TRUE(db->remove("sina").ok());
      ASSERT_FALSE(kvtest::filesHolding(db->path(), secret).empty()) << "the case shows nothing";
    }

    ASSERT_TRUE(db->removeAll().ok());
    EXPECT_EQ(kvtest::filesHolding(fnd::Sandbox::library(), secret), std::vector<std::filesystem::path>());
    EXPECT_FALSE(db->has("OAuthUserModel"));
    EXPECT_FALSE(db->get("sina"));
    if (c.ownerOnly) {
      EXPECT_EQ(kvtest::fileMode(db->path()), 0700u);
    }
    ASSERT_TRUE(db->put("after", 1).ok());
    db.reset();
    db = open(name, options);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->get("after"), Value(1));
    EXPECT_FALSE(db->has("sina"));
    db.reset();
    std::filesystem::remove_all(fnd::Sandbox::library() / name);
  }
}

// A removal cut short after the database was moved aside: the next open deletes what was left.
TEST_F(LevelDBTest, OpenDeletesWhatAnInterruptedRemoveAllLeftBehind) {
  const auto library = fnd::Sandbox::library();
  open("userInfo", {.ownerOnly = true})->put("OAuthUserModel", Value{{"token", "tok-left-behind"}});
  std::filesystem::rename(library / "userInfo", library / "userInfo.removed");

  auto db = open("userInfo", {.ownerOnly = true});
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->has("OAuthUserModel"));
  EXPECT_FALSE(std::filesystem::exists(library / "userInfo.removed"));
  EXPECT_TRUE(kvtest::filesHolding(library, "tok-left-behind").empty());
}

// Calls from other threads wait while the database is closed and made anew.
TEST_F(LevelDBTest, RemoveAllIsSafeWhileOtherThreadsReadAndWrite) {
  auto db = open("urlcache");
  ASSERT_TRUE(db);
  std::thread other([db] {
    for (int i = 0; i < 2000; ++i) {
      EXPECT_TRUE(db->put("k", i).ok());
      auto value = db->get("k");
      if (value) {
        EXPECT_LE(value->get<int>(), i);
      }
    }
  });
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(db->removeAll().ok());
  other.join();
  EXPECT_TRUE(db->put("k", -1).ok());
  EXPECT_EQ(db->get("k"), Value(-1));
}

}  // namespace
