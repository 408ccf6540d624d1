// The server's plumbing: signatures, fixed answers, images, the request log, faults, the state
// file and stopping. What the endpoints answer from the store is tested in store_test.cpp.
#include "tests/devserver/devserver_fixture.h"

#include <arpa/inet.h>
#include <gtest/gtest-spi.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/digest.h"
#include "tests/support/request_gate.h"
#include "tests/support/run_posted.h"

namespace {

using fnd::Value;
namespace fs = std::filesystem;
using kvtest::DevServerTest;

Value envelopeOf(const httplib::Result& res) {
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  return Value::parse(res->body, nullptr, false);
}

TEST_F(DevServerTest, RequestsAreLoggedWithParameterNamesButNeverValues) {
  start();
  Value params = kvtest::DevServerTest::signedInAs("10086", {{"page", 1}});
  const std::string sign = kv::KVNetworkConfigManager::sharedManager()->encryptParameters(params)["sign"];
  auto read = get("/api/timeline?" + signedQuery(params));
  ASSERT_TRUE(read);
  EXPECT_EQ(envelopeOf(read)["status"], true);
  auto write = post("/api/add_user_event",
                    signedQuery(kvtest::DevServerTest::signedInAs("10086", {{"type", "0"}, {"picid", "10401"}})));
  ASSERT_TRUE(write);
  EXPECT_EQ(envelopeOf(write)["status"], true);

  auto log = stoppedRequests();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& [line, start] :
       {std::pair(log[0], "#1 GET /api/timeline"), std::pair(log[1], "#2 POST /api/add_user_event")}) {
    EXPECT_TRUE(line.starts_with(start)) << line;
    EXPECT_NE(line.find("token"), std::string::npos) << line;
    EXPECT_NE(line.find(" 200 "), std::string::npos) << line;
    EXPECT_NE(line.find(" ms"), std::string::npos) << line;
    EXPECT_EQ(line.find("sample-token-10086"), std::string::npos) << line;
  }
  EXPECT_NE(log[1].find("picid"), std::string::npos) << "a form's names too: " << log[1];
  EXPECT_EQ(log[0].find(sign), std::string::npos) << log[0];
}

// A request's line is written once its answer has gone: one held up is logged after a later one
// on another connection. The number each line starts with is the order they came in.
TEST_F(DevServerTest, RequestLinesCarryTheOrderTheRequestsArrivedIn) {
  kvtest::RequestGate gate;
  gate.hold("/api/tag_list");
  auto o = options();
  gate.attach(o);
  // The held request goes on once the later one's line is written.
  o.log = [gate, keep = o.log](const std::string& line) mutable {
    keep(line);
    gate.release();
  };
  start(std::move(o));

  std::thread first([this] {
    httplib::Client own("127.0.0.1", server_->port());
    own.set_read_timeout(30);
    EXPECT_TRUE(own.Get("/api/tag_list?" + signedQuery({})));
  });
  EXPECT_TRUE(gate.waitUntilHeld(30));
  EXPECT_EQ(api("theme_list", {{"page", 1}})["status"], true) << "answered while the first waits";
  first.join();

  const auto lines = stoppedLog();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("#2 GET /api/theme_list ")) << lines[0];
  EXPECT_EQ(log_->requestsInArrivalOrder(), (std::vector<std::string>{lines[1], lines[0]}));
  EXPECT_EQ(devserver::arrivalNumberOf(lines[1]), 1u) << lines[1];
  for (const char* other : {"state file /x is unreadable", "#-", "#12GET /", "#x GET /", "GET /api/timeline"})
    EXPECT_EQ(devserver::arrivalNumberOf(other), std::nullopt) << other;
}

// A test holds a request where it says: on arrival nothing is carried out yet; once carried out
// the store has changed, and the client still waits for the answer.
TEST_F(DevServerTest, AGateHoldsARequestOnArrivalOrOnceCarriedOut) {
  using At = kvtest::RequestGate::At;
  kvtest::RequestGate gate;
  auto o = options();
  gate.attach(o);
  start(std::move(o));
  const Value comment = signedInAs(kvtest::kMika, {{"type", "2"}, {"picid", "10401"}, {"content", "门口那家"}});
  auto comments = [&] {
    const Value list = api("comment_list", {{"picid", "10401"}})["data"]["comment_list"];
    return std::count_if(list.begin(), list.end(), [](const Value& c) { return c["content"] == "门口那家"; });
  };
  for (At at : {At::Arrival, At::Answer}) {
    SCOPED_TRACE(at == At::Arrival ? "on arrival" : "once carried out");
    const auto before = comments();
    gate.hold("/api/add_user_event", at);
    auto sent = std::async(std::launch::async, [&] {
      httplib::Client own("127.0.0.1", server_->port());
      own.set_read_timeout(30);
      auto res = own.Post("/api/add_user_event", signedQuery(comment), "application/x-www-form-urlencoded");
      return res ? Value::parse(res->body, nullptr, false)["status"] : Value();
    });
    EXPECT_TRUE(kvtest::runPostedUntil(fnd::RunLoop::main(), [&] { return gate.held(); }));
    EXPECT_EQ(comments(), before + (at == At::Answer));
    EXPECT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the answer waits";
    gate.release();
    EXPECT_EQ(sent.get(), true);
    EXPECT_EQ(comments(), before + 1);
  }
}

