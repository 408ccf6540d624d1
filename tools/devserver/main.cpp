// kavelin-devserver: the development server as a program. Serves until SIGINT or SIGTERM.
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/command_line.h"
#include "platform/foundation/settings.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/signing.h"

namespace {

// Printed to stdout when help is asked for (exit 0) and to stderr after every refused command
// line.
constexpr char kUsage[] =
    "usage: kavelin-devserver [--port N] [--data DIR] [--images DIR] [--packs DIR]\n"
    "                         [--settings FILE] [--state FILE] [--faults FILE]\n"
    "                         [--clock-offset S] [--utc-offset +HH:MM]\n"
    "  --port N         port on 127.0.0.1 (default 8080; 0 picks a free one)\n"
    "  --data DIR       sample data folder (default tools/devserver/data)\n"
    "  --images DIR     the images it serves (default: the ones the build drew)\n"
    "  --packs DIR      the watermark packs it serves (default: the ones the build made)\n"
    "  --settings FILE  settings with the signing keys (default resources/settings.json)\n"
    "  --state FILE     keep the community's changes in FILE across runs\n"
    "  --faults FILE    answer with the faults FILE lists (see README.md)\n"
    "  --clock-offset S tell the time S seconds after the machine's clock (+S or S ahead, -S behind)\n"
    "  --utc-offset Z   write the answers' times in the zone +HH:MM or -HH:MM from UTC\n"
    "                   (default: the machine's local zone)\n";

// A command line it cannot run with: named, over the usage, as the kavelin program does.
int refuse(const std::string& problem) {
  // Exit code 2 means a bad command line; failures after parsing (settings, keys, faults, start)
  // exit with 1.
  std::fprintf(stderr, "kavelin-devserver: %s\n", problem.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The defaults come from the build-time macros, so an unconfigured run uses the tree's own
  // sample data, images, packs and settings.
  const std::filesystem::path source(KV_SOURCE_DIR);
  std::filesystem::path data = source / "tools/devserver/data";
  std::filesystem::path images = KV_DEVSERVER_IMAGES_DIR;
  std::filesystem::path packs = KV_DEVSERVER_PACKS_DIR;
  std::filesystem::path settingsFile = source / "resources/settings.json";
  std::filesystem::path stateFile, faultsFile;
  // Only a settings path given on the command line is checked for existence here; the default path
  // goes straight to Settings::load and is judged by its error().
  bool settingsGiven = false;
  double clockOffset = 0;
  std::optional<long> utcOffset;
  int port = 8080;
  const auto line = fnd::CommandLine::read(argc, argv, {},
                                           {"--port", "--data", "--images", "--packs", "--state", "--faults",
                                            "--clock-offset", "--utc-offset", "--settings"});
  if (line.helpAsked) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!line.problem.empty()) return refuse(line.problem);
  for (const auto& [arg, value] : line.options) {
    if (arg == "--port") {
      // from_chars must consume the whole value, so "80x" is refused; "-1" parses but fails the
      // range check, and 0 is accepted, for the server to pick a free port.
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
        return refuse("--port needs a number from 0 to 65535");
    } else if (arg == "--data") {
      data = value;
    } else if (arg == "--images") {
      images = value;
    } else if (arg == "--packs") {
      packs = value;
    } else if (arg == "--state") {
      stateFile = value;
    } else if (arg == "--faults") {
      faultsFile = value;
    } else if (arg == "--clock-offset") {
      auto seconds = devserver::clockOffsetFrom(value);
      if (!seconds) return refuse("--clock-offset needs a number of seconds");
      clockOffset = *seconds;
    } else if (arg == "--utc-offset") {
      // utcOffset stays empty unless this option is given, which the usage text describes as the
      // machine's local zone.
      utcOffset = devserver::utcOffsetFrom(value);
      if (!utcOffset) return refuse("--utc-offset needs +HH:MM or -HH:MM");
    } else if (arg == "--settings") {
      settingsFile = value;
      settingsGiven = true;
    }
  }

  if (settingsGiven && !std::filesystem::is_regular_file(settingsFile)) {
    std::fprintf(stderr, "kavelin-devserver: no settings file at %s\n", settingsFile.c_str());
    return 1;
  }
  const fnd::Settings settings = fnd::Settings::load(settingsFile.string());
  if (!settings.error().empty()) {
    std::fprintf(stderr, "kavelin-devserver: %s\n", settings.error().c_str());
    return 1;
  }
  // Fails when either "signing.appid" or "signing.secret" is missing or empty, and the message
  // names the settings file.
  const auto keys = devserver::signingKeys(settings);
  if (!keys) {
    std::fprintf(stderr, "kavelin-devserver: %s (%s)\n", keys.error().message.c_str(), settingsFile.c_str());
    return 1;
  }

  // Block the stop signals before any thread starts, so every server thread inherits the mask
  // and only the sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This runs before DevServer is constructed or started below, which is what makes the
  // inheritance described above hold.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  devserver::Options options{.dataDir = data,
                             .appId = keys->appId,
                             .secret = keys->secret,
                             .port = port,
                             .imagesDir = images,
                             .packsDir = packs,
                             .stateFile = stateFile,
                             .utcOffset = utcOffset};
  // A clock is installed only for a non-zero offset; it returns seconds since the epoch plus the
  // offset, so -3600 tells the time an hour behind.
  if (clockOffset != 0)
    options.clock = [clockOffset] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + clockOffset;
    };
  if (!faultsFile.empty()) {
    auto plan = devserver::FaultPlan::load(faultsFile);
    if (!plan) {
      std::fprintf(stderr, "kavelin-devserver: %s\n", plan.error().message.c_str());
      return 1;
    }
    // The loaded plan is copied into the options through FaultPlan's locking copy assignment.
    options.faults = *plan;
  }
  devserver::DevServer server(std::move(options));
  // A failed start, for example a port already in use, exits with 1 before anything is printed
  // about serving.
  if (auto status = server.start(); !status) {
    std::fprintf(stderr, "kavelin-devserver: %s\n", status.error().message.c_str());
    return 1;
  }
  // server.origin() is printed rather than the requested port, because with --port 0 only the
  // server knows the port it chose.
  std::fprintf(stderr, "kavelin-devserver: serving %s at %s\n", data.c_str(), server.origin().c_str());

  int signal = 0;
  // Because SIGINT and SIGTERM are blocked in every thread, they stay pending until this call
  // takes one; only these two are in the set, so anything other than SIGINT is SIGTERM.
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "kavelin-devserver: stopping (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  server.stop();
  return 0;
}
