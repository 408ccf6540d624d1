#pragma once
// The watermark template store. Until the watermark feature is built it knows the template
// categories only by the folders the bundle ships under "Watermarks" (none yet), gathered on the
// global queue at launch and published on the main thread. Main thread, except the gathering.
#include <memory>
#include <string>
#include <vector>

namespace kv {

class WatermarkManager {
 public:
  static std::shared_ptr<WatermarkManager> sharedManager();

  // Starts gathering the template categories in the background; publishes them when done.
  void setupDefaultWatermarkModel();

  // The category names published last (empty until the gathering finished).
  const std::vector<std::string>& categories() const { return categories_; }
  bool isSetUp() const { return setUp_; }

 private:
  std::vector<std::string> categories_;
  bool setUp_ = false;
};

}  // namespace kv
