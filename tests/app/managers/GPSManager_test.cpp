// Location: the fix on each return to the foreground, the address lookup and the city it keeps,
// the cache window of the lookup, and what leaves the last values in place.
#include "Managers/GPSManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/AppDelegate.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/files.h"
#include "platform/foundation/settings.h"
#include "platform/ui/core/application.h"
#include "services/location/stand_in_location_service.h"
#include "tests/app/account/account_test_env.h"
#include "tests/support/dev_server.h"
#include "tools/devserver/devserver.h"

namespace {

using kv::GPSManager;
using kvtest::RecordingServer;
using svc::LocationCoordinate2D;
using svc::SystemLocationManager;

// Path of the address lookup on the recording server; the tests count and inspect requests to it.
constexpr char kLookup[] = "/api/baidu_map_search";

// A null component leaves the "addressComponent" key out of data entirely, which is not the same
// as an empty record.
fnd::Value addressAnswer(const fnd::Value& addressComponent) {
  fnd::Value data = {{"cityCode", "179"}};
  if (!addressComponent.is_null()) data["addressComponent"] = addressComponent;
  return {{"status", true}, {"data", data}};
}

class GPSManagerTest : public kvtest::NetworkTestEnvironment {
 protected:
  // The settings file is written before restart() so the restarted program reads both parts: the
  // server address, pointing at this recording server's port, and the device section with location
  // on, permission granted and position 30.2741, 120.1551.
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    // The default lookup answer, Zhejiang province and Hangzhou city, which the tests expect after
    // a fix.
    server.on(kLookup, RecordingServer::json(addressAnswer({{"province", "浙江省"}, {"city", "杭州市"}})));
    server.on(
        "/api/tag_list",
        RecordingServer::json(
            {{"status", true}, {"data", {{"picture_tags", fnd::Value::array()}, {"user_tags", fnd::Value::array()}}}}));
    // The phone: services on, permission granted, standing in Hangzhou.
    std::ofstream(home() / "settings.json", std::ios::trunc) << fnd::Value{
        {"server", {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server.port())}}},
        {"device",
         {{"location",
           {{"enabled", true},
            {"permission", "granted"},
            {"latitude", 30.2741},
            {"longitude", 120.1551}}}}}}.dump();
    restart();
  }

  std::shared_ptr<GPSManager> gps() { return GPSManager::sharedManager(); }
  std::shared_ptr<svc::StandInLocationService> locationService() {
    return std::dynamic_pointer_cast<svc::StandInLocationService>(svc::LocationService::shared());
  }
  // One lookup of (latitude, 120) answered with `addressComponent` (null: none), run to its end.
  std::string cityAfterLookup(double latitude, const fnd::Value& addressComponent) {
    // Calls the lookup directly with a given coordinate, bypassing the location service. Longitude
    // is fixed at 120.0 and callers change the latitude, so each call is a new coordinate the
    // cache cannot answer.
    server.on(kLookup, RecordingServer::json(addressAnswer(addressComponent)));
    gps()->requestLoactionWithParameters({{"latitude", latitude}, {"longitude", 120.0}});
    loop.runUntilIdle();
    return gps()->cityName();
  }

  RecordingServer server;
};

// A fresh manager has the city "中国", the origin and no fix. Its request has a 20-second timeout
// and a 10-second cache window.
TEST_F(GPSManagerTest, StartsInChinaAtTheOriginAndTakesNoFixByItself) {
  EXPECT_EQ(gps()->cityName(), "中国");
  EXPECT_EQ(gps()->coordinate2D(), (LocationCoordinate2D{0, 0}));
  EXPECT_FALSE(gps()->hasLocationFix());
  EXPECT_EQ(gps()->request()->timeoutInterval(), 20);
  EXPECT_EQ(gps()->request()->timeinFromCache(), 10);
  // Five seconds of running show the manager neither asks the location service nor sends a lookup
  // on its own.
  loop.runFor(5);
  EXPECT_TRUE(server.requests(kLookup).empty());
  EXPECT_TRUE(locationService()->calls().empty());
}

TEST_F(GPSManagerTest, AFixSetsTheCoordinateAndItsAddressTheCity) {
  // updateLoaction returns before the fix, so the coordinate and the fix flag stay unchanged until
  // the loop runs.
  gps()->updateLoaction();
  // The fix comes a moment later, never inside the call.
  EXPECT_EQ(gps()->coordinate2D(), (LocationCoordinate2D{0, 0}));
  EXPECT_FALSE(gps()->hasLocationFix());
  loop.runFor(1);
  EXPECT_EQ(gps()->coordinate2D(), (LocationCoordinate2D{30.2741, 120.1551}));
  EXPECT_TRUE(gps()->hasLocationFix());
  EXPECT_EQ(gps()->cityName(), "杭州市");

  // One GET carries the coordinate as text together with sign and appid, with no didudozed or
  // token attached.
  const auto sent = server.requests(kLookup);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].params.at("latitude"), "30.2741");
  EXPECT_EQ(sent[0].params.at("longitude"), "120.1551");
  EXPECT_TRUE(sent[0].params.count("sign"));
  EXPECT_TRUE(sent[0].params.count("appid"));
  EXPECT_FALSE(sent[0].params.count("didudozed"));
  EXPECT_FALSE(sent[0].params.count("token"));
}

