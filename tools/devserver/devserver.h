#pragma once
// The development server: a small HTTP server on loopback that stands in for the product's
// server. It checks every API request's signature, answers with the JSON envelopes of its
// sample data folder and serves the sample images.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/result.h"

namespace devserver {

struct Options {
  // The sample data folder: answers under api/, images under images/.
  std::filesystem::path dataDir;
  // The keys every request under /api/ must be signed with.
  std::string appId;
  std::string secret;
  // Port on 127.0.0.1; 0 picks a free one.
  int port = 0;
  // Receives one line per request (no line ending); from the server's worker threads, one
  // call at a time. Empty: the lines go to stderr.
  std::function<void(const std::string&)> log;
};

// A server bound to 127.0.0.1 only. Requests are answered on its own threads; the object's
// methods may be called from any one thread.
class DevServer {
 public:
  explicit DevServer(Options options);
  // Stops the server if it is running.
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds the port and starts answering on a background thread; returns once requests are
  // accepted. Fails (and serves nothing) when the data folder is missing, the port cannot be
  // bound, or the server was already started.
  fnd::Status start();

  // The bound port while running, 0 otherwise.
  int port() const { return port_; }
  // "http://127.0.0.1:<port>", the origin the sample answers' links point at.
  std::string origin() const;

  // Stops accepting, finishes the requests in progress and joins the background thread.
  // Does nothing when not running; safe to call more than once.
  void stop();

 private:
  struct Impl;
  Options options_;
  int port_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
