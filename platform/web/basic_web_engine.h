#pragma once
// The default web engine: it fetches pages (http and https through the HTTP client, file URLs
// inside the application bundle, HTML strings), keeps the history, shows a page's text plainly
// (the title in bold, then the text blocks, from the top, links in blue), follows a link whose
// text is tapped (one to an address that is no page, or redirected to one, or to a file, goes to
// the phone: loadsPageNavigation), and answers the few scripts the app evaluates. It runs no JavaScript: what a page's scripts would do is played by
// `WebPageScripts`, the page side of the script channel, which tests drive by hand.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/web/html_text.h"
#include "platform/web/web_engine.h"

namespace net {
class DataTask;
class HTTPClient;
}  // namespace net

namespace ui {

class BasicWebEngine;

// The scripts of one loaded page, as a test (or the automation) plays them: they register page
// handlers the native side may call, call the native side's handlers, and see every message
// that reaches the page. They speak the bridge's wire format (web_bridge_message.h). A new page
// gets new scripts; the scripts of a page that was left send and receive nothing more.
// Main thread.
class WebPageScripts : public std::enable_shared_from_this<WebPageScripts> {
 public:
  using Reply = std::function<void(const fnd::Value& responseData)>;
  using Handler = std::function<void(const fnd::Value& data, const Reply& reply)>;

  // A page handler the native side can call by name; replaces one of the same name.
  void registerHandler(const std::string& name, Handler handler);
  // Calls the native handler `name` with `data`; `reply`, when given, gets the native reply.
  void callHandler(const std::string& name, fnd::Value data = nullptr, Reply reply = {});
  // Sends `data` to the native default handler (a message without a handler name).
  void send(fnd::Value data, Reply reply = {});
  // Posts `message` exactly as given, well formed or not.
  void postRawMessage(const std::string& message);

  // Every message that reached these scripts, as received, oldest first.
  const std::vector<std::string>& receivedMessages() const { return received_; }
  // What the scripts would have written to the console: malformed messages, calls of handlers
  // the page has not registered, replies nobody waits for.
  const std::vector<std::string>& consoleLog() const { return console_; }
  // Whether these are the scripts of the page shown now.
  bool isCurrent() const;

 private:
  friend class BasicWebEngine;
  explicit WebPageScripts(std::weak_ptr<BasicWebEngine> engine) : engine_(std::move(engine)) {}
  void post(const std::string& message);
  void receive(const std::string& message);

  std::weak_ptr<BasicWebEngine> engine_;
  std::unordered_map<std::string, Handler> handlers_;
  std::unordered_map<std::string, Reply> pendingReplies_;
  uint64_t nextCallbackId_ = 1;
  std::vector<std::string> received_;
  std::vector<std::string> console_;
};

class BasicWebEngine : public WebEngine, public std::enable_shared_from_this<BasicWebEngine> {
 public:
  BasicWebEngine();
  ~BasicWebEngine() override;

  // The engine of `engine` when it is a BasicWebEngine, else null.
  static std::shared_ptr<BasicWebEngine> from(const std::shared_ptr<WebEngine>& engine) {
    return std::dynamic_pointer_cast<BasicWebEngine>(engine);
  }

  // Drops the cached answers (WebCache) of `host` and the hosts under it: all this engine keeps
  // of a site, as it keeps no cookies. `done` gets success on the main run loop.
  static void removeWebsiteData(const std::string& host, WebsiteDataDone done);

  // --- WebEngine ---
  void setClient(WebEngineClient* client) override { client_ = client; }
  void loadRequest(const WebRequest& request) override;
  void loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL) override;
  void stopLoading() override;
  void reload() override;
  void goBack() override;
  void goForward() override;
  bool canGoBack() const override;
  bool canGoForward() const override;
  bool isLoading() const override { return pending_.has_value(); }
  std::optional<WebRequest> request() const override;
  std::optional<fnd::URL> currentURL() const override;
  std::string title() const override;
  std::string pageText() const override;
  // Answers "window.location.href" (also "location.href", "document.location.href",
  // "document.URL") with the current address and "document.title" with the title; a trailing
  // ";" and surrounding blanks do not matter. Any other script gives "" (never an error).
  fnd::Result<std::string> evaluateScript(std::string_view script) override;
  void postScriptMessage(const std::string& message) override;
  void drawPage(gfx::DrawingContext& context, const gfx::Rect& bounds) override;
  double pageHeight(double width) override;
  // Follows the link whose text is at `point`; false (nothing happens) elsewhere.
  bool tapAt(gfx::Point point, double width) override;

  // --- Acting as the person reading the page ---

  // The links of the page shown.
  const std::vector<HTMLLink>& links() const;
  // Follows the first link whose visible text is `textOrHref`, or else whose href is, resolved
  // against the page's address (navigation type LinkClicked). An error when there is no such
  // link or its href does not resolve to a URL.
  fnd::Status followLink(std::string_view textOrHref);
  // Follows the link at `index` of links(); an error when there is none.
  fnd::Status followLink(size_t index);

  // The scripts of the page shown (a fresh set for every page loaded).
  std::shared_ptr<WebPageScripts> page();

 private:
  friend class WebPageScripts;
  struct Document;
  struct HistoryItem {
    WebRequest request;                        // its URL is where the entry is (fragment kept)
    std::shared_ptr<const Document> document;  // what it showed
  };
  struct Pending {
    uint64_t generation = 0;
    WebRequest request;
    WebNavigationType type = WebNavigationType::Other;
    std::optional<size_t> historyIndex;  // the entry a back, forward or reload goes to
    std::shared_ptr<net::DataTask> task;
  };

  // Asks the client, then starts loading. `source` is set for an HTML string (or a history
  // entry made from one). `withinPage`: only the fragment changes (or a history entry of the
  // page shown is chosen), so the page stays and nothing is loaded.
  void navigate(WebRequest request, std::shared_ptr<const std::string> source, WebNavigationType type,
                std::optional<size_t> historyIndex, bool withinPage);
  void goTo(size_t index);
  void fetch(uint64_t generation, std::shared_ptr<const std::string> source);
  void fetchFile(uint64_t generation);
  void fetchHTTP(uint64_t generation);
  // The load's answer redirects to `to`, off the web. A person's link that leads there is
  // taken as the link to `to` (a shop's call link through a tracking address): the load ends
  // without a word, the page staying, and the address goes to the phone unless the client
  // refuses it. Any other load fails as the load of `to` itself would (kUnsupportedURL).
  void redirected(uint64_t generation, const fnd::URL& to);
  // The page arrived: it becomes the current document and the history entry.
  void commit(uint64_t generation, const fnd::URL& url, HTMLText content, std::shared_ptr<const std::string> source);
  void fail(uint64_t generation, fnd::Error error);
  void recordHistory(HistoryItem item, WebNavigationType type, std::optional<size_t> historyIndex);
  void stateChanged();
  // Runs `task` on the run loop while this engine lives and `generation` is the load in flight.
  void postForLoad(uint64_t generation, std::function<void(BasicWebEngine&)> task);
  bool isPending(uint64_t generation) const { return pending_ && pending_->generation == generation; }
  void deliverFromPage(const WebPageScripts* scripts, std::string message);

  WebEngineClient* client_ = nullptr;
  std::shared_ptr<net::HTTPClient> http_;
  std::optional<Pending> pending_;
  uint64_t nextGeneration_ = 1;
  std::shared_ptr<const Document> document_;
  std::vector<HistoryItem> history_;
  size_t historyIndex_ = 0;  // meaningful when history_ is not empty
  std::shared_ptr<WebPageScripts> page_;
};

}  // namespace ui
