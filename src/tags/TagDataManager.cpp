#include "tags/TagDataManager.h"

#include <cstdio>

#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"

namespace kv {

std::shared_ptr<TagDataManager> TagDataManager::sharedManager() {
  return fnd::Singleton<TagDataManager>::get();
}

std::filesystem::path TagDataManager::archivePath() { return fnd::Sandbox::caches() / "TagData.archive"; }

void TagDataManager::updateTagData() {
  if (!request_) request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{"tag_list", &TagDataModel::classInfo()}});
  std::weak_ptr<TagDataManager> weak = sharedManager();
  request_->getRequest<TagDataModel>(
      "tag_list", fnd::Value::object(),
      [weak](const std::shared_ptr<TagDataModel>& model) {
        auto self = weak.lock();
        if (!self || !model) return;
        self->tagData_ = model;
        const fnd::Data bytes = archivedData(*model);
        auto written = fnd::files::writeAtomically(archivePath(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!written) std::fprintf(stderr, "tag catalogue not archived: %s\n", written.error().message.c_str());
      },
      [weak](const fnd::Error&) {
        if (auto self = weak.lock(); self && !self->tagData_) self->loadArchive();
      });
}

void TagDataManager::loadArchive() {
  auto bytes = fnd::files::read(archivePath());
  if (!bytes) return;
  auto model = unarchiveModel(fnd::Data(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
  if (model) tagData_ = std::dynamic_pointer_cast<TagDataModel>(*model);
}

}  // namespace kv