TEST_F(GPSManagerTest, TheCityIsTheCityOrElseTheProvinceWithoutItsSuffix) {
  struct Case {
    const char* name;
    fnd::Value address;  // null: the answer has no address component
    std::string city;    // after the lookup; "中国" where it must stay as it was
  };
  // The rows give the rule. A non-empty city wins; otherwise the province is used with 省 removed
  // at both ends, so 北京市 stays whole, and numbers are read as text. These leave the city as it
  // was, even when a city is given: no component, no or empty province, a component that is not a
  // record, or a province of only 省.
  const Case cases[] = {
      {"city and province", {{"province", "浙江省"}, {"city", "杭州市"}}, "杭州市"},
      {"empty city", {{"province", "广东省"}, {"city", ""}}, "广东"},
      {"no city", {{"province", "四川省"}}, "四川"},
      {"null city", {{"province", "四川省"}, {"city", nullptr}}, "四川"},
      {"province without the suffix", {{"province", "北京市"}, {"city", ""}}, "北京市"},
      {"suffix in the middle too", {{"province", "省直辖县级行政区划省"}}, "直辖县级行政区划"},
      {"numbers read as text", {{"province", 44}, {"city", 571}}, "571"},
      {"no address component", nullptr, "中国"},
      {"no province", {{"city", "杭州市"}}, "中国"},
      {"empty province", {{"province", ""}, {"city", "杭州市"}}, "中国"},
      {"address not a record", "浙江省杭州市", "中国"},
      {"province that is only the suffix", {{"province", "省"}}, "中国"},
  };
  // Each row raises the latitude by 0.5 from 20 (20.5, 21, …), so no answer can come from the
  // cache of an earlier row.
  double latitude = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // restart() before each row resets the city to "中国", so a row that changes nothing shows as
    // "中国".
    restart();        // a fresh manager, still "中国"
    latitude += 0.5;  // a new coordinate: never answered from the cache
    EXPECT_EQ(cityAfterLookup(latitude, c.address), c.city);
  }
}

TEST_F(GPSManagerTest, ALaterAnswerWithoutProvinceOrAFailedLookupKeepsTheLastCity) {
  // The first lookup sets 宁波市. The second has no province, so its city 温州市 is ignored.
  EXPECT_EQ(cityAfterLookup(30.1, {{"province", "浙江省"}, {"city", "宁波市"}}), "宁波市");
  EXPECT_EQ(cityAfterLookup(30.2, {{"city", "温州市"}}), "宁波市");
  server.on(kLookup, RecordingServer::json({{"status", false}, {"message", "坐标无效"}}));
  gps()->requestLoactionWithParameters({{"latitude", 30.3}, {"longitude", 120.0}});
  loop.runUntilIdle();
  server.on(kLookup, RecordingServer::Reply{500, "Internal Server Error", "text/plain"});
  gps()->requestLoactionWithParameters({{"latitude", 30.4}, {"longitude", 120.0}});
  loop.runUntilIdle();
  // All four lookups reached the server, since each used a new latitude. Neither the status-false
  // answer nor the 500 changed the city.
  EXPECT_EQ(server.requests(kLookup).size(), 4u);
  EXPECT_EQ(gps()->cityName(), "宁波市");
}

