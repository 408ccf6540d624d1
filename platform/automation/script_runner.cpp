/*
 * Reads a script of command lines and replays them through a Driver and the shared Application in
 * two phases. In the first phase, each line is split into words and quoted texts by tokenize. Its
 * command name and argument count are checked against kUsages, and ScriptCommands::build checks
 * the arguments and turns them into a closure. Only when every line has parsed does the second
 * phase run the closures in order, stopping at the first failure. Errors carry "line N:" in
 * kScriptErrorDomain, and every file a step writes goes through outputPath, which keeps it inside
 * the output folder.
 */
#include "platform/automation/script_runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/application.h"

namespace automation {

namespace {

namespace fs = std::filesystem;

// One word of a line; `quoted` when it was written in double quotes (escapes undone).
struct Token {
  std::string text;
  bool quoted = false;
};

// A line's fault, as the message after "line N: ".
struct Fault {
  std::string message;
};

// Either the parsed value or the fault that stops the line; callers test with std::get_if<Fault>
// and return the fault as is.
template <class T>
using Parsed = std::variant<T, Fault>;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

Parsed<std::vector<Token>> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && isSpace(line[i])) ++i;
    if (i >= n) return tokens;
    Token token;
    if (line[i] == '"') {
      token.quoted = true;
      ++i;
      for (;;) {
        if (i >= n) return Fault{"the quoted text is not closed (a \" is missing)"};
        const char c = line[i];
        if (c == '"') {
          ++i;
          break;
        }
        if (c != '\\') {
          token.text += c;
          ++i;
          continue;
        }
        // A backslash as the last character of the line has nothing to escape.
        if (i + 1 >= n) return Fault{"the quoted text ends in a lone \\"};
        switch (line[i + 1]) {
          case 'n': token.text += '\n'; break;
          case '"': token.text += '"'; break;
          case '\\': token.text += '\\'; break;
          default:
            return Fault{"unknown escape \\" + std::string(1, line[i + 1]) +
                         " in quoted text (the escapes are \\n, \\\" and \\\\)"};
        }
        // Steps over both the backslash and the escaped character.
        i += 2;
      }
      // A closing quote must end the line or be followed by a space or tab, so "a"b is refused
      // rather than read as two tokens.
      if (i < n && !isSpace(line[i])) return Fault{"a quoted text must be followed by a space"};
    } else {
      while (i < n && !isSpace(line[i])) {
        // An unquoted word with a quote inside, such as ab"c, is refused rather than split.
        if (line[i] == '"') return Fault{"a \" in the middle of a word (quote the whole text)"};
        token.text += line[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
}

std::string quote(const std::string& text) { return "\"" + text + "\""; }

// Faults raised while a step runs keep the automation domain and kInvalidArgument; run adds the
// line number to the message.
fnd::Error scriptFault(const std::string& message) { return fnd::Error{kErrorDomain, kInvalidArgument, message}; }

// The application the app commands act on: launched and not terminated.
fnd::Result<std::shared_ptr<ui::Application>> runningApplication() {
  // Checked in this order, so an app that was never launched is reported as not launched rather
  // than as terminated.
  auto app = ui::Application::shared();
  if (!app->isLaunched()) return scriptFault("no application is launched (the app commands need a running app)");
  if (app->isTerminated()) return scriptFault("the application has terminated");
  return app;
}

}  // namespace

// The commands of the language: how each reads its arguments and what it then does.
struct ScriptCommands {
  using Action = std::function<fnd::Status()>;

  // The actions that build returns capture the Driver and ScriptRunner these refer to, never this
  // struct, which is a temporary that is gone by the time the steps run.
  ScriptRunner& runner;
  Driver& driver;
  std::string name;
  std::vector<Token> args;
  int line = 0;

  // --- Arguments ---

  Parsed<double> number(size_t index, const char* what) const {
    const Token& t = args[index];
    double value = 0;
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (t.quoted || t.text.empty() || ec != std::errc() || end != last || !std::isfinite(value))
      return Fault{std::string(what) + " must be a number, not " + quote(t.text)};
    return value;
  }
  // "0", "-2", a quoted "3" and a number too large for int (from_chars reports it out of range)
  // are all refused.
  Parsed<int> count(size_t index, const char* what) const {
    const Token& t = args[index];
    int value = 0;
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (t.quoted || t.text.empty() || ec != std::errc() || end != last || value < 1)
      return Fault{std::string(what) + " must be a whole number of at least 1, not " + quote(t.text)};
    return value;
  }
  // An empty quoted text passes here; the commands that cannot use one reject it themselves.
  Parsed<std::string> text(size_t index) const {
    const Token& t = args[index];
    if (!t.quoted) return Fault{"the text must be in double quotes, as in " + name + " \"text\""};
    return t.text;
  }
  // A file name relative to the output folder that stays inside it.
  Parsed<fs::path> file(size_t index) const {
    const fs::path path(args[index].text);
    if (path.empty()) return Fault{"the file name is empty"};
    if (path.has_root_path())
      return Fault{"the path " + quote(path.string()) + " is absolute; paths are relative to the output folder"};
    for (const auto& part : path)
      if (part == "..")
        return Fault{"the path " + quote(path.string()) + " leaves the output folder (\"..\" is not allowed)"};
    const auto leaf = path.filename();
    if (leaf.empty() || leaf == ".") return Fault{"the path " + quote(path.string()) + " names no file"};
    return path;
  }
  // Reads two consecutive arguments; when both are bad, the X fault is the one reported.
  Parsed<gfx::Point> point(size_t index) const {
    auto x = number(index, "X");
    if (auto* f = std::get_if<Fault>(&x)) return *f;
    auto y = number(index + 1, "Y");
    if (auto* f = std::get_if<Fault>(&y)) return *f;
    return gfx::Point{std::get<double>(x), std::get<double>(y)};
  }
  // A missing argument gives `fallback`, so "long-press 10 20" holds for
  // kDefaultLongPressDuration. A given value must be above 0, so "0" is refused.
  Parsed<double> optionalSeconds(size_t index, double fallback) const {
    if (args.size() <= index) return fallback;
    auto s = number(index, "SECONDS");
    if (auto* f = std::get_if<Fault>(&s)) return *f;
    if (std::get<double>(s) <= 0) return Fault{"SECONDS must be more than 0, not " + quote(args[index].text)};
    return s;
  }

  // --- The commands ---

  Parsed<Action> build() {
// Evaluates `expr` once, returns its Fault out of build, or else moves the value into `var`. Each
// use sits in its own if-block, so names such as p and t can repeat.
#define KV_TRY(var, expr)                                     \
  auto var##_parsed = (expr);                                 \
  if (auto* f = std::get_if<Fault>(&var##_parsed)) return *f; \
  auto var = std::get<0>(std::move(var##_parsed))

    Driver& d = driver;
    if (name == "tap" || name == "double-tap") {
      KV_TRY(p, point(0));
      if (name == "tap") return Action([&d, p] { return d.tap(p); });
      return Action([&d, p] { return d.doubleTap(p); });
    }
    if (name == "long-press") {
      KV_TRY(p, point(0));
      KV_TRY(seconds, optionalSeconds(2, Driver::kDefaultLongPressDuration));
      return Action([&d, p, seconds] { return d.longPress(p, seconds); });
    }
    if (name == "tap-text") {
      KV_TRY(t, text(0));
      if (t.empty()) return Fault{"the text is empty"};
      return Action([&d, t] { return d.tap(ViewQuery::text(t)); });
    }
    if (name == "tap-id") {
      // Takes the text whether quoted or not, so an identifier with spaces can be written in
      // quotes.
      const std::string id = args[0].text;
      if (id.empty()) return Fault{"the accessibility identifier is empty"};
      return Action([&d, id] { return d.tap(ViewQuery::accessibilityIdentifier(id)); });
    }
    if (name == "drag") {
      KV_TRY(from, point(0));
      KV_TRY(to, point(2));
      KV_TRY(seconds, optionalSeconds(4, Driver::kDefaultDragDuration));
      // Always a two-point path with the driver's default step count, so the moves come every
      // kMoveInterval.
      return Action([&d, from, to, seconds] { return d.drag({from, to}, seconds); });
    }
    if (name == "swipe") {
      const std::string& word = args[0].text;
      std::optional<SwipeDirection> dir;
      // A quoted "left" is not a direction and falls through to the fault.
      if (!args[0].quoted) {
        if (word == "left") dir = SwipeDirection::Left;
        if (word == "right") dir = SwipeDirection::Right;
        if (word == "up") dir = SwipeDirection::Up;
        if (word == "down") dir = SwipeDirection::Down;
      }
      if (!dir) return Fault{"the direction must be left, right, up or down, not " + quote(word)};
      return Action([&d, dir = *dir] { return d.swipe(dir); });
    }
    if (name == "type") {
      KV_TRY(t, text(0));
      return Action([&d, t] { return d.type(t); });
    }
    if (name == "return") return Action([&d] { return d.pressReturn(); });
    if (name == "backspace") {
      int times = 1;
      // count refuses 0, so "backspace 0" is a script fault although deleteBackward accepts 0.
      if (!args.empty()) {
        KV_TRY(n, count(0, "N"));
        times = n;
      }
      return Action([&d, times] { return d.deleteBackward(times); });
    }
    if (name == "wait") {
      KV_TRY(seconds, number(0, "SECONDS"));
      // Unlike optionalSeconds, 0 is allowed here: "wait 0" runs only what is already due.
      if (seconds < 0) return Fault{"SECONDS must not be negative, not " + quote(args[0].text)};
      return Action([&d, seconds] { return d.wait(seconds); });
    }
    if (name == "idle") return Action([&d] { return d.waitForIdle(); });
    if (name == "wait-for-text") {
      KV_TRY(t, text(0));
      if (t.empty()) return Fault{"the text is empty"};
      // The limit is the optional second argument; without it the wait uses kDefaultIdleTimeout.
      KV_TRY(limit, optionalSeconds(1, Driver::kDefaultIdleTimeout));
      return Action([&d, t, limit] { return d.waitForText(t, limit); });
    }
    if (name == "wait-for-page-text") {
      KV_TRY(t, text(0));
      if (t.empty()) return Fault{"the text is empty"};
      KV_TRY(limit, optionalSeconds(1, Driver::kDefaultIdleTimeout));
      return Action([&d, t, limit] { return d.waitForPageText(t, limit); });
    }
    if (name == "snapshot" || name == "dump") {
      // The path is checked as text now, but resolved only when the step runs. Folders are
      // therefore created only then, and links made by earlier steps count.
      KV_TRY(path, file(0));
      ScriptRunner& r = runner;
      const bool picture = name == "snapshot";
      return Action([&d, &r, path, picture]() -> fnd::Status {
        auto target = r.outputPath(path);
        if (!target.ok()) return target.error();
        return picture ? d.snapshot(*target) : d.dumpToFile(*target);
      });
    }
    if (name == "expect-text") {
      KV_TRY(t, text(0));
      if (t.empty()) return Fault{"the text is empty"};
      return Action([&d, t]() -> fnd::Status {
        auto found = d.findByText(t);
        // Only looks the view up (find lays the window out); the result is find's own error,
        // kNotFound naming the query, when nothing shows the text.
        return found.ok() ? fnd::Status() : fnd::Status(found.error());
      });
    }
    // --- The application's life as the phone drives it ---
    if (name == "background") {
      // The state is read when the step runs, not when it is parsed, because earlier steps may
      // have changed it. The app resigns active before entering the background, in that order.
      return Action([]() -> fnd::Status {
        auto app = runningApplication();
        if (!app.ok()) return app.error();
        if ((*app)->applicationState() == ui::ApplicationState::Background)
          return scriptFault("the application is already in the background");
        (*app)->resignActive();  // nothing when it is inactive already
        (*app)->enterBackground();
        return {};
      });
    }
    if (name == "foreground") {
      // The reverse of background: the app enters the foreground before becoming active.
      return Action([]() -> fnd::Status {
        auto app = runningApplication();
        if (!app.ok()) return app.error();
        if ((*app)->applicationState() == ui::ApplicationState::Active)
          return scriptFault("the application is already active in the foreground");
        (*app)->enterForeground();  // nothing when it is inactive but not in the background
        (*app)->becomeActive();
        return {};
      });
    }
    if (name == "open-url") {
      const std::string url = args[0].text;
      // A URL that does not parse stops the whole script before any step runs; the driver's own
      // check runs again when the step does.
      if (auto parsed = fnd::URL::parse(url); !parsed.ok())
        return Fault{quote(url) + " is not a valid URL: " + parsed.error().message};
      ScriptRunner& r = runner;
      // The line number is copied into the closure, since `line` belongs to the temporary
      // ScriptCommands.
      const int at = line;
      return Action([&d, &r, url, at]() -> fnd::Status {
        auto app = runningApplication();
        if (!app.ok()) return app.error();
        auto opened = d.openURL(url);
        if (!opened.ok()) return opened.error();
        r.log("line " + std::to_string(at) + ": open-url " + url + ": " + opened->description());
        return {};
      });
    }
    if (name == "push") {
      KV_TRY(t, text(0));
      // The payload is parsed once, at build time, and moved into the closure, so bad JSON fails
      // the script before anything runs.
      auto parsed = ui::parseRemoteNotificationPayload(t);
      if (!parsed.ok()) return Fault{parsed.error().message};
      return Action([payload = std::move(*parsed)]() -> fnd::Status {
        auto app = runningApplication();
        if (!app.ok()) return app.error();
        if (!(*app)->deliverRemoteNotification(payload))
          return scriptFault(
              "the application did not take the notification (it is not registered for remote "
              "notifications, or notifications are not permitted)");
        return {};
      });
    }
    if (name == "permission") {
      // A quoted name is treated as not found. The list of known names follows the iteration order
      // of permissions_.
      const auto found = args[0].quoted ? runner.permissions_.end() : runner.permissions_.find(args[0].text);
      if (found == runner.permissions_.end()) {
        std::string known;
        for (const auto& [n, change] : runner.permissions_) known += (known.empty() ? "" : ", ") + n;
        return Fault{"unknown permission " + quote(args[0].text) + " (known: " + known + ")"};
      }
      const std::string& state = args[1].text;
      if (args[1].quoted || (state != "granted" && state != "denied"))
        return Fault{"the permission must be granted or denied, not " + quote(state)};
      // The change function is copied out of permissions_ into the closure; the granted flag is
      // decided now from the word.
      return Action([change = found->second, granted = state == "granted"]() -> fnd::Status {
        change(granted);
        return {};
      });
    }
#undef KV_TRY
    // run refuses names missing from kUsages, so this is reached only for a listed name that build
    // does not handle.
    return Fault{"unknown command " + quote(name)};
  }
};

namespace {

// Each command's arguments as a person writes them; [..] may be left out.
struct Usage {
  const char* name;
  const char* form;
  size_t minArgs, maxArgs;
};

// run checks the count against minArgs and maxArgs before build. build can therefore read args up
// to minArgs freely and tests size for the optional ones. "drag 0 0 100" fails as too few, ending
// "(write: drag X1 Y1 X2 Y2 [SECONDS])".
constexpr Usage kUsages[] = {
    {"tap", "tap X Y", 2, 2},
    {"double-tap", "double-tap X Y", 2, 2},
    {"long-press", "long-press X Y [SECONDS]", 2, 3},
    {"tap-text", "tap-text \"TEXT\"", 1, 1},
    {"tap-id", "tap-id ID", 1, 1},
    {"drag", "drag X1 Y1 X2 Y2 [SECONDS]", 4, 5},
    {"swipe", "swipe left|right|up|down", 1, 1},
    {"type", "type \"TEXT\"", 1, 1},
    {"return", "return", 0, 0},
    {"backspace", "backspace [N]", 0, 1},
    {"wait", "wait SECONDS", 1, 1},
    {"idle", "idle", 0, 0},
    {"wait-for-text", "wait-for-text \"TEXT\" [SECONDS]", 1, 2},
    {"wait-for-page-text", "wait-for-page-text \"TEXT\" [SECONDS]", 1, 2},
    {"snapshot", "snapshot FILE", 1, 1},
    {"dump", "dump FILE", 1, 1},
    {"expect-text", "expect-text \"TEXT\"", 1, 1},
    {"background", "background", 0, 0},
    {"foreground", "foreground", 0, 0},
    {"open-url", "open-url URL", 1, 1},
    {"push", "push \"JSON\"", 1, 1},
    {"permission", "permission NAME granted|denied", 2, 2},
};

struct Step {
  int line;
  std::string name;
  std::function<fnd::Status()> action;
};

// The error code is the line number itself, in kScriptErrorDomain.
fnd::Error lineError(int line, const std::string& message) {
  return fnd::Error{kScriptErrorDomain, line, "line " + std::to_string(line) + ": " + message};
}

// Whether `path` is strictly inside `folder` (both absolute and normal).
bool isInside(const fs::path& folder, const fs::path& path) {
  // Compares whole components, not text, so /out/a.png is inside /out but /outside/a.png is not.
  // "Strictly" means the folder itself is never inside: p must have a component left.
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing empty part of "dir/"
    if (p == path.end() || *f != *p) return false;
  }
  return p != path.end();
}

}  // namespace

// Errors and open-url results go to stderr by default. The "notifications" permission is added
// from the start, setting the shared application's notification permission.
ScriptRunner::ScriptRunner(Driver& driver, std::filesystem::path outputFolder)
    : driver_(driver),
      outputFolder_(std::move(outputFolder)),
      log_([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }) {
  addPermission("notifications", [](bool granted) {
    ui::Application::shared()->setNotificationPermission(granted ? ui::NotificationPermission::Granted
                                                                 : ui::NotificationPermission::Denied);
  });
}

void ScriptRunner::log(const std::string& line) const {
  // log_ may be empty, and then nothing is logged.
  if (log_) log_(line);
}

fnd::Result<fs::path> ScriptRunner::outputPath(const fs::path& relative) const {
  // The folder is created first, so resolving it finds it on disk.
  if (auto s = fnd::files::createDirectories(outputFolder_); !s.ok()) return s.error();
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(outputFolder_, ec), ec);
  if (ec) return fnd::Error{kErrorDomain, kInvalidArgument, "cannot resolve the output folder: " + ec.message()};
  // Following links already on disk: a link inside the folder may point out of it.
  const fs::path target = fs::weakly_canonical(root / relative, ec);
  // After links are followed, a relative path that resolves to the folder itself, or anywhere
  // outside it, is refused. If resolving fails, the path is refused too.
  if (ec || !isInside(root, target))
    return fnd::Error{kErrorDomain, kInvalidArgument,
                      "the path \"" + relative.string() + "\" leads out of the output folder"};
  // The parent folders are made here, since snapshot and dumpToFile need the folder to exist. For
  // example, "shots/a.png" creates <output>/shots.
  if (auto s = fnd::files::createDirectories(target.parent_path()); !s.ok()) return s.error();
  return target;
}

fnd::Status ScriptRunner::run(std::string_view script) {
  if (script.substr(0, 3) == "\xEF\xBB\xBF") script.remove_prefix(3);  // a byte-order mark

  std::vector<Step> steps;
  int lineNumber = 0;
  // The loop runs while pos <= size, so a last line without a line break is still read. After the
  // last line, pos is set past the end. "tap 1 2\n" therefore gives an empty second line, which is
  // skipped, and an empty script yields no steps and succeeds.
  for (size_t pos = 0; pos <= script.size();) {
    ++lineNumber;
    const size_t eol = script.find('\n', pos);
    std::string_view line = script.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? script.size() + 1 : eol + 1;
    // Lines ending in CRLF lose the carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t first = 0;
    while (first < line.size() && isSpace(line[first])) ++first;
    // Only a # that opens a line starts a comment; a # later on the line is part of a word.
    if (first == line.size() || line[first] == '#') continue;  // blank or a comment

    auto tokens = tokenize(line);
    if (auto* f = std::get_if<Fault>(&tokens)) return lineError(lineNumber, f->message);
    auto& words = std::get<std::vector<Token>>(tokens);
    // words cannot be empty here, because the line has a non-space character, so tokenize either
    // gave a token or faulted. The command is copied before erase removes it.
    const Token command = words.front();
    words.erase(words.begin());

    const Usage* usage = nullptr;
    for (const auto& u : kUsages)
      if (!command.quoted && command.text == u.name) usage = &u;
    if (!usage) return lineError(lineNumber, "unknown command " + quote(command.text));
    if (words.size() < usage->minArgs || words.size() > usage->maxArgs)
      return lineError(lineNumber, std::string(words.size() < usage->minArgs ? "too few" : "too many") +
                                       " arguments for " + usage->name + " (write: " + usage->form + ")");

    // A fresh ScriptCommands is made for each line; the action it builds must outlive it.
    ScriptCommands commands{*this, driver_, command.text, std::move(words), lineNumber};
    auto action = commands.build();
    if (auto* f = std::get_if<Fault>(&action)) return lineError(lineNumber, command.text + ": " + f->message);
    steps.push_back({lineNumber, command.text, std::move(std::get<ScriptCommands::Action>(action))});
  }

  // Reached only when every line parsed. It stops at the first failing step, and the effects of
  // earlier steps stay.
  for (const auto& step : steps) {
    const fnd::Status status = step.action();
    if (!status.ok()) return lineError(step.line, step.name + ": " + status.error().message);
  }
  return {};
}

fnd::Status ScriptRunner::runFile(const fs::path& script) {
  // The whole file is read first; a read error keeps its own domain and carries no line number.
  auto content = fnd::files::read(script);
  if (!content.ok()) return content.error();
  return run(*content);
}

}  // namespace automation
