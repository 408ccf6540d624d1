/*
 * Catches fatal signals after a start delay, leaves one small text report per crash in a folder,
 * and hands on old reports at the next start. startWithApiKey first runs handOnPreviousReports,
 * which logs each earlier .crash file to stderr and moves it under "reported", then posts
 * installHandlers on the main run loop. installHandlers copies the folder path into the global
 * gHandler and points the five signals at onCrash. onCrash calls writeReport, which builds the
 * text in fixed arrays with Buffer and appendUtcTime and writes it with open and write. gHandler
 * and gHandling are process-wide and shared by every reporter.
 */
#include "services/crash_reporter/stand_in_crash_reporter.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"

namespace svc {
namespace {

// Installed and restored together by index, so previous[i] in HandlerState belongs to kSignals[i].
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr const char kReportedFolder[] = "reported";
constexpr const char kReportExtension[] = ".crash";

// What the handler needs, prepared at install time so the handler only copies bytes.
struct HandlerState {
  char folder[PATH_MAX] = {};
  size_t folderLength = 0;
  // The actions in place when the handlers were last installed with no owner; later installs leave
  // these untouched.
  struct sigaction previous[kSignalCount] = {};
  const void* owner = nullptr;  // the reporter that installed the handlers, or null
};
HandlerState gHandler;
// Set by the first crash and never cleared, so at most one report is written per process even if
// further signals arrive.
volatile sig_atomic_t gHandling = 0;
// The handler runs here, so a stack overflow can still be reported.
alignas(16) char gAltStack[64 * 1024];

// --- Async-signal-safe text building: plain byte copies into a fixed buffer. ---

struct Buffer {
  char* data;
  size_t capacity;
  size_t length = 0;

  void append(const char* text, size_t count) {
    for (size_t i = 0; i < count && length + 1 < capacity; ++i) data[length++] = text[i];
    data[length] = '\0';
  }
  void append(const char* text) { append(text, std::strlen(text)); }
  // Digits are made lowest first and emitted in reverse; minDigits pads with leading zeros, so 7
  // with minDigits 2 gives "07", and 0 gives "0" because the loop body runs once.
  void appendNumber(unsigned long long value, int minDigits = 1) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = char('0' + value % 10);
      value /= 10;
    } while (value > 0 && n < 24);
    while (n < minDigits && n < 24) digits[n++] = '0';
    while (n > 0) append(&digits[--n], 1);
  }
};

// "YYYY-MM-DDTHH:MM:SSZ" from seconds since 1970 (days-to-civil, pure arithmetic).
void appendUtcTime(Buffer& out, long long seconds) {
  long long days = seconds / 86400, rest = seconds % 86400;
  // Negative seconds floor toward the earlier day: seconds -1 gives days 0 and rest -1, corrected
  // to rest 86399 and days -1, so the time prints 23:59:59 on the day before day 0.
  if (rest < 0) rest += 86400, --days;
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
  // mp 0 gives month 3 and mp 10 gives month 1; the year then adds one for months 1 and 2.
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2);
  out.appendNumber(static_cast<unsigned long long>(year), 4);
  out.append("-");
  out.appendNumber(month, 2);
  out.append("-");
  out.appendNumber(day, 2);
  out.append("T");
  out.appendNumber(rest / 3600, 2);
  out.append(":");
  out.appendNumber(rest / 60 % 60, 2);
  out.append(":");
  out.appendNumber(rest % 60, 2);
  out.append("Z");
}

void writeReport(int signal) {
  if (gHandler.folderLength == 0) return;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);

  // Text longer than 256 bytes is cut short by Buffer rather than overflowing.
  char text[256];
  Buffer report{text, sizeof text};
  report.append("signal: ");
  report.appendNumber(static_cast<unsigned>(signal));
  report.append(" (");
  report.append(StandInCrashReporter::signalName(signal));
  report.append(")\ntime: ");
  appendUtcTime(report, now.tv_sec);
  report.append("\nunix time: ");
  report.appendNumber(static_cast<unsigned long long>(now.tv_sec));
  report.append("\npid: ");
  report.appendNumber(static_cast<unsigned long long>(getpid()));
  report.append("\n");

  // "<folder>/<seconds>.crash", or "<seconds>-<n>.crash" when that name is taken.
  char pathBytes[PATH_MAX + 64];
  // O_EXCL never overwrites a report: a taken name (EEXIST) moves on to "<seconds>-1.crash" and so
  // on up to "-9", any other open failure gives up, and after ten taken names nothing is written.
  for (unsigned attempt = 0; attempt < 10; ++attempt) {
    Buffer path{pathBytes, sizeof pathBytes};
    path.append(gHandler.folder, gHandler.folderLength);
    path.append("/");
    path.appendNumber(static_cast<unsigned long long>(now.tv_sec));
    if (attempt > 0) {
      path.append("-");
      path.appendNumber(attempt);
    }
    path.append(kReportExtension);
    int fd = open(pathBytes, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    size_t written = 0;
    // write may take fewer bytes than asked; the loop continues from where it stopped and gives up
    // on an error or a zero count.
    while (written < report.length) {
      ssize_t n = write(fd, text + written, report.length - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    // Flushed before close because the signal is about to end the process.
    fsync(fd);
    close(fd);
    return;
  }
}

void onCrash(int signal) {
  const int savedErrno = errno;
  // A crash inside the report writing goes straight to the default action.
  if (!gHandling) {
    gHandling = 1;
    writeReport(signal);
  }
  // The default action is put back so the re-raised signal ends the process as it would have
  // without a reporter, instead of entering onCrash again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  errno = savedErrno;
  // Blocked until the handler returns; then the default action ends the process.
  raise(signal);
}

// %g drops a zero fraction, so 2.0 would print "2"; ".0" is then added to give "2.0", while "0.5",
// "1e+06", "nan" and "inf" are left as they are.
std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  std::string s = text;
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

const char* StandInCrashReporter::signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
  }
}