// A request that reaches a gate its test never releases (the test gave up before) goes on after
// the gate's limit, and the test fails naming it, rather than the server's stop() waiting for it
// until the program is killed with no word of why.
TEST_F(DevServerTest, AGateLetsAForgottenRequestGoAfterItsLimitAndSaysWhichItWas) {
  kvtest::RequestGate gate(0.2);
  gate.hold("/api/tag_list");
  auto o = options();
  gate.attach(o);
  start(std::move(o));
  std::optional<int> status;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      {
        auto answer = get("/api/tag_list?" + signedQuery({}));
        if (answer) status = answer->status;
      },
      "the request GET /api/tag_list was held at a RequestGate");
  EXPECT_EQ(status, 200) << "answered once let go";
  EXPECT_TRUE(gate.held());
}

TEST_F(DevServerTest, AFixedAnswerFileAnswersInPlaceOfTheStore) {
  // A test scripts what a list receives: its file wins over the store's own endpoint.
  auto data = scratch("data");
  fs::create_directories(data / "api");
  std::ofstream(data / "api" / "timeline.json") << R"({"by": "page", "variants": {
      "1": {"status": true, "data": {"has_more": true, "pictures": [{"picid": "1"}]}},
      "2": {"status": true, "data": {"has_more": false, "pictures": []}}}})";
  start(data);
  struct Case {
    Value page;
    bool hasMore;
    size_t pictures;
  };
  for (const Case& c : {Case{1, true, 1}, Case{"2", false, 0}}) {
    SCOPED_TRACE(c.page.dump());
    for (bool asPost : {false, true}) {  // parameters come from the query or the form body
      Value envelope = api("timeline", {{"page", c.page}, {"q", "咖啡 & 茶=+"}}, asPost);
      EXPECT_EQ(envelope["data"]["has_more"], c.hasMore);
      EXPECT_EQ(envelope["data"]["pictures"].size(), c.pictures);
    }
  }
}

TEST_F(DevServerTest, BadOrMissingSignaturesAreRefused) {
  start();
  const std::string good = signedQuery({{"page", 1}});
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string q = good;
    q.replace(q.find(from), from.size(), to);
    return q;
  };
  const std::string sign = kv::KVNetworkConfigManager::sharedManager()->encryptParameters({{"page", 1}})["sign"];
  std::string flipped = sign;
  flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
  auto keys = kv::signingKeys(fnd::Settings::shared());
  struct Case {
    const char* name;
    std::string query;
  };
  const Case cases[] = {
      {"no parameters", ""},
      {"no sign", replaced("&sign=" + sign, "")},
      {"wrong sign", replaced(sign, flipped)},
      {"upper-case sign", replaced(sign,
                                   [&] {
                                     std::string s = sign;
                                     for (auto& ch : s)
                                       ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                                     return s;
                                   }())},
      {"parameter changed after signing", replaced("page=1", "page=2")},
      {"parameter added after signing", good + "&token=x"},
      {"a second sign", good + "&sign=" + flipped},
      {"other application", replaced("appid=" + keys.appId, "appid=otherapp20150")},
      {"no appid", replaced("appid=" + keys.appId + "&", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool asPost : {false, true}) {
      auto res = asPost ? post("/api/timeline", c.query) : get("/api/timeline?" + c.query);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 403);
      Value envelope = envelopeOf(res);
      EXPECT_EQ(envelope["status"], false);
      EXPECT_TRUE(envelope["message"].is_string() && !envelope["message"].get<std::string>().empty());
      EXPECT_FALSE(envelope.contains("data"));
    }
  }
}

// `parameters` with the app's "appid" and "version", signed by the app's signing function with
// `secret`, as a query. `escaped`: the signed entries are the percent-escaped ones; `leftOut`: a
// parameter sent but not signed.
std::string signedBy(const Value& parameters, const std::string& secret, bool escaped = false,
                     const std::string& leftOut = "") {
  Value out = kv::KVNetworkConfigManager::sharedManager()->encryptParameters(parameters);
  out.erase("sign");
  std::vector<std::string> entries;
  for (auto it = out.begin(); it != out.end(); ++it) {
    if (it.key() == leftOut) continue;
    Value one = Value::object();
    one[it.key()] = it.value();
    entries.push_back(escaped ? *fnd::queryString(one) : it.key() + "=" + kv::parameterText(it.value()));
  }
  out["sign"] = kv::signatureFor(entries, secret);
  return *fnd::queryString(out);
}

TEST_F(DevServerTest, TheServersOwnCheckTakesWhatTheAppSignsAndNothingElse) {
  // The server checks with its own code: a request the app signs is taken, whatever the order
  // of its names or the bytes of its values, and one the app signs wrongly is refused.
  auto data = scratch("data");  // a fixed answer, so GET and POST both reach one
  fs::create_directories(data / "api");
  std::ofstream(data / "api" / "timeline.json") << R"({"status": true, "data": {"has_more": false}})";
  start(data);
  const std::string secret = kv::signingKeys(fnd::Settings::shared()).secret;
  const Value orderings = {{"page", 1}, {"page2", "b"}, {"page_size", "20"}, {"Page", "A"}, {"page-a", "c"}};
  const Value rawValues = {{"page", "1"}, {"q", "咖啡 & 茶=+%20 é"}, {"empty", ""}};
  struct Case {
    const char* name;
    std::string query;
    int status;
  };
  const Case cases[] = {
      {"no parameters of its own", signedQuery({}), 200},
      {"names that sort otherwise by name than by entry", signedQuery(orderings), 200},
      {"values with &, =, +, % and non-ASCII", signedQuery(rawValues), 200},
      {"the app's signing function called as the app calls it", signedBy(rawValues, secret), 200},
      {"signed with another secret", signedBy(rawValues, fnd::sha1Hex("another secret")), 403},
      {"signed with no secret", signedBy(rawValues, ""), 403},
      {"signed over the escaped values", signedBy(rawValues, secret, true), 403},
      {"the version sent but not signed", signedBy(rawValues, secret, false, "version"), 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool asPost : {false, true}) {
      auto res = asPost ? post("/api/timeline", c.query) : get("/api/timeline?" + c.query);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, c.status) << res->body;
      EXPECT_EQ(envelopeOf(res)["status"], c.status == 200);
    }
  }
}

