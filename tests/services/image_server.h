#pragma once
// A loopback server of pictures for the image loading tests: "/img/<name>.png" answers a PNG
// registered under that name, "/files/<file>" bytes registered as they are, counting the
// requests per path; paths can be held back until the test releases them. Anything else is a
// 404.
#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/graphics/image.h"
#include "tests/net/test_server.h"

namespace kvtest {

class ImageServer {
 public:
  ImageServer() {
    server_.routes().Get(R"(/img/([\w-]+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      bool hold = false;
      std::string body;
      {
        std::lock_guard lock(mutex_);
        ++hits_[req.path];
        hold = held_.contains(req.path);
        auto it = pictures_.find(req.matches[1]);
        if (it == pictures_.end()) {
          res.status = 404;
          return;
        }
        body = it->second;
      }
      if (hold) server_.hold();
      res.set_content(body, "image/png");
    });
    server_.routes().Get(R"(/files/([\w.-]+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
      auto it = files_.find(req.matches[1]);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second.first, it->second.second);
    });
  }

  // Serves `bytes` as they are as "/files/<file>", with `contentType`; returns that path.
  std::string addFile(const std::string& file, const fnd::Data& bytes, const std::string& contentType) {
    std::lock_guard lock(mutex_);
    files_[file] = {std::string(bytes.begin(), bytes.end()), contentType};
    return "/files/" + file;
  }

  // Serves `image` as "/img/<name>.png"; returns that path.
  std::string add(const std::string& name, const gfx::ImagePtr& image) {
    auto png = image->pngData();
    std::lock_guard lock(mutex_);
    pictures_[name] = std::string(png->begin(), png->end());
    return "/img/" + name + ".png";
  }
  // The PNG bytes served for `name`.
  std::string bytes(const std::string& name) {
    std::lock_guard lock(mutex_);
    return pictures_[name];
  }
  // Requests for `path` wait until release() (one release frees every held request).
  void hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert({path, true});
  }
  void release() { server_.release(); }

  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  fnd::URL url(const std::string& path) const { return *fnd::URL::parse(server_.url(path)); }
  TestServer& server() { return server_; }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> pictures_;
  std::map<std::string, std::pair<std::string, std::string>> files_;  // bytes, content type
  std::map<std::string, int> hits_;
  std::map<std::string, bool> held_;
  // Last, so it stops (and its handlers end) before the tables above go.
  TestServer server_;
};

}  // namespace kvtest