TEST_F(GPSManagerTest, WithoutAFixNothingChangesAndNothingIsSent) {
  struct Case {
    const char* name;
    std::function<void()> device;
    bool asksTheService;
  };
  // With services off the location service is never asked; a refused permission and an invalid
  // position each ask it once. The position row swaps the coordinates, so its latitude of 120.1551
  // lies outside ±90.
  const Case cases[] = {
      {"services off", [] { SystemLocationManager::setLocationServicesEnabled(false); }, false},
      {"permission refused",
       [] { SystemLocationManager::setAuthorizationStatus(svc::LocationAuthorizationStatus::Denied); }, true},
      {"no valid position",
       [] {
         SystemLocationManager::setDevicePosition(LocationCoordinate2D{120.1551, 30.2741});
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // clear() drops the requests recorded by earlier rows, so the empty lookup list below counts
    // only this row.
    server.clear();
    c.device();
    gps()->updateLoaction();
    loop.runFor(1);
    EXPECT_EQ(locationService()->calls().size(), c.asksTheService ? 1u : 0u);
    EXPECT_EQ(gps()->coordinate2D(), (LocationCoordinate2D{0, 0}));
    EXPECT_FALSE(gps()->hasLocationFix());
    EXPECT_EQ(gps()->cityName(), "中国");
    EXPECT_TRUE(server.requests(kLookup).empty());
  }
}

TEST_F(GPSManagerTest, AFailedLookupStillKeepsTheNewCoordinate) {
  // The 503 makes the lookup fail after the fix has already been taken.
  server.on(kLookup, RecordingServer::Reply{503, "", "text/plain"});
  gps()->updateLoaction();
  loop.runFor(1);
  EXPECT_EQ(server.requests(kLookup).size(), 1u);
  // The coordinate from the fix is kept even though the lookup failed; only the city stays as it
  // was.
  EXPECT_EQ(gps()->coordinate2D(), (LocationCoordinate2D{30.2741, 120.1551}));
  EXPECT_EQ(gps()->cityName(), "中国");
}

// The foreground, as the phone drives it: no fix at launch, one on every return.
class GPSForegroundTest : public GPSManagerTest {};

TEST_F(GPSForegroundTest, EachReturnToTheForegroundTakesAFixAndWithinTenSecondsTheCacheAnswers) {
  auto app = ui::Application::shared();
  // The AppDelegate drives launch and the foreground handling here, as it does on the phone.
  app->setDelegate(std::make_shared<kv::AppDelegate>());
  ASSERT_TRUE(app->launch());
  loop.runFor(2);
  EXPECT_TRUE(server.requests(kLookup).empty()) << "no fix at launch";
  EXPECT_EQ(gps()->cityName(), "中国");

  // Runs the full sequence a phone sends on leaving and returning, then gives the fix and the
  // lookup one second to finish.
  auto returnToForeground = [&] {
    app->resignActive();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    loop.runFor(1);
  };
  returnToForeground();
  EXPECT_EQ(locationService()->calls().size(), 1u);
  EXPECT_EQ(server.requests(kLookup).size(), 1u);
  EXPECT_EQ(gps()->cityName(), "杭州市");

  // Back again 5 s later at the same place: the stored answer serves, the server is not asked
  // (and its new answer not seen).
  server.on(kLookup, RecordingServer::json(addressAnswer({{"province", "浙江省"}, {"city", "余杭区"}})));
  // Five seconds plus the one inside returnToForeground keeps the second lookup within the
  // 10-second window. The location service is asked again, but the cached answer serves, so the
  // server's new city goes unseen.
  loop.runFor(5);
  returnToForeground();
  EXPECT_EQ(locationService()->calls().size(), 2u);
  EXPECT_EQ(server.requests(kLookup).size(), 1u);
  EXPECT_EQ(gps()->cityName(), "杭州市");

  // Past the window the server is asked again.
  loop.runFor(10);
  returnToForeground();
  EXPECT_EQ(server.requests(kLookup).size(), 2u);
  EXPECT_EQ(gps()->cityName(), "余杭区");
}

// The development server's sample address passes the whole lookup: signature, envelope, model.
class GPSManagerDevServerTest : public kvtest::NetworkTestEnvironment {
 protected:
  // Starts the development server and points the program's site root at its port. A port of 0
  // stops the test here.
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = kvtest::startDevServer();
    ASSERT_GT(server->port(), 0);
    useSiteRoot(server->port());
  }
  // The server is destroyed before the base teardown runs.
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  std::unique_ptr<devserver::DevServer> server;
};

TEST_F(GPSManagerDevServerTest, TheSampleAddressGivesItsCity) {
  GPSManager::sharedManager()->requestLoactionWithParameters({{"latitude", 30.2741}, {"longitude", 120.1551}});
  loop.runUntilIdle();
  EXPECT_EQ(GPSManager::sharedManager()->cityName(), "杭州市");
}

// The program's own settings describe a phone that has a position, so a run of the program
// finds its city on the first return to the foreground.
TEST_F(GPSManagerDevServerTest, TheBundledSettingsPlaceTheDeviceWhereTheSampleAddressIs) {
  // The settings come from the bundle directory rather than being written by the test.
  auto text = fnd::files::read(kvtest::bundleDir() / "settings.json");
  ASSERT_TRUE(text.ok());
  fnd::Value settings = fnd::Value::parse(*text, nullptr, false);
  // A text that is not a JSON object stops the test here, before any lookup.
  ASSERT_TRUE(settings.is_object());
  // Only the server section is replaced, to reach the development server; the bundled device
  // section stays as it is.
  settings["server"] = {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server->port())}};
  std::ofstream(home() / "settings.json", std::ios::trunc) << settings.dump();
  restart();

  GPSManager::sharedManager()->updateLoaction();
  // One second for the fix, then running to idle so the lookup can finish.
  loop.runFor(1);
  loop.runUntilIdle();
  const auto at = GPSManager::sharedManager()->coordinate2D();
  // A tolerance of 0.2 degrees on each axis around the sample address.
  EXPECT_NEAR(at.latitude, 30.27, 0.2);
  EXPECT_NEAR(at.longitude, 120.16, 0.2);
  EXPECT_EQ(GPSManager::sharedManager()->cityName(), "杭州市");
}

}  // namespace
