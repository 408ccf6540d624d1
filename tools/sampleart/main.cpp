// kavelin-sample-art OUT-DIR USERS-JSON
// Draws the development server's sample images into OUT-DIR: photo-01..20.jpg, cover-01..08.jpg
// and avatar-<id>.png for every user of USERS-JSON. The same input gives the same bytes.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/sampleart/avatars.h"
#include "tools/sampleart/canvas.h"
#include "tools/sampleart/scenes.h"

namespace {

constexpr int kJpegQuality = 85;

int fail(const std::string& message) {
  std::fprintf(stderr, "kavelin-sample-art: %s\n", message.c_str());
  return 1;
}

// Writes the surface (and destroys it); "" or the error.
std::string writeAndRelease(cairo_surface_t* surface, const std::filesystem::path& file, bool png) {
  std::string error;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = file.string() + ": " + cairo_status_to_string(cairo_surface_status(surface));
  } else {
    error = png ? sampleart::writePng(surface, file.string())
                : sampleart::writeJpeg(surface, file.string(), kJpegQuality);
  }
  cairo_surface_destroy(surface);
  return error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kavelin-sample-art OUT-DIR USERS-JSON\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string usersFile = argv[2];

  // The users come first: a bad file stops the run before anything is written.
  std::ifstream in(usersFile, std::ios::binary);
  if (!in) return fail(usersFile + ": cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) return fail(usersFile + ": cannot be read");
  std::string error;
  const auto users = sampleart::parseUsers(text, error);
  if (!error.empty()) return fail(usersFile + ": " + error);

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec || !std::filesystem::is_directory(out)) {
    return fail(out.string() + ": cannot make the folder" + (ec ? " (" + ec.message() + ")" : ""));
  }

  // The scenes are independent, so they are drawn on a few threads; each has its own seeded
  // randomness, so the order they finish in changes nothing.
  std::vector<const sampleart::Picture*> pictures;
  for (const auto* list : {&sampleart::photos(), &sampleart::covers()}) {
    for (const auto& picture : *list) pictures.push_back(&picture);
  }
  std::vector<std::string> errors(pictures.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < pictures.size();) {
      errors[i] = writeAndRelease(sampleart::render(*pictures[i]), out / pictures[i]->file, false);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  for (const auto& e : errors) {
    if (!e.empty()) return fail(e);
  }
  for (const auto& user : users) {
    error = writeAndRelease(sampleart::renderAvatar(user), out / ("avatar-" + user.id + ".png"), true);
    if (!error.empty()) return fail(error);
  }
  return 0;
}
