// The development server's sample images: the build's folder holds every photo, cover and
// avatar in its format and size; the pictures are real, distinct scenes; avatars are discs
// with the user's initial; a bad users file stops the tool before it writes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/image.h"
#include "tests/bundle/tool_run.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

using kvtest::readFile;
using kvtest::ToolRun;

// Opens in binary mode and truncates, so the file holds exactly `text`. It writes the users files
// and also the empty plain file that later blocks an output folder.
void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// The sample-art tool takes the output folder first and the users file second. Its stderr lands in
// `errFile`, and `status` stays -1 unless the process exits normally.
ToolRun runTool(const fs::path& outDir, const fs::path& users, const fs::path& errFile) {
  return kvtest::runTool(KV_SAMPLE_ART_TOOL, {outDir.string(), users.string()}, errFile);
}

// Pads the number to two digits: stem "photo" with i = 3 gives "photo-03.jpg". The 32-byte buffer
// is ample for the "photo" and "cover" stems used here.
std::string numbered(const std::string& stem, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%02d.jpg", stem.c_str(), i);
  return name;
}

// Checks the JPEG start-of-image marker FF D8. The casts are needed because `char` may be signed,
// and then `bytes[0] == 0xFF` would never hold.
bool isJpeg(const std::string& bytes) {
  return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8;
}

// `rfind` starting at position 0 can only match at the very start, so this is a starts-with test
// for the eight-byte PNG signature.
bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// A small grey thumbnail (16 x 16 cell means), to compare pictures by what they show.
std::vector<double> thumbnail(const gfx::Image& image) {
  // Each pixel's weighted grey value goes to cell (y*16/h, x*16/w), divided by the pixels per
  // cell. For a 640 x 640 photo, x = 100 lands in column 2 and each of the 40 x 40 pixels adds
  // 1/1600 of its grey. Every cell thus ends up as a mean grey on a 0..255 scale.
  const int n = 16, w = image.pixelWidth(), h = image.pixelHeight();
  std::vector<double> cells(n * n, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto p = image.pixel(x, y);
      cells[(y * n / h) * n + x * n / w] += (p.r * 0.3 + p.g * 0.59 + p.b * 0.11) / ((w / n) * (h / n));
    }
  }
  return cells;
}

// Population standard deviation of the cell means. Each term is divided by the count inside the
// loop, and an empty vector gives 0.
double spread(const std::vector<double>& v) {
  double mean = 0, var = 0;
  for (double x : v) mean += x / v.size();
  for (double x : v) var += (x - mean) * (x - mean) / v.size();
  return std::sqrt(var);
}

// Requires full opacity and all three channels above 235. Anti-aliased letter edges that blend
// into the disc colour therefore do not count as white.
bool isWhite(gfx::RGBA p) { return p.a == 255 && p.r > 235 && p.g > 235 && p.b > 235; }

// One entry per pixel in row-major order. This lets two masks of equal-sized images be compared
// index by index.
std::vector<bool> whiteMask(const gfx::Image& image) {
  std::vector<bool> mask;
  for (int y = 0; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) mask.push_back(isWhite(image.pixel(x, y)));
  }
  return mask;
}

// How many pixels are white in one picture and not in the other.
int maskDifference(const gfx::Image& a, const gfx::Image& b) {
  // Walks positions in lockstep, so both images are expected to share dimensions; all avatars here
  // are 160 x 160.
  const auto ma = whiteMask(a), mb = whiteMask(b);
  int n = 0;
  for (size_t i = 0; i < ma.size(); ++i) n += ma[i] != mb[i];
  return n;
}

class SampleArtTest : public kvtest::TestEnvironment {};

