#pragma once
// The development server: a small HTTP server on loopback that stands in for the product's
// server. It checks every API request's signature, answers the API from one sample community
// held in memory (store.h), which what the app writes changes, and serves the sample images and
// the pages of the product's site. It also stands in for the cloud object store: files posted
// to the upload address with a token of "upload_token" are kept, and each bucket is served at
// "http://<bucket>.localhost:<port>/<key>".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "tools/devserver/faults.h"
#include "tools/devserver/sample_data.h"
#include "tools/devserver/signing.h"

namespace devserver {

// One request as it arrived, for a test that checks what the app sent.
struct ObservedRequest {
  std::string method;
  std::string path;
  std::string host;
  // The query or form parameters, and the text parts of a multipart body.
  Parameters parameters;
  // The size of the uploaded file part "file"; -1 without one.
  long long fileSize = -1;
};

// The endpoint name the fault plan gives the object store's upload address. A refusal there
// answers 401, as a token the store does not take.
inline constexpr char kStorageUploadFault[] = "storage/upload";
// The path of the upload address.
inline constexpr char kStorageUploadPath[] = "/storage/upload";

// The program's --clock-offset: seconds, optionally signed ("+2", "-5", "1.5"); none for any
// other text.
std::optional<double> clockOffsetFrom(const std::string& text);
// The program's --utc-offset: "+HH:MM" or "-HH:MM" as seconds east of UTC; none for any other
// text.
std::optional<long> utcOffsetFrom(const std::string& text);

// The object store's addresses of the development server at `origin` ("http://127.0.0.1:8080"),
// whoever started it: the upload address, and that of `bucket`'s files
// ("http://<bucket>.localhost:<port>").
std::string storageUploadURLAt(const std::string& origin);
std::string bucketURLAt(const std::string& origin, const std::string& bucket);

// The arrival number a request's log line starts with (Options::log); none for any other line,
// the server's reports among them.
std::optional<std::uint64_t> arrivalNumberOf(std::string_view logLine);

class Store;

struct Options {
  // The sample data folder: the community's records under store/, fixed answers of plain-data
  // endpoints under api/, WeChat's user-info answers under sns/, the site's pages under site/.
  std::filesystem::path dataDir;
  // The keys every request under /api/ must be signed with.
  std::string appId;
  std::string secret;
  // Port on 127.0.0.1; 0 picks a free one.
  int port = 0;
  // Receives one line per request (no line ending); from the server's worker threads, one
  // call at a time. Empty: the lines go to stderr. Reports about the state file come here too.
  // A request's line is "#<n> <method> <path> (<parameter names>) <status> <milliseconds> ms",
  // n numbering the requests in the order they arrived ("#-" for one refused before it was
  // routed); it is written once the answer has gone, so lines may come in another order.
  std::function<void(const std::string&)> log = {};
  // The images served under /images/; empty: "<dataDir>/images".
  std::filesystem::path imagesDir = {};
  // The watermark packs served under /packs/ (archives, icons and preview photos); empty:
  // "<dataDir>/packs".
  std::filesystem::path packsDir = {};
  // Where the community is kept across runs: read at start when it exists, written (whole,
  // atomically) after every change; a change the disk refused is written with a later request.
  // Empty: changes last as long as the server.
  // The object store's files are then kept in the folder "<state file>.files".
  std::filesystem::path stateFile = {};
  // Whether start() returns once the port is bound, the community loading on the server's
  // thread before it answers anything (a program starting beside it need not wait for it). A
  // community that does not load is then reported through the log, and every request is
  // answered 503 with the reason, instead of start() failing.
  bool loadInBackground = false;
  // Faults to answer with; the server's faults() changes them later.
  FaultPlan faults = {};
  // Seconds since 1970 now; empty: the system clock. Times of new records come from it.
  std::function<double()> clock = {};
  // The server's zone, seconds east of UTC (no daylight saving); empty: the machine's local
  // zone. The answers' times are written in it, as zone-less text.
  std::optional<long> utcOffset = {};
  // How long a connection the client keeps alive may wait for its next request before the
  // server closes it. stop() closes waiting connections at once, however long this is.
  int keepAliveSeconds = 1;
  // The largest file the object store takes, in bytes; a larger one gets 413.
  size_t storageLimit = 8 * 1024 * 1024;
  // How long the site's stalled picture (GET /try/stalled.jpg) is held before it is answered, so
  // that the page showing it is still loading meanwhile; stop() ends the hold at once. Bounded
  // because each held request keeps one of the server's workers. A test holds the request with
  // a gate of its own instead, and sets 0.
  double stalledPictureSeconds = 120;
  // Told of every request before it is answered, values included (tests only: never a log);
  // from the server's worker threads, maybe at once.
  std::function<void(const ObservedRequest&)> observe = {};
  // The same, told once the request is carried out (its fault taken, the store changed), before
  // its answer is written: a test holds an answer here.
  std::function<void(const ObservedRequest&)> answering = {};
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

  // Loads the community (the state file when it reads, else the sample), binds the port and
  // starts answering on a background thread; returns once requests are accepted. Fails (and
  // serves nothing) when the data folder is missing, the sample does not load, the port cannot
  // be bound, or the server was already started. A state file that does not read is reported
  // through the log, kept aside as "<state file>.unreadable", and the sample used.
  fnd::Status start();

  // The bound port while running, 0 otherwise.
  int port() const { return port_; }
  // "http://127.0.0.1:<port>", the origin the sample answers' links point at.
  std::string origin() const;
  // The object store's upload address, and the address of `bucket`'s files
  // ("http://<bucket>.localhost:<port>").
  std::string storageUploadURL() const;
  std::string bucketURL(const std::string& bucket) const;

  // Stops accepting, finishes the requests in progress, closes the connections kept alive
  // between requests (at once, however long they could still wait) and joins the background
  // thread.
  // Does nothing when not running; safe to call more than once.
  void stop();

  // The faults the server answers with; may be changed while it runs, from any thread.
  FaultPlan& faults() { return options_.faults; }

  // The community as it stands, in the state file's form; null when not running.
  fnd::Value storeDocument() const;
  // Changes the community while the server runs, under its lock, as someone else's doing would
  // (a picture posted meanwhile); the next answers show it. Does nothing when not running.
  void changeStore(const std::function<void(Store&)>& change);

 private:
  struct Impl;
  Options options_;
  int port_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
