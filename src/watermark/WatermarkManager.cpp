#include "watermark/WatermarkManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/singleton.h"

namespace kv {

std::shared_ptr<WatermarkManager> WatermarkManager::sharedManager() { return fnd::Singleton<WatermarkManager>::get(); }

void WatermarkManager::setupDefaultWatermarkModel() {
  const std::filesystem::path root = fnd::Bundle::main().path() / "Watermarks";
  std::weak_ptr<WatermarkManager> weak = sharedManager();
  fnd::DispatchQueue::global().async([weak, root] {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
      if (entry.is_directory(ec)) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    fnd::DispatchQueue::main().async([weak, names = std::move(names)]() mutable {
      if (auto self = weak.lock()) {
        self->categories_ = std::move(names);
        self->setUp_ = true;
      }
    });
  });
}

}  // namespace kv