TEST(DevServerKeys, TheKeysComeFromTheSettingsWithNoneBuiltIn) {
  const std::string appId = "kavelinapp20150", secret = "0123456789abcdef0123456789abcdef01234567";
  auto keys = devserver::signingKeys(fnd::Settings::fromValue({{"signing", {{"appid", appId}, {"secret", secret}}}}));
  ASSERT_TRUE(keys.ok()) << keys.error().message;
  EXPECT_EQ(keys->appId, appId);
  EXPECT_EQ(keys->secret, secret);

  struct Case {
    Value settings;
    const char* names;  // the setting the error names
  };
  const Case cases[] = {
      {Value::object(), "signing.appid"},
      {{{"signing", {{"secret", secret}}}}, "signing.appid"},
      {{{"signing", {{"appid", appId}}}}, "signing.secret"},
      {{{"signing", {{"appid", appId}, {"secret", ""}}}}, "signing.secret"},
      {{{"signing", {{"appid", appId}, {"secret", 1234}}}}, "signing.secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.dump());
    auto missing = devserver::signingKeys(fnd::Settings::fromValue(c.settings));
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find(c.names), std::string::npos) << missing.error().message;
    EXPECT_EQ(missing.error().message.find(secret), std::string::npos);
    EXPECT_EQ(missing.error().message.find(appId), std::string::npos);
  }
}

TEST_F(DevServerTest, UnknownEndpointsAndBrokenSampleFiles) {
  auto data = scratch("data");
  fs::create_directories(data / "api" / "collect");
  std::ofstream(data / "api" / "collect" / "picture.json") << R"({"status": true, "data": {"has_more": false}})";
  std::ofstream(data / "api" / "broken.json") << R"({"status": tru)";
  std::ofstream(data / "api" / "strict.json") << R"({"by": "page", "variants": {"1": {"status": true}}})";
  std::ofstream(data / "secret.json") << R"({"status": true, "data": "leaked"})";
  start(data);
  const std::string q = "?" + signedQuery({});
  struct Case {
    std::string path;
    int status;
  };
  const Case cases[] = {
      {"/api/collect/picture", 200},  {"/api/no_such_endpoint", 404}, {"/api/collect", 404},
      {"/api/collect/picture/", 404}, {"/api/../secret", 404},        {"/api/%2e%2e/secret", 404},
      {"/api/broken", 500},           {"/api/strict", 404},  // no page and no "otherwise"
      {"/nothing/here", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = get(c.path + q);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body.find("leaked"), std::string::npos);
    if (c.path.starts_with("/api/")) {
      Value envelope = envelopeOf(res);
      EXPECT_EQ(envelope["status"], c.status == 200);
      if (c.status != 200) {
        EXPECT_TRUE(envelope["message"].is_string());
      }
    }
  }
}

TEST_F(DevServerTest, ImagesAreServedWithTheirContentType) {
  start();
  struct Case {
    const char* name;
    const char* type;
  };
  for (const Case& c : {Case{"photo-01.jpg", "image/jpeg"}, Case{"avatar-10086.png", "image/png"}}) {
    SCOPED_TRACE(c.name);
    // The address the app is given, with the size it asks for.
    auto res = get(std::string("/images/") + c.name + "?imageView/1/w/750/h/750");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(res->body, fileBytes(kvtest::devServerImages() / c.name));
  }
  auto missing = get("/images/no-such.jpg");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

// What the kernel's socket diagnostics tell of the socket listening on a loopback port.
struct AcceptQueue {
  // How many connections it lets wait to be accepted; none when it is not listed.
  std::optional<int> limit;
  // Why the diagnostics could not be read (some containers deny them); empty when they were.
  std::string unreadable;
};

// Asks a socket-diagnostics socket `open` opens (-1 and errno when it cannot) for the listening
// TCP sockets, and reads the one on `port`.
AcceptQueue acceptQueueOf(int port, const std::function<int()>& open) {
  auto failed = [](const char* step, int error) {
    return AcceptQueue{std::nullopt, std::string(step) + ": " + std::strerror(error)};
  };
  const int diag = open();
  if (diag < 0) return failed("opening a socket-diagnostics socket", errno);
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask = {};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = AF_INET;
  ask.request.sdiag_protocol = IPPROTO_TCP;
  ask.request.idiag_states = 1 << TCP_LISTEN;
  AcceptQueue queue;
  if (send(diag, &ask, sizeof ask, 0) != ssize_t(sizeof ask)) queue = failed("asking for the listening sockets", errno);
  alignas(nlmsghdr) char answer[16384];
  for (bool done = !queue.unreadable.empty(); !done;) {
    const ssize_t n = recv(diag, answer, sizeof answer, 0);
    if (n <= 0) {
      queue = failed("reading the listening sockets", n < 0 ? errno : ENODATA);
      break;
    }
    int left = int(n);
    for (auto* h = reinterpret_cast<nlmsghdr*>(answer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
      if (h->nlmsg_type == NLMSG_DONE) done = true;
      if (h->nlmsg_type == NLMSG_ERROR) {
        const int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(h))->error;
        if (error) queue = failed("the kernel refused to list the sockets", error);
        done = true;
      }
      if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY) continue;
      const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
      // A listening socket's send queue is its accept queue's limit.
      if (ntohs(socket->id.idiag_sport) == port) queue.limit = int(socket->idiag_wqueue);
    }
  }
  close(diag);
  return queue;
}