StandInCrashReporter::StandInCrashReporter() : StandInCrashReporter(Options{}) {}

StandInCrashReporter::StandInCrashReporter(Options options)
    : reportsFolder_(options.reportsFolder.empty() ? fnd::Sandbox::caches() / "CrashReports"
                                                   : std::move(options.reportsFolder)) {}

StandInCrashReporter::~StandInCrashReporter() {
  // Only the current owner restores, and it puts back the actions in gHandler.previous; the copied
  // folder path stays set.
  if (gHandler.owner != this) return;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gHandler.previous[i], nullptr);
  gHandler.owner = nullptr;
}

bool StandInCrashReporter::handlersInstalled() const { return gHandler.owner == this; }

void StandInCrashReporter::startWithApiKey(const std::string& key, double delaySeconds) {
  // Recorded before the started_ check, so a repeated start still shows in calls() but changes
  // nothing.
  record_.record("start", "delay=" + secondsText(delaySeconds));
  if (started_) return;
  started_ = true;
  apiKey_ = key;
  handOnPreviousReports();
  // Held weakly: a reporter destroyed before the delay ends installs nothing.
  std::weak_ptr<StandInCrashReporter> weak = weak_from_this();
  fnd::RunLoop::main().postDelayed(delaySeconds, [weak] {
    if (auto self = weak.lock()) self->installHandlers();
  });
}

void StandInCrashReporter::handOnPreviousReports() {
  if (!fnd::files::isDirectory(reportsFolder_)) return;
  auto names = fnd::files::list(reportsFolder_);
  if (!names) {
    // lastError_ keeps only the latest failure and is never cleared by a later success.
    lastError_ = names.error();
    return;
  }
  const auto reported = reportsFolder_ / kReportedFolder;
  for (const std::string& name : *names) {
    const auto path = reportsFolder_ / name;
    // The "reported" subfolder and every entry not ending in ".crash" are skipped.
    if (!name.ends_with(kReportExtension) || fnd::files::isDirectory(path)) continue;
    auto text = fnd::files::read(path);
    if (!text) {
      lastError_ = text.error();
      continue;
    }
    // Trailing newlines are dropped and inner ones become ';', so a report prints as one line such
    // as "signal: <n> (SIGSEGV);time: ...;unix time: ...;pid: ...".
    std::string oneLine = *text;
    while (!oneLine.empty() && oneLine.back() == '\n') oneLine.pop_back();
    std::replace(oneLine.begin(), oneLine.end(), '\n', ';');
    std::cerr << "crash report from previous run: " << name << ": " << oneLine << std::endl;

    PreviousReport report{name, *text, {}};
    // A report that cannot be moved is still listed, with an empty movedTo, and stays where the
    // next start hands it on again.
    fnd::Status moved = fnd::files::createDirectories(reported);
    if (moved) moved = fnd::files::move(path, reported / name);
    if (moved) {
      report.movedTo = reported / name;
    } else {
      lastError_ = moved.error();
    }
    previousReports_.push_back(std::move(report));
  }
}

void StandInCrashReporter::installHandlers() {
  const std::string folder = reportsFolder_.string();
  // The folder must exist before a crash, since writeReport only opens a file and creates no
  // folders.
  if (fnd::Status made = fnd::files::createDirectories(reportsFolder_); !made) {
    lastError_ = made.error();
    return;
  }
  // The fixed array the handler reads needs room for the path plus its NUL.
  if (folder.size() >= sizeof gHandler.folder) {
    lastError_ = fnd::Error{"svc.crash", ENAMETOOLONG, "crash report folder path too long: " + folder};
    return;
  }

  // Only the main thread installs, and only before a crash can use the buffer.
  std::memcpy(gHandler.folder, folder.c_str(), folder.size() + 1);
  gHandler.folderLength = folder.size();

  stack_t current{};
  // sigaltstack applies to the calling thread, here the main one; an alternate stack already set
  // there is kept.
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);
  }

  struct sigaction action {};
  action.sa_handler = onCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  // previous is saved only when no reporter owns the handlers; otherwise a later install would
  // save onCrash itself and the owner's destructor would put onCrash back.
  const bool first = gHandler.owner == nullptr;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, first ? &gHandler.previous[i] : nullptr);
  gHandler.owner = this;
  record_.record("installHandlers");
}

}  // namespace svc
