#pragma once
// Helpers for the web view tests: a delegate that notes what it is told, and a loopback server
// with a few pages.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/application.h"
#include "platform/web/web_view.h"
#include "tests/net/test_server.h"

namespace kvtest {

// Runs `loop` until `done`; false when `limit` seconds of its clock passed first. For tests of
// the real web engine, whose pages answer on the real clock.
inline bool runUntil(fnd::RunLoop& loop, const std::function<bool()>& done, double limit) {
  const double end = loop.now() + limit;
  while (!done()) {
    if (loop.now() >= end) return false;
    loop.runFor(0.01);
  }
  return true;
}

// The running processes this process started whose name (as the kernel keeps it, 15 bytes at
// most) is `name`.
inline std::vector<pid_t> childProcesses(const std::string& name) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string file = entry.path().filename();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state;
    pid_t parent = 0;
    stat >> pid >> comm >> state >> parent;
    if (parent == getpid() && comm == "(" + name + ")" && state != "Z") found.push_back(pid_t(std::stol(pid)));
  }
  return found;
}
// The WebKit web processes this process started.
inline std::vector<pid_t> webProcesses() { return childProcesses("WPEWebProcess"); }
// WebKit's network process, when this process has started it.
inline std::vector<pid_t> networkProcesses() { return childProcesses("WPENetworkProce"); }

inline const char* navigationName(ui::WebNavigationType type) {
  switch (type) {
    case ui::WebNavigationType::LinkClicked: return "link";
    case ui::WebNavigationType::FormSubmitted: return "form";
    case ui::WebNavigationType::BackForward: return "backforward";
    case ui::WebNavigationType::Reload: return "reload";
    case ui::WebNavigationType::FormResubmitted: return "resubmit";
    case ui::WebNavigationType::Other: return "other";
  }
  return "?";
}

// Notes each delegate call as a line: "should other <url>", "start", "finish <url>",
// "fail <code>". `refuse` decides which navigations to refuse.
class WebJournal : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoad(ui::WebView&, const ui::WebRequest& request, ui::WebNavigationType type) override {
    lines.push_back(std::string("should ") + navigationName(type) + " " + request.url.absoluteString());
    requests.push_back(request);
    return !refuse || !refuse(request);
  }
  void webViewDidStartLoad(ui::WebView&) override { lines.push_back("start"); }
  void webViewDidFinishLoad(ui::WebView& webView) override {
    lines.push_back("finish " + (webView.currentURL() ? webView.currentURL()->absoluteString() : std::string("-")));
    if (onFinish) onFinish(webView);
  }
  void webViewDidFailLoad(ui::WebView&, const fnd::Error& error) override {
    lines.push_back("fail " + std::to_string(error.code));
    lastError = error;
  }

  std::vector<std::string> lines;
  std::vector<ui::WebRequest> requests;
  std::optional<fnd::Error> lastError;
  std::function<bool(const ui::WebRequest&)> refuse;
  std::function<void(ui::WebView&)> onFinish;
};

// An application delegate noting each URL opened in the app as "<url> from <source>".
class OpenedInApp : public ui::ApplicationDelegate {
 public:
  bool openURL(ui::Application&, const fnd::URL& url, const std::string& source, const fnd::Value&) override {
    urls.push_back(url.absoluteString() + " from " + source);
    return true;
  }
  std::vector<std::string> urls;
};

// A loopback site: "/page" (a titled page linking to "/second"), "/second", "/old" (redirects
// to "/page?from=old"), "/count" (a page numbering its own requests), "/hold" (answers only when
// released), "/plain" (text/plain), "/missing" (404 with a page), "/links" (links to what a web
// view does not show: a phone number, a mail address, another app, an FTP address, a data:
// address, the app's own link, "/file.zip" a file, a script; then a phone number and the app's
// link through "/redirect?to=ADDRESS", which answers 302 to ADDRESS). Counts the requests per
// path.
class WebTestSite {
 public:
  WebTestSite() {
    auto& routes = server.routes();
    routes.Get("/page", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_content(
          "<html><head><title>第一页 &amp; more</title></head><body>"
          "<h1>Hello world</h1><p>A cup of <b>tea</b>,\n  please.</p>"
          "<p><a href=\"/second\">Next page</a></p></body></html>",
          "text/html; charset=utf-8");
    });
    routes.Get("/second", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_content("<title>Second</title><p>The second page.</p><a href='/page'>Home</a>", "text/html");
    });
    routes.Get("/old", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_redirect("/page?from=old");
    });
    routes.Get("/count", [this](const httplib::Request& req, httplib::Response& res) {
      const int n = note(req);
      res.set_content("<title>Count</title><p>request " + std::to_string(n) + "</p>", "text/html");
    });
    routes.Get("/hold", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      server.hold();
      res.set_content("<title>Late</title>", "text/html");
    });
    routes.Get("/plain", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_content("<b>not markup</b>\nline two", "text/plain");
    });
    routes.Get("/links", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_content(
          "<title>Links</title><p><a href='tel:4008001234'>Call</a> <a href='mailto:shop@example.com'>Mail</a> "
          "<a href='weixin://dl/chat'>WeChat</a> <a href='ftp://127.0.0.1/pub/catalog.txt'>Catalog</a> "
          "<a href='data:text/plain,hello'>Data</a> <a href='kavelin://article/702'>Article</a> "
          "<a href='/file.zip'>Download</a> <a href='javascript:void(0)'>Script</a> "
          "<a href='/redirect?to=tel:10086'>Call through</a> "
          "<a href='/redirect?to=kavelin://article/702'>Article through</a></p>",
          "text/html");
    });
    routes.Get("/redirect", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_redirect(req.get_param_value("to"));
    });
    routes.Get("/file.zip", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.set_content(std::string("PK\x05\x06", 4) + std::string(18, '\0'), "application/zip");  // an empty archive
    });
    routes.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.status = 404;
      res.set_content("<title>Not found</title><p>Nothing here.</p>", "text/html");
    });
  }

  std::string url(const std::string& path) const { return server.url(path); }
  ui::WebRequest request(const std::string& path) const { return *ui::WebRequest::withURLString(url(path)); }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }

  TestServer server;

 private:
  int note(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    return ++hits_[req.path];
  }
  std::mutex mutex_;
  std::map<std::string, int> hits_;
};

}  // namespace kvtest