AcceptQueue acceptQueueOf(int port) {
  return acceptQueueOf(port, [] { return socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG); });
}

// A page of pictures opens many connections at once, and a busy machine is slow to accept them:
// the server lets as many wait as the system allows, not the HTTP library's five, past which the
// kernel drops their handshakes and the clients send them again seconds later.
TEST_F(DevServerTest, ManyConnectionsMayWaitToBeAccepted) {
  start();
  const AcceptQueue queue = acceptQueueOf(server_->port());
  if (!queue.unreadable.empty())
    GTEST_SKIP() << "the kernel's socket diagnostics cannot be read here: " << queue.unreadable;
  ASSERT_TRUE(queue.limit) << "the server's socket is not among the listening sockets the kernel lists";
  EXPECT_GE(*queue.limit, 128);
}

// Where the diagnostics are denied, the test above is skipped with the reason, never failed
// (nor passed) as if the server had been checked.
TEST_F(DevServerTest, DeniedSocketDiagnosticsAreToldApartFromAnUnlistedSocket) {
  // A socket answered as the kernel answers: an error message carrying the error's number for a
  // request it refuses, the end of the list for one it lists nothing for. The other end takes
  // the request, and is closed at the end.
  std::vector<int> peers;
  auto answering = [&peers](std::optional<int> error) {
    return [&peers, error] {
      int ends[2];
      if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
      struct {
        nlmsghdr header;
        nlmsgerr error;
      } answer = {};
      answer.header.nlmsg_len = sizeof answer;
      answer.header.nlmsg_type = error ? NLMSG_ERROR : NLMSG_DONE;
      answer.error.error = -error.value_or(0);
      send(ends[1], &answer, sizeof answer, 0);
      peers.push_back(ends[1]);
      return ends[0];
    };
  };
  struct Case {
    const char* what;
    std::function<int()> open;
    const char* unreadable;  // the reason expected; empty when the diagnostics were read
  };
  const Case cases[] = {
      {"no socket",
       [] {
         errno = EPERM;
         return -1;
       },
       "opening a socket-diagnostics socket: Operation not permitted"},
      {"refused", answering(EACCES), "the kernel refused to list the sockets: Permission denied"},
      {"listed without the port", answering(std::nullopt), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AcceptQueue queue = acceptQueueOf(80, c.open);
    EXPECT_EQ(queue.unreadable, c.unreadable);
    EXPECT_FALSE(queue.limit);
  }
  for (int peer : peers) close(peer);
}

TEST_F(DevServerTest, TheServersEndOfAConnectionSendsAtOnce) {
  auto o = options();
  o.keepAliveSeconds = 300;  // the server's end stays until stop(), however late the test looks
  start(std::move(o));
  // An answer goes out as headers and then body: with Nagle's algorithm on the server's end, the
  // body of an answer on a kept-alive connection waits for the client's delayed ACK (40 ms).
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(server_->port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  // Once an answer arrives, the server has taken the connection.
  const std::string request = "GET /images/no-such.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(client, request.data(), request.size(), 0), ssize_t(request.size()));
  char byte;
  ASSERT_EQ(::recv(client, &byte, 1, 0), 1);
  sockaddr_in mine{};
  socklen_t length = sizeof mine;
  ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&mine), &length), 0);

  // The server's end is the descriptor of this process whose peer is the client.
  int ends = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in peer{};
    length = sizeof peer;
    if (fd == client || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sin_family != AF_INET || peer.sin_port != mine.sin_port)
      continue;
    int noDelay = 0;
    length = sizeof noDelay;
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_EQ(noDelay, 1);
    ++ends;
  }
  EXPECT_EQ(ends, 1);
  ::close(client);
}

TEST_F(DevServerTest, ImagePathsCannotLeaveTheImagesFolder) {
  auto data = scratch("data");
  fs::create_directories(data / "images" / "sub");
  std::ofstream(data / "images" / "sub" / "a.png") << "png";
  std::ofstream(data / "secret.txt") << "top secret";
  fs::create_symlink(data / "secret.txt", data / "images" / "link.png");
  start(data);

  for (const char* target :
       {"/images/../secret.txt", "/images/%2e%2e/secret.txt", "/images/..%2fsecret.txt",
        "/images/sub/..%2F..%2Fsecret.txt", "/images/%252e%252e/secret.txt", "/images/sub/../../secret.txt",
        "/images/..%5csecret.txt", "/images//secret.txt", "/images/./sub/a.png"}) {
    SCOPED_TRACE(target);
    auto res = get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(res->body.find("top secret"), std::string::npos);
  }
  // A link inside the folder to a file outside it is not followed out.
  auto link = get("/images/link.png");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->status, 404);
  EXPECT_EQ(link->body.find("top secret"), std::string::npos);

  auto inside = get("/images/sub/a.png");
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->status, 200);
  EXPECT_EQ(inside->body, "png");
}

