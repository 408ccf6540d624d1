/*
 * Tests the shared FileDownloader against a loopback TestServer. startDownload takes a URL, a
 * target folder and progress, error and completion callbacks, and it names the file from the URL's
 * last path segment. The download keeps running after the caller drops its handle. The cases are:
 * a full download that replaces an older file, a cancel halfway through, server and connection
 * failures, and names that must stay inside the folder. Each case expects exactly one completion,
 * with finished false on cancel or failure, and no file left over when a download does not finish.
 */
#include "services/file_download/file_downloader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/url_error.h"
#include "tests/net/test_server.h"
#include "tests/support/test_env.h"

namespace {

using fnd::RunLoop;
using svc::FileDownload;
using svc::FileDownloader;

// A body of `size` bytes that is not all alike.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  // Byte i is 'a' + (i * 7) % 26; for example i = 4 gives 28 % 26 = 2, which is 'c'. Because 7 and
  // 26 share no factor, every run of 26 bytes covers all 26 letters.
  for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7) % 26);
  return bytes;
}

// What the callbacks of one download saw.
struct Seen {
  // Pairs of received and expected byte counts, in the order the progress callback reported them.
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  std::vector<fnd::Error> errors;
  int completions = 0;
  bool finished = false;
  std::filesystem::path file;
  // This turns false as soon as any callback runs off the main thread, and it stays false.
  bool allOnMain = true;
};

class FileDownloaderTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // The body is 256 KiB, enough for several progress reports.
    body = pattern(256 * 1024);
    auto& routes = server.routes();
    routes.Get("/files/pack.zip",
               [this](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/zip"); });
    // Sends the first half, then waits for the test before the rest.
    routes.Get("/files/stalls.zip", [this](const httplib::Request&, httplib::Response& res) {
      // The provider is called again with a growing offset, so the first call sends the first half
      // and a later call sends the rest.
      res.set_content_provider(body.size(), "application/zip", [this](size_t offset, size_t, httplib::DataSink& sink) {
        // For the 262144-byte body, half is 131072.
        const size_t half = body.size() / 2;
        if (offset < half) return sink.write(body.data(), half);
        // This blocks the server's handler until the test calls release(), so the client stays
        // stuck at half the body.
        server.hold();
        return sink.write(body.data() + half, body.size() - half);
      });
    });
  }

  // The callbacks hold `seen` by reference, so `seen` must outlive the download; each test runs
  // the loop to idle before it goes out of scope.
  std::shared_ptr<FileDownload> start(const std::string& path, Seen& seen) {
    return FileDownloader::sharedDownloader()->startDownload(
        *fnd::URL::parse(server.url(path)), folder(),
        [&seen](std::int64_t received, std::int64_t expected) {
          seen.allOnMain = seen.allOnMain && RunLoop::isMainThread();
          seen.progress.emplace_back(received, expected);
        },
        [&seen](const fnd::Error& error) {
          seen.allOnMain = seen.allOnMain && RunLoop::isMainThread();
          seen.errors.push_back(error);
        },
        [&seen](bool finished, const std::filesystem::path& file) {
          seen.allOnMain = seen.allOnMain && RunLoop::isMainThread();
          ++seen.completions;
          seen.finished = finished;
          seen.file = file;
        });
  }

  std::filesystem::path folder() const { return fnd::Sandbox::tmp() / "watermark"; }
  // What is left in the folder and of partial files in tmp.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    // Partial files are written in tmp itself, outside the folder; directories, including the
    // target folder inside tmp, are skipped.
    for (const auto& dir : {folder(), fnd::Sandbox::tmp()}) {
      auto listed = fnd::files::list(dir);
      // A folder that does not exist yet just adds nothing.
      if (!listed) continue;
      for (const auto& name : *listed)
        if (!fnd::files::isDirectory(dir / name)) names.push_back(name);
    }
    return names;
  }

  std::string body;
  kvtest::TestServer server;
  RunLoop& loop = RunLoop::main();
};

