#include "Managers/UploadManager.h"

#include "platform/foundation/singleton.h"

namespace kv {

std::shared_ptr<UploadManager> UploadManager::sharedManager() { return fnd::Singleton<UploadManager>::get(); }

}  // namespace kv