TEST_F(DevServerTest, SitePagesAreTheHTMLFilesOfTheirPaths) {
  auto data = scratch("data");
  fs::create_directories(data / "site" / "web");
  std::ofstream(data / "site" / "web" / "report.html")
      << "<title>举报</title><p>{query:picid}|{query:none}|{server}/web/x|{other}|{query:open</p>";
  std::ofstream(data / "secret.html") << "top secret";
  std::ofstream(data / "site" / "web" / "sub.txt") << "top secret";
  fs::create_symlink(data / "secret.html", data / "site" / "link.html");
  start(data);
  const std::string origin = server_->origin();

  // The query's value is text on the page, never markup.
  auto page = get("/web/report?picid=%3Cscript%3E%22p1%22%26%27");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->body, "<title>举报</title><p>&lt;script&gt;&quot;p1&quot;&amp;&#39;||" + origin +
                            "/web/x|{other}|{query:open</p>");

  struct Case {
    const char* target;
    int status;
  };
  const Case cases[] = {
      {"/web/missing", 404},
      {"/", 404},
      {"/web/sub", 404},
      {"/link", 404},  // a link out of the folder is not followed
      {"/sns/report", 404},
      {"/web/report.html", 404},
      {"/web/../secret", 403},
      {"/%2e%2e/secret", 403},
      {"/web/..%2f..%2fsecret", 403},
      {"/web//report", 403},
      {"/./web/report", 403},
      {"/web/report/", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto res = get(c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body.find("top secret"), std::string::npos);
  }
  auto posted = post("/web/report", "picid=1");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 404);
}

TEST_F(DevServerTest, TheSampleSiteHasTheReportAndShopPages) {
  start();
  auto report = get("/web/report?picid=p7");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 200);
  EXPECT_NE(report->body.find("<title>举报</title>"), std::string::npos);
  EXPECT_NE(report->body.find("图片编号：p7"), std::string::npos);
  auto shop = get("/shop/item?id=g101");
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->status, 200);
  EXPECT_NE(shop->body.find("商品编号：g101"), std::string::npos);
}

// The links page's tracking address answers 302 to what it names: an address that is no web page
// (a phone number, the app's own link) or a page of this server; never a web address elsewhere.
TEST_F(DevServerTest, TheSitesRedirectLeadsOffTheWebOrWithinTheSite) {
  start();
  struct Case {
    const char* target;
    int status;
    std::string location;
  };
  const Case cases[] = {
      {"/try/redirect?to=tel:10086", 302, "tel:10086"},
      {"/try/redirect?to=kavelin://article/702", 302, "kavelin://article/702"},
      {"/try/redirect?to=%2Ftry%2Fform%3Fname%3Da", 302, "/try/form?name=a"},
      {"/try/redirect", 400, ""},
      {"/try/redirect?to=", 400, ""},
      {"/try/redirect?to=https://example.com/", 400, ""},
      {"/try/redirect?to=HTTP://example.com/", 400, ""},
      {"/try/redirect?to=//example.com/", 400, ""},
      {"/try/redirect?to=/%5Cexample.com/", 400, ""},
      {"/try/redirect?to=try/form", 400, ""},
      {"/try/redirect?to=tel:1%0D%0ASet-Cookie:%20a=b", 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto res = get(c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Location"), c.location);
    EXPECT_FALSE(res->has_header("Set-Cookie"));
  }
}

TEST_F(DevServerTest, StopClosesThePortAndABusyPortIsAnError) {
  start();
  auto busy = options();
  busy.port = server_->port();
  devserver::DevServer second(std::move(busy));
  auto status = second.start();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find(std::to_string(server_->port())), std::string::npos);

  const int port = server_->port();
  server_->stop();
  EXPECT_EQ(server_->port(), 0);
  server_->stop();  // a second stop does nothing
  httplib::Client after("127.0.0.1", port);
  EXPECT_FALSE(after.Get("/images/photo-01.jpg"));

  devserver::DevServer noData(options(scratch("data") / "missing"));
  EXPECT_FALSE(noData.start().ok());
}

// A loopback connection whose reads give up after `seconds` (a guard against a test that would
// otherwise hang); -1 when it cannot connect.
int connectTo(int port, int seconds) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval limit{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads one whole answer (headers and the body they announce) from `fd`; its status, or -1.
int readAnswer(int fd) {
  std::string bytes;
  char chunk[4096];
  size_t headersEnd = std::string::npos;
  size_t length = 0;
  while (headersEnd == std::string::npos || bytes.size() < headersEnd + 4 + length) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return -1;
    bytes.append(chunk, size_t(n));
    if (headersEnd == std::string::npos && (headersEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
      const size_t field = bytes.find("Content-Length: ");
      if (field != std::string::npos && field < headersEnd) length = std::stoul(bytes.substr(field + 16));
    }
  }
  return bytes.starts_with("HTTP/1.1 ") ? std::atoi(bytes.c_str() + 9) : -1;
}

// The app keeps its connections alive between requests: stopping closes those waiting for a next
// request at once (waiting out their keep-alive time made every program's exit slow), and
// finishes a request it is answering.
TEST_F(DevServerTest, StopClosesIdleKeptAliveConnectionsAndFinishesTheRequestInProgress) {
  // Only the reads' guards bound how long anything here waits.
  constexpr int kGuardSeconds = 30;
  kvtest::RequestGate gate;
  gate.hold("/api/tag_list");
  auto o = options();
  o.keepAliveSeconds = 10 * kGuardSeconds;  // only stop() can end the idle connection in time
  gate.attach(o);
  start(std::move(o));

  // A connection kept alive after its answer, then left waiting.
  const int idle = connectTo(server_->port(), kGuardSeconds);
  ASSERT_GE(idle, 0);
  const std::string request = "GET /images/photo-01.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(idle, request.data(), request.size(), 0), ssize_t(request.size()));
  ASSERT_EQ(readAnswer(idle), 200);

  // A request the server is in the middle of answering when it is stopped.
  const int busy = connectTo(server_->port(), kGuardSeconds);
  ASSERT_GE(busy, 0);
  const std::string held = "GET /api/tag_list?" + signedQuery({}) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(busy, held.data(), held.size(), 0), ssize_t(held.size()));
  ASSERT_TRUE(gate.waitUntilHeld(kGuardSeconds));

  std::promise<void> stopping;
  std::future<void> stopped = stopping.get_future();
  std::thread stopper([&] {
    server_->stop();
    stopping.set_value();
  });
  // The server closes the idle connection, though its client holds it open, and stop() waits
  // for the answer in progress.
  char byte;
  EXPECT_EQ(::recv(idle, &byte, 1, 0), 0) << "the idle connection was left open";
  EXPECT_NE(stopped.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "stop() returned before the request in progress was answered";
  gate.release();
  EXPECT_EQ(readAnswer(busy), 200) << "the request in progress got its whole answer";
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(kGuardSeconds)), std::future_status::ready)
      << "stop() waits for the idle connection";
  ::close(idle);  // lets a stop() that waits for it end
  stopper.join();
  ::close(busy);
}