TEST_F(SampleArtTest, BuildFolderHoldsEveryPhotoCoverAndAvatarInItsSizeAndFormat) {
  // The folder the build fills, checked as it stands, without running the tool again.
  const fs::path folder = KV_DEVSERVER_IMAGES_DIR;
  std::map<std::string, std::pair<int, int>> expected;
  // Maps file name to (width, height): 20 square photos of 640 and 8 covers of 750 x 500.
  for (int i = 1; i <= 20; ++i) expected[numbered("photo", i)] = {640, 640};
  for (int i = 1; i <= 8; ++i) expected[numbered("cover", i)] = {750, 500};
  const auto users = nlohmann::json::parse(readFile(kvtest::sourceDir() / "tools/devserver/data/store/users.json"));
  ASSERT_FALSE(users.empty());
  // Entries without "id" get no avatar. An id must be a JSON string, or `get<std::string>()`
  // throws.
  for (const auto& user : users) {
    if (user.contains("id")) expected["avatar-" + user["id"].get<std::string>() + ".png"] = {160, 160};
  }

  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(folder)) present.insert(entry.path().filename().string());
  std::set<std::string> names;
  for (const auto& [name, size] : expected) names.insert(name);
  // Comparing the two sets catches missing files and extra files alike.
  EXPECT_EQ(present, names) << "nothing missing, nothing left over";

  for (const auto& [name, size] : expected) {
    SCOPED_TRACE(name);
    const std::string bytes = readFile(folder / name);
    // The extension alone decides the format: ".png" must carry the PNG signature, and every other
    // name must be a JPEG.
    EXPECT_TRUE(name.ends_with(".png") ? isPng(bytes) : isJpeg(bytes));
    auto image = gfx::Image::fromFile(folder / name, 1);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ((*image)->pixelWidth(), size.first);
    EXPECT_EQ((*image)->pixelHeight(), size.second);
  }
}

TEST_F(SampleArtTest, PhotosAndCoversAreDistinctScenesWithDetail) {
  const fs::path folder = KV_DEVSERVER_IMAGES_DIR;
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back(numbered("photo", i));
  for (int i = 1; i <= 8; ++i) names.push_back(numbered("cover", i));
  std::vector<std::vector<double>> thumbs;
  for (const auto& name : names) {
    auto image = gfx::Image::fromFile(folder / name, 1);
    ASSERT_TRUE(image) << name;
    thumbs.push_back(thumbnail(**image));
    // Not a flat fill: light, shadow and objects make the picture vary across its area.
    EXPECT_GT(spread(thumbs.back()), 10) << name;
  }
  // Compares every pair once, 28 images giving 378 pairs, by the mean absolute difference of their
  // grey cells. Pairs closer than 6 grey levels count as the same scene.
  for (size_t a = 0; a < thumbs.size(); ++a) {
    for (size_t b = a + 1; b < thumbs.size(); ++b) {
      double diff = 0;
      for (size_t i = 0; i < thumbs[a].size(); ++i) diff += std::abs(thumbs[a][i] - thumbs[b][i]) / thumbs[a].size();
      EXPECT_GT(diff, 6) << names[a] << " and " << names[b] << " show nearly the same picture";
    }
  }
}

