// The state files of the stand-ins: written owner-only with their version, read back whole, and
// an unreadable one set aside with an error while its reader starts empty.
#include "services/state_file/stand_in_state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

class StandInStateFileTest : public kvtest::TestEnvironment {
 protected:
  fs::path file() { return scratch("state") / "kept" / "state.json"; }
  // The file must carry version 2; TestDomain and 7 are the domain and code of the error a failed
  // read returns, as the second test checks.
  svc::StandInStateFile state() { return {file(), 2, "test state", "TestDomain", 7}; }
  // Loads into `names` as a stand-in would; `reset` empties them.
  std::optional<fnd::Error> load(std::vector<std::string>& names) {
    // load takes a reader for the parsed object and a reset that runs when reading fails, so names
    // read before a bad field are cleared.
    return state().load(
        [&](const fnd::Value& s) {
          for (const auto& n : s.at("names")) names.push_back(n.at("name").get<std::string>());
        },
        [&] { names.clear(); });
  }
};

TEST_F(StandInStateFileTest, WrittenOwnerOnlyAndReadBackWithItsVersion) {
  std::vector<std::string> names;
  EXPECT_FALSE(load(names)) << "no file yet: nothing to read";
  EXPECT_TRUE(names.empty());

  // The second name holds a byte that is not valid UTF-8; it is saved anyway and read back with
  // the replacement character in its place.
  ASSERT_TRUE(state().save({{"names", {{{"name", "林小满"}}, {{"name", "bad \xFF byte"}}}}}).ok());
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // Masking with 0777 keeps only the permission bits, which must be owner read and write for the
  // file and owner-only for its folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  EXPECT_FALSE(load(names));
  EXPECT_EQ(names, (std::vector<std::string>{"林小满", "bad \xEF\xBF\xBD byte"}));
}

TEST_F(StandInStateFileTest, AnUnreadableFileIsSetAsideAndTheReaderStartsEmpty) {
  // The bad cases are text that is not JSON, JSON that is not an object, no version, the wrong
  // version, and a name that is not a string after a good one.
  for (const char* bad : {"{not json", "[]", R"({"names": []})", R"({"version": 1, "names": []})",
                          R"({"version": 2, "names": [{"name": "a"}, {"name": 5}]})"}) {
    SCOPED_TRACE(bad);
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::trunc) << bad;
    std::vector<std::string> names;
    const auto error = load(names);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "TestDomain");
    EXPECT_EQ(error->code, 7);
    EXPECT_NE(error->message.find("moved aside"), std::string::npos) << error->message;
    EXPECT_TRUE(names.empty()) << "what was read before the bad field is dropped";
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(fs::exists(fs::path(file().string() + ".corrupt")));
  }
}

}  // namespace