// The stalled page's picture keeps its page loading: it is answered once its hold is over, or
// the moment the server stops (which would otherwise wait out the hold); with no hold, at once.
// No cache keeps it, so every load of the page waits for it again.
TEST_F(DevServerTest, TheStalledPictureIsAnsweredWhenItsHoldEndsOrTheServerStops) {
  constexpr int kGuardSeconds = 30;
  auto o = options();
  o.stalledPictureSeconds = 0;
  start(std::move(o));
  auto picture = get("/try/stalled.jpg");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(picture->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(picture->body.empty());
  auto page = get("/try/stalled");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("src=\"/try/stalled.jpg\""), std::string::npos);
  server_->stop();

  o = options();
  o.stalledPictureSeconds = 10 * kGuardSeconds;  // only stop() can end the hold in time
  std::promise<void> arrived;
  std::atomic<bool> stopping{false}, answeredBeforeStop{false};
  o.observe = [&](const devserver::ObservedRequest& r) {
    if (r.path == "/try/stalled.jpg") arrived.set_value();
  };
  o.answering = [&](const devserver::ObservedRequest& r) {
    if (r.path == "/try/stalled.jpg" && !stopping) answeredBeforeStop = true;
  };
  start(std::move(o));
  const int held = connectTo(server_->port(), kGuardSeconds);
  ASSERT_GE(held, 0);
  const std::string request = "GET /try/stalled.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(held, request.data(), request.size(), 0), ssize_t(request.size()));
  ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(kGuardSeconds)), std::future_status::ready);
  stopping = true;
  std::thread stopper([&] { server_->stop(); });
  EXPECT_EQ(readAnswer(held), 200) << "the picture comes as the server stops";
  stopper.join();
  EXPECT_FALSE(answeredBeforeStop);
  ::close(held);
}

}  // namespace

