// The development server answering a 20-picture page from its store: the handler and the JSON
// it sends (as seen by nobody and by a signed-in user, whose page is filtered by follows), and
// the same page as a signed request over loopback HTTP, on a new connection per request and on
// one kept-alive connection (as the app's client holds it). The server must never be the slow
// side of an app benchmark: a kept-alive answer costs no more than one on a new connection.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/endpoints.h"
#include "tools/devserver/store.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(KV_SOURCE_DIR) / "tools/devserver/data";

double now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

void BM_TimelinePageFromTheStore(benchmark::State& state) {
  auto store = devserver::Store::loadSample(kData / "store", now());
  if (!store) return state.SkipWithError(store.error().message.c_str());
  const devserver::User* viewer = state.range(0) ? store->user("10086") : nullptr;
  const devserver::Parameters parameters = {{"page", "1"}};
  size_t bytes = 0;
  for (auto _ : state) {
    devserver::Call call{parameters, false, viewer, "http://127.0.0.1:8080", now()};
    devserver::Answer answer = devserver::feeds::timeline(*store, call);
    std::string body = answer.envelope.dump();
    bytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_TimelinePageFromTheStore)->ArgName("signed_in")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void withSpread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// Arg 0: a new connection per request; 1: every request on one kept-alive connection.
void BM_TimelinePageOverHTTP(benchmark::State& state) {
  fnd::Settings settings = fnd::Settings::load(std::string(KV_SOURCE_DIR) + "/resources/settings.json");
  kv::SigningKeys keys = kv::signingKeys(settings);
  devserver::DevServer server({.dataDir = kData,
                               .appId = keys.appId,
                               .secret = keys.secret,
                               .port = 0,
                               .log = [](const std::string&) {},
                               .imagesDir = KV_DEVSERVER_IMAGES_DIR});
  if (auto started = server.start(); !started) return state.SkipWithError(started.error().message.c_str());
  std::string query = "page=1&appid=" + keys.appId + "&version=1.0";
  query += "&sign=" + kv::signatureFor({"page=1", "appid=" + keys.appId, "version=1.0"}, keys.secret);
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(state.range(0) == 1);
  for (auto _ : state) {
    auto res = client.Get(("/api/timeline?" + query).c_str());
    if (!res || res->status != 200) return state.SkipWithError("the server did not answer");
    benchmark::DoNotOptimize(res->body.data());
  }
}
BENCHMARK(BM_TimelinePageOverHTTP)
    ->ArgName("kept_alive")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Apply(withSpread);

}  // namespace
