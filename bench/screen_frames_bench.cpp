// Frames while the main screens scroll, as bench/scrolling_frames.h measures them: the app
// against the development server in this process, its sample pictures at the sizes the server
// serves. Each benchmark names its screen and the script that brings it up. Goal: at most 30
// copies of the window's pixels at the median and 60 at the worst.
#include "bench/scrolling_frames.h"

namespace {

constexpr int kFrames = 240;

// The profile tab's login card, Weibo's test account (林小满, 10086).
const std::string kSignIn =
    "wait 0.6\ntap 337 642\nwait 1\ntap-id login.sina\nwait 1\ntap-id social.authorize.0\nwait 2\nidle\n";

void registerScreen(const char* name, std::string script) {
  benchmark::RegisterBenchmark(name,
                               [script](benchmark::State& state) { kvbench::measureScrollingFrames(state, script); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kFrames);
}

const bool registered = [] {
  // Signed in (Weibo's test account, 林小满): the home tab's topic groups, the followed first.
  registerScreen("HomeTopicsFrames", kSignIn + "tap 37 642\nwait 1\nidle\n");
  // Signed out: the following timeline (everyone's pictures).
  registerScreen("HomeTimelineFrames", "wait-for-text \"精选推荐\"\ntap-text \"关注\"\nwait 1\nidle\n");
  // The discover tab's feature articles, and its latest topics.
  registerScreen("DiscoverFeaturesFrames", "tap 112 642\nwait-for-text \"今日专题\"\nwait 1.5\nidle\n");
  registerScreen("DiscoverLatestTopicsFrames",
                 "tap 112 642\nwait-for-text \"今日专题\"\ntap-text \"最新话题\"\nwait 1.5\nidle\n");
  // A picture's page (Coco's teapot) and the profile of another user with 25 pictures, opened
  // by their links.
  registerScreen("PicturePageFrames", "open-url \"kavelin://picid/10410\"\nwait 1\nidle\n");
  registerScreen("OtherProfileFrames", "open-url \"kavelin://didudozed/20002\"\nwait 1\nidle\n");
  // The own profile, signed in.
  registerScreen("OwnProfileFrames", kSignIn + "tap 337 642\nwait 1\nidle\n");
  return true;
}();

}  // namespace