namespace {

using Kind = devserver::Fault::Kind;

TEST_F(DevServerTest, FaultsAnswerForTheirCountThenTheEndpointAnswersAgain) {
  start();
  const Value like = signedInAs("20001", {{"type", "0"}, {"picid", "10401"}});
  struct Case {
    const char* name;
    devserver::Fault fault;
    // What a faulty answer looks like to the client.
    bool answered;
    int status;
  };
  const Case cases[] = {
      {"refuse", {.kind = Kind::Refuse, .times = 2, .message = "维护中"}, true, 200},
      {"error", {.kind = Kind::Error, .times = 2}, true, 500},
      {"cut short", {.kind = Kind::CutShort, .times = 2}, false, 0},
      {"drop", {.kind = Kind::Drop, .times = 2}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->faults().add("comment_list", c.fault);
    for (int i = 0; i < 2; ++i) {
      auto res = get("/api/comment_list?" + signedQuery({{"picid", "10401"}}));
      ASSERT_EQ(static_cast<bool>(res), c.answered);
      if (!res) continue;
      EXPECT_EQ(res->status, c.status);
      Value envelope = Value::parse(res->body, nullptr, false);
      EXPECT_EQ(envelope["status"], false);
      if (c.fault.kind == Kind::Refuse) {
        EXPECT_EQ(envelope["message"], "维护中");
      }
    }
    // Used up: the endpoint answers again, and other endpoints never saw the fault.
    EXPECT_EQ(api("comment_list", {{"picid", "10401"}})["data"]["pic_data"]["picid"], "10401");
  }
  // A faulty write changes nothing.
  server_->faults().add("add_user_event", {.kind = Kind::Error});
  EXPECT_EQ(api("add_user_event", like, true)["status"], false);
  EXPECT_EQ(api("comment_list", signedInAs("20001", {{"picid", "10401"}}))["data"]["pic_data"]["has_liked"], false);
  EXPECT_EQ(api("add_user_event", like, true)["status"], true);
}

TEST_F(DevServerTest, ALostAnswerIsCarriedOutThoughNoAnswerArrives) {
  start();
  server_->faults().add("add_user_event", {.kind = Kind::AnswerLost});
  const Value like = signedInAs("20001", {{"type", "0"}, {"picid", "10401"}});
  EXPECT_FALSE(post("/api/add_user_event", signedQuery(like)));
  EXPECT_EQ(api("comment_list", signedInAs("20001", {{"picid", "10401"}}))["data"]["pic_data"]["has_liked"], true);
  EXPECT_EQ(api("add_user_event", like, true)["status"], false) << "the like was kept: a second is refused";

  // Every endpoint loses its answer alike: one served by a fixed answer file, one refused.
  const std::pair<const char*, Value> others[] = {{"baidu_map_search", Value::object()},
                                                  {"add_user_event", {{"type", "0"}, {"picid", "10401"}}}};
  for (const auto& [endpoint, parameters] : others) {
    SCOPED_TRACE(endpoint);
    server_->faults().add(endpoint, {.kind = Kind::AnswerLost});
    EXPECT_FALSE(post(std::string("/api/") + endpoint, signedQuery(parameters)));
    EXPECT_FALSE(server_->faults().pending(endpoint));
    EXPECT_TRUE(api(endpoint, parameters, true)["message"].is_string()) << "answered again once used";
  }
}

TEST_F(DevServerTest, LongFormsAreTakenAndOnlyHugeOnesRefusedWithAnEnvelope) {
  start();
  std::string long_comment;
  for (int i = 0; i < 1000; ++i) long_comment += "评";  // 9 KB once percent-encoded
  const Value comment = signedInAs("20001", {{"type", "2"}, {"picid", "10401"}, {"content", long_comment}});
  const Value sent = api("add_user_event", comment, true);
  EXPECT_EQ(sent["status"], true) << sent["message"];
  const Value list = api("comment_list", {{"picid", "10401"}});
  EXPECT_TRUE(list["data"]["comment_list"][0]["content"] == long_comment) << "the whole comment was kept";

  auto huge = post(
      "/api/add_user_event",
      signedQuery(signedInAs("20001", {{"type", "2"}, {"picid", "10401"}, {"content", std::string(2'000'000, 'x')}})));
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  const Value refusal = Value::parse(huge->body, nullptr, false);
  EXPECT_EQ(refusal["status"], false);
  EXPECT_FALSE(refusal["message"].get<std::string>().empty());
  EXPECT_EQ(api("tag_list", Value::object())["status"], true) << "the server still answers after it";
}

TEST_F(DevServerTest, ADelayHoldsTheAnswerAndAlwaysFaultsLastUntilCleared) {
  start();
  // The client waits out the delay: once its answer came, the fault is used, and the next
  // request cannot be the one held. No sooner than the delay after it was sent.
  constexpr double kDelay = 0.2;
  server_->faults().add("*", {.kind = Kind::Delay, .times = 1, .seconds = kDelay});
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(api("tag_list", Value::object())["status"], true) << "the normal answer, late";
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), kDelay);
  EXPECT_FALSE(server_->faults().pending("*")) << "used once";
  EXPECT_EQ(api("tag_list", Value::object())["status"], true);

  server_->faults().add("tag_list", {.kind = Kind::Refuse, .times = -1});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(api("tag_list", Value::object())["status"], false);
  server_->faults().clear();
  EXPECT_EQ(api("tag_list", Value::object())["status"], true);
}

TEST_F(DevServerTest, FaultPlansReadFromJSON) {
  auto plan = devserver::FaultPlan::fromJSON(Value::parse(R"([
      {"endpoint": "timeline", "fault": "refuse", "times": 2, "message": "忙"},
      {"endpoint": "*", "fault": "delay", "seconds": 0.5, "times": "always"}])"));
  ASSERT_TRUE(plan.ok()) << plan.error().message;
  for (int i = 0; i < 2; ++i) {
    auto f = plan->take("timeline");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, Kind::Refuse);
    EXPECT_EQ(f->message, "忙");
  }
  for (const char* endpoint : {"timeline", "user_data", "timeline"}) {
    auto f = plan->take(endpoint);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, Kind::Delay);
    EXPECT_EQ(f->seconds, 0.5);
  }

  for (const char* bad :
       {R"({"endpoint": "x"})", R"([{"fault": "error"}])", R"([{"endpoint": "x", "fault": "explode"}])",
        R"([{"endpoint": "x", "fault": "delay"}])", R"([{"endpoint": "x", "fault": "delay", "seconds": 600}])",
        R"([{"endpoint": "x", "fault": "error", "times": 0}])",
        R"([{"endpoint": "x", "fault": "refuse", "message": 3}])"}) {
    SCOPED_TRACE(bad);
    auto failed = devserver::FaultPlan::fromJSON(Value::parse(bad));
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().message.empty());
  }
  auto file = scratch("plans") / "broken.json";
  std::ofstream(file) << "[{";
  EXPECT_FALSE(devserver::FaultPlan::load(file).ok());
  EXPECT_FALSE(devserver::FaultPlan::load(scratch("plans") / "missing.json").ok());
}