TEST_F(FileDownloaderTest, SavesTheWholeFileUnderItsNameWithProgress) {
  ASSERT_TRUE(fnd::files::createDirectories(folder()));
  // An existing file with other content must be replaced, not kept or renamed.
  ASSERT_TRUE(fnd::files::writeAtomically(folder() / "pack.zip", "an older pack"));
  Seen seen;
  auto download = start("/files/pack.zip", seen);
  EXPECT_EQ(download->destination(), folder() / "pack.zip");
  download.reset();  // the downloader keeps it running
  loop.runUntilIdle();

  EXPECT_EQ(seen.completions, 1);
  EXPECT_TRUE(seen.finished);
  EXPECT_TRUE(seen.errors.empty());
  EXPECT_TRUE(seen.allOnMain);
  EXPECT_EQ(seen.file, folder() / "pack.zip");
  EXPECT_EQ(*fnd::files::read(seen.file), body);
  ASSERT_FALSE(seen.progress.empty());
  const auto size = std::int64_t(body.size());
  EXPECT_EQ(seen.progress.back(), std::make_pair(size, size));
  // Only the finished file remains: the old content is replaced and no partial file is left in
  // tmp.
  EXPECT_EQ(leftovers(), std::vector<std::string>{"pack.zip"});
  EXPECT_EQ(FileDownloader::sharedDownloader()->downloadCount(), 0u);
}

TEST_F(FileDownloaderTest, CancelledHalfwayLeavesNoFile) {
  Seen seen;
  std::shared_ptr<FileDownload> download;
  bool partialSeen = false;
  download = FileDownloader::sharedDownloader()->startDownload(
      *fnd::URL::parse(server.url("/files/stalls.zip")), folder(),
      [&](std::int64_t received, std::int64_t expected) {
        // The state check stops progress reports that arrive after the cancel from cancelling
        // again; cancelling starts once received reaches expected / 2, which is 131072 bytes here.
        if (download->state() != FileDownload::State::Running || received < expected / 2) return;
        // Half of it is on disk, as a partial file outside the folder.
        for (const auto& name : leftovers()) partialSeen = partialSeen || name.ends_with(".part");
        download->cancel();
      },
      [&](const fnd::Error& error) { seen.errors.push_back(error); },
      [&](bool finished, const std::filesystem::path& file) {
        ++seen.completions;
        seen.finished = finished;
        seen.file = file;
      });
  // The server is released only after the loop goes idle, so the held handler can finish its
  // response.
  loop.runUntilIdle();
  server.release();

  EXPECT_TRUE(partialSeen);
  EXPECT_EQ(download->state(), FileDownload::State::Cancelled);
  EXPECT_EQ(seen.completions, 1);
  EXPECT_FALSE(seen.finished);
  EXPECT_TRUE(seen.errors.empty());  // a cancel is not an error
  // Completion still names the destination even though nothing was saved there.
  EXPECT_EQ(seen.file, folder() / "stalls.zip");
  EXPECT_TRUE(leftovers().empty());
  // A download that is already cancelled does not complete a second time.
  download->cancel();  // too late: changes nothing
  loop.runUntilIdle();
  EXPECT_EQ(seen.completions, 1);
}

TEST_F(FileDownloaderTest, FailuresReportTheErrorAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::string url;
    long code;
  };
  const Case cases[] = {
      {"missing", server.url("/files/missing.zip"), net::urlerror::kBadServerResponse},
      {"nobody listening", "http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort()) + "/files/pack.zip",
       net::urlerror::kCannotConnectToHost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    // An empty progress callback is accepted.
    auto download = FileDownloader::sharedDownloader()->startDownload(
        *fnd::URL::parse(c.url), folder(), {}, [&](const fnd::Error& error) { seen.errors.push_back(error); },
        [&](bool finished, const std::filesystem::path&) {
          ++seen.completions;
          seen.finished = finished;
        });
    loop.runUntilIdle();
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].code, c.code);
    EXPECT_EQ(seen.completions, 1);
    EXPECT_FALSE(seen.finished);
    EXPECT_EQ(download->state(), FileDownload::State::Failed);
    EXPECT_TRUE(leftovers().empty());
  }
}

// The server names the file through its URL; no name may lead out of the folder.
TEST_F(FileDownloaderTest, FileNamesStayInTheFolder) {
  // A percent-encoded UTF-8 name is decoded; encoded slashes, ".." and an empty last segment all
  // fall back to "download".
  const std::pair<const char*, const char*> cases[] = {
      {"/files/pack.zip", "pack.zip"},
      {"/files/%E6%B0%B4%E5%8D%B0.zip", "水印.zip"},
      {"/files/..%2F..%2Fescape.zip", "download"},
      {"/files/..", "download"},
      {"/files/", "download"},
  };
  std::array<Seen, std::size(cases)> seen;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& [path, name] = cases[i];
    SCOPED_TRACE(path);
    auto download = start(path, seen[i]);
    // The destination is fixed when the download starts, before any bytes arrive.
    EXPECT_EQ(download->destination(), folder() / name);
    // Each download is cancelled at once; the array keeps every Seen alive until the loop has run
    // their callbacks.
    download->cancel();
  }
  loop.runUntilIdle();
  EXPECT_TRUE(leftovers().empty());
}

}  // namespace
