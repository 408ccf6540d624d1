#pragma once
// The tag catalogue: fetched from the server at launch and on every return to the foreground,
// kept in memory and archived in the caches folder so that a launch without network still has
// the last catalogue. Main thread only.
#include <filesystem>
#include <memory>

#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"

namespace kv {

class TagDataManager {
 public:
  static std::shared_ptr<TagDataManager> sharedManager();

  // GET "tag_list" (no parameters of its own). A catalogue replaces the one held and the
  // archive; anything else (a failure, a refusal, data that is no catalogue, a catalogue
  // without a single group) reads the archive instead and keeps the catalogue held when the
  // archive has none. Nothing is returned or
  // awaited; the outcome arrives later on the main thread.
  void updateTagData();

  // The catalogue; none until a load or the archive gave one. Readers take it when they need it.
  const std::shared_ptr<TagDataModel>& tagDataModel() const { return tagDataModel_; }
  // The request object of "tag_list": made by the first updateTagData and kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // The archive: "tagDataCache" directly in the caches folder.
  static std::filesystem::path archivePath();
  // The archived catalogue; none when the file is missing, unreadable or holds no catalogue.
  static std::shared_ptr<TagDataModel> readArchive();

 private:
  void keep(const std::shared_ptr<TagDataModel>& catalogue);
  void fallBackToArchive();

  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<TagDataModel> tagDataModel_;
};

}  // namespace kv
