#include "tags/TagDataManager.h"

#include <cstdio>

#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"

namespace kv {

std::shared_ptr<TagDataManager> TagDataManager::sharedManager() { return fnd::Singleton<TagDataManager>::get(); }

std::filesystem::path TagDataManager::archivePath() { return fnd::Sandbox::caches() / "tagDataCache"; }

std::shared_ptr<TagDataModel> TagDataManager::readArchive() {
  auto bytes = fnd::files::read(archivePath());
  if (!bytes) return nullptr;
  auto model = unarchiveModel(fnd::Data(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
  return model ? std::dynamic_pointer_cast<TagDataModel>(*model) : nullptr;
}

void TagDataManager::updateTagData() {
  if (!request_) request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{"tag_list", &TagDataModel::classInfo()}});
  std::weak_ptr<TagDataManager> weak = sharedManager();
  // Data that is no catalogue goes the failure's way: the archive is read and left as it is.
  // The typed request sends data that maps into no record to the failure block; data that is a
  // list maps the envelope instead, which gives a record without a single group.
  request_->getRequest<TagDataModel>(
      "tag_list", fnd::Value::object(),
      [weak](const std::shared_ptr<TagDataModel>& catalogue) {
        auto self = weak.lock();
        if (!self) return;
        if (catalogue->pictureTagsGroup.empty() && catalogue->userTagsGroup.empty()) self->fallBackToArchive();
        else self->keep(catalogue);
      },
      [weak](const fnd::Error&) {
        if (auto self = weak.lock()) self->fallBackToArchive();
      });
}

void TagDataManager::keep(const std::shared_ptr<TagDataModel>& catalogue) {
  tagDataModel_ = catalogue;
  const fnd::Data bytes = archivedData(*catalogue);
  auto written = fnd::files::writeAtomically(
      archivePath(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) std::fprintf(stderr, "tag catalogue not archived: %s\n", written.error().message.c_str());
}

void TagDataManager::fallBackToArchive() {
  // A failed load never drops the catalogue held: only an archived one replaces it.
  if (auto archived = readArchive()) tagDataModel_ = archived;
}

}  // namespace kv