TEST_F(SampleArtTest, AvatarsAreDiscsWithTheUpperCasedInitialAndTheSamePicturesEveryRun) {
  const fs::path users = scratch("in") / "users.json";
  // Two ids whose names share the initial M in different case, a CJK name, an entry without an id,
  // and an id without a name.
  writeFile(users, R"([
    {"id": "a1", "name": "mika"},
    {"id": "B-2", "name": "Mika"},
    {"id": "c_3", "name": "林小满"},
    {"id": "d4", "name": "Nora"},
    {"name": "no id, no picture"},
    {"id": "e5"}
  ])");
  const fs::path out = scratch("out") / "images";
  const ToolRun run = runTool(out, users, scratch("log") / "err.txt");
  ASSERT_EQ(run.status, 0) << run.err;

  std::map<std::string, gfx::ImagePtr> avatars;
  for (const char* id : {"a1", "B-2", "c_3", "d4", "e5"}) {
    SCOPED_TRACE(id);
    auto image = gfx::Image::fromFile(out / ("avatar-" + std::string(id) + ".png"), 1);
    ASSERT_TRUE(image);
    const gfx::Image& a = **image;
    ASSERT_EQ(a.pixelWidth(), 160);
    // The corners and (12, 12) lie outside the disc: (12, 12) is about 96 px from the centre (80,
    // 80). Points 4 px in from each edge midpoint lie inside it, at 76 px from the centre.
    for (auto [x, y] : {std::pair{0, 0}, {159, 0}, {0, 159}, {159, 159}, {12, 12}}) EXPECT_EQ(a.pixel(x, y).a, 0);
    for (auto [x, y] : {std::pair{80, 4}, {4, 80}, {155, 80}, {80, 155}}) EXPECT_EQ(a.pixel(x, y).a, 255);
    avatars[id] = *image;
  }
  // 20 photos + 8 covers + 5 avatars = 33 files. The entry without an id adds none.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 20 + 8 + 5)
      << "one avatar per entry with an id";

  // The initial is drawn large in white; a user without a name gets the bare disc.
  for (const char* id : {"a1", "c_3", "d4"}) {
    const auto mask = whiteMask(*avatars[id]);
    // 160 * 160 / 25 = 1024, so a drawn initial must whiten at least 4% of the avatar.
    EXPECT_GT(std::count(mask.begin(), mask.end(), true), 160 * 160 / 25) << id;
  }
  const auto bare = whiteMask(*avatars["e5"]);
  EXPECT_EQ(std::count(bare.begin(), bare.end(), true), 0);
  // "mika" is shown as "M", the same glyph as "Mika" (only its smoothed edge may blend with
  // another disc colour); other initials differ.
  EXPECT_LT(maskDifference(*avatars["a1"], *avatars["B-2"]), 40);
  // A clearly different letter changes far more pixels than the 40 allowed for the two "M"s.
  EXPECT_GT(maskDifference(*avatars["a1"], *avatars["d4"]), 600);
  EXPECT_GT(maskDifference(*avatars["a1"], *avatars["c_3"]), 600);
  // Each user's file is their own.
  std::set<std::string> bytes;
  // Identical files collapse in the set, so equal sizes mean five distinct files, including a1 and
  // B-2 with their shared glyph.
  for (const auto& [id, image] : avatars) bytes.insert(readFile(out / ("avatar-" + id + ".png")));
  EXPECT_EQ(bytes.size(), avatars.size());

  // Reproducible: this run drew the same bytes as the build did.
  for (int i = 1; i <= 20; ++i) {
    // Photos depend on nothing in the users file, so this run must reproduce the build's bytes
    // exactly.
    EXPECT_EQ(readFile(out / numbered("photo", i)), readFile(fs::path(KV_DEVSERVER_IMAGES_DIR) / numbered("photo", i)))
        << numbered("photo", i);
  }
}

TEST_F(SampleArtTest, ABadUsersFileOrFolderFailsWithAMessageAndWritesNothing) {
  struct Case {
    const char* what;
    const char* json;  // nullptr: the users file does not exist
  };
  const Case cases[] = {
      {"not JSON", "[{\"id\": \"1\""},
      {"not an array", R"({"id": "1", "name": "x"})"},
      {"an entry that is not an object", R"([{"id": "1", "name": "x"}, 7])"},
      {"an id that is a number", R"([{"id": 10086, "name": "x"}])"},
      {"an id leaving the folder", R"([{"id": "../x", "name": "x"}])"},
      {"an id with a slash", R"([{"id": "a/b", "name": "x"}])"},
      {"an id with a non-ASCII letter", R"([{"id": "林", "name": "x"}])"},
      {"an empty id", R"([{"id": "", "name": "x"}])"},
      {"a repeated id", R"([{"id": "7", "name": "x"}, {"id": "7", "name": "y"}])"},
      {"a missing file", nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own scratch folder, so output or a log left by one case cannot satisfy
    // another's checks.
    const fs::path dir = scratch("case" + std::to_string(n++));
    const fs::path users = dir / "users.json";
    if (c.json) writeFile(users, c.json);
    const ToolRun run = runTool(dir / "out", users, dir / "err.txt");
    EXPECT_EQ(run.status, 1);
    // The message must name the users file's path, including for the case where that file does not
    // exist.
    EXPECT_NE(run.err.find(users.string()), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
  }

  // An output folder that cannot be made (its parent is a file).
  const fs::path dir = scratch("blocked");
  writeFile(dir / "users.json", R"([{"id": "1", "name": "x"}])");
  writeFile(dir / "file", "");
  // `dir/file` is a regular file, so `dir/file/out` cannot be created even though the users file
  // is valid.
  const ToolRun run = runTool(dir / "file" / "out", dir / "users.json", dir / "err.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((dir / "file" / "out").string()), std::string::npos) << run.err;
}

}  // namespace