TEST_F(DevServerTest, TheStateFileKeepsChangesAcrossARestart) {
  auto state = scratch("state") / "community.json";
  auto withState = [&] {
    auto o = options();
    o.stateFile = state;
    return o;
  };
  start(withState());
  ASSERT_EQ(api("rs_action", signedInAs("20002", {{"type", "1"}, {"to_user", "20035"}}), true)["status"], true);
  ASSERT_EQ(
      api("add_user_event", signedInAs("20002", {{"type", "2"}, {"picid", "10404"}, {"content", "重启以后还在吗"}}),
          true)["status"],
      true);
  server_->stop();
  EXPECT_EQ(fs::status(state).permissions() & fs::perms::others_read, fs::perms::none);

  start(withState());
  Value detail = api("comment_list", {{"picid", "10404"}});
  EXPECT_EQ(detail["data"]["comment_list"][0]["content"], "重启以后还在吗");
  EXPECT_EQ(api("user_data", signedInAs("20002", {{"get_didudozed", "20035"}}))["data"]["followed"], true);
  // New ids continue after the ones in use, also after the restart.
  ASSERT_EQ(api("add_user_event", signedInAs("20003", {{"type", "2"}, {"picid", "10404"}, {"content", "还在"}}),
                true)["status"],
            true);
  Value ids = Value::array();
  const Value document = server_->storeDocument();
  for (const auto& p : document["pictures"])
    if (p["id"] == "10404")
      for (const auto& c : p["comments"]) ids.push_back(c["id"]);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// A change the state file could not take (the disk full or read-only; here a folder in the way of
// its temporary file) is written with a later request once it can be, and the failure is told
// once.
TEST_F(DevServerTest, AChangeTheStateFileCouldNotTakeIsWrittenOnceItCan) {
  auto state = scratch("state") / "community.json";
  const fs::path inTheWay = state.string() + ".partial";
  ASSERT_TRUE(fs::create_directories(inTheWay));
  auto withState = [&] {
    auto o = options();
    o.stateFile = state;
    return o;
  };
  start(withState());
  ASSERT_EQ(api("rs_action", signedInAs("20002", {{"type", "1"}, {"to_user", "20035"}}), true)["status"], true);
  ASSERT_EQ(api("tag_list", {})["status"], true);
  EXPECT_FALSE(fs::exists(state));
  fs::remove_all(inTheWay);
  ASSERT_EQ(api("tag_list", {})["status"], true);  // changes nothing itself
  server_->stop();
  int told = 0;
  for (const auto& line : stoppedLog()) told += line.find("cannot write") != std::string::npos;
  EXPECT_EQ(told, 1);

  start(withState());
  EXPECT_EQ(api("user_data", signedInAs("20002", {{"get_didudozed", "20035"}}))["data"]["followed"], true);
}

TEST_F(DevServerTest, AnUnreadableStateFileIsReportedKeptAsideAndTheSampleUsed) {
  auto state = scratch("state") / "community.json";
  for (const char* content : {"{\"users\": [", R"({"users": [{"id": "1"}], "tags": {}})"}) {
    SCOPED_TRACE(content);
    std::ofstream(state, std::ios::trunc) << content;
    auto o = options();
    o.stateFile = state;
    start(std::move(o));
    EXPECT_EQ(api("comment_list", {{"picid", "10401"}})["data"]["pic_data"]["picid"], "10401");
    auto log = stoppedLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("unreadable"), std::string::npos) << log[0];
    EXPECT_EQ(fileBytes(state.string() + ".unreadable"), content);
    fs::remove(state.string() + ".unreadable");
    log_->lines.clear();
  }
}

}  // namespace

namespace {

// Loading in the background, start() returns before the community is there; nothing is answered
// or read before it is, and one that does not load is refused with the reason, not served empty.
TEST_F(DevServerTest, ACommunityLoadedInTheBackgroundIsThereBeforeAnythingIsAnswered) {
  auto o = options();
  o.loadInBackground = true;
  start(std::move(o));
  EXPECT_FALSE(server_->storeDocument()["users"].empty());
  EXPECT_EQ(api("comment_list", {{"picid", "10401"}})["data"]["pic_data"]["picid"], "10401");
  server_->stop();
  log_->lines.clear();

  auto broken = scratch("data") / "broken";
  fs::create_directories(broken / "store");
  auto b = options(broken);
  b.loadInBackground = true;
  start(std::move(b));
  auto answer = get("/api/comment_list?picid=10401");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 503);
  EXPECT_NE(answer->body.find("sample data"), std::string::npos) << answer->body;
  EXPECT_TRUE(server_->storeDocument().is_null());
  auto log = stoppedLog();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("did not load"), std::string::npos) << log[0];

  // Stopped at once, maybe before it loaded or began to accept: it stops all the same.
  auto quick = options();
  quick.loadInBackground = true;
  devserver::DevServer early(std::move(quick));
  ASSERT_TRUE(early.start().ok());
  early.stop();
  EXPECT_EQ(early.port(), 0);
}

}  // namespace

TEST(DevServerArguments, ClockAndZoneOffsetsTakeTheirSign) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  for (const Case& c :
       {Case{"2", 2.0}, Case{"+2", 2.0}, Case{"-5", -5.0}, Case{"+1.5", 1.5}, Case{"0", 0.0}, Case{"", std::nullopt},
        Case{"+", std::nullopt}, Case{"+-2", std::nullopt}, Case{"++2", std::nullopt}, Case{"2s", std::nullopt},
        Case{"inf", std::nullopt}, Case{"+nan", std::nullopt}}) {
    EXPECT_EQ(devserver::clockOffsetFrom(c.text), c.seconds) << "\"" << c.text << "\"";
  }
  struct Zone {
    const char* text;
    std::optional<long> seconds;
  };
  for (const Zone& z : {Zone{"+08:00", 8 * 3600L}, Zone{"-08:00", -8 * 3600L}, Zone{"+05:45", 5 * 3600L + 45 * 60L},
                        Zone{"+00:00", 0L}, Zone{"08:00", std::nullopt}, Zone{"+8:00", std::nullopt},
                        Zone{"+15:00", std::nullopt}, Zone{"+08:60", std::nullopt}}) {
    EXPECT_EQ(devserver::utcOffsetFrom(z.text), z.seconds) << "\"" << z.text << "\"";
  }
}
