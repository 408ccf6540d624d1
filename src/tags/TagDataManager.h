#pragma once
// The tag catalogue: fetched from the server at launch and on every return to the foreground,
// kept in memory and archived in the caches folder so that a launch without network still has
// the last catalogue. Main thread only.
#include <memory>

#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"

namespace kv {

class TagDataManager {
 public:
  static std::shared_ptr<TagDataManager> sharedManager();

  // GET "tag_list": a success keeps and archives the catalogue; a failure loads the archive
  // (when there is one and nothing newer is held). Nothing is returned or awaited.
  void updateTagData();

  // The catalogue; none until a request or the archive gave one.
  const std::shared_ptr<TagDataModel>& tagData() const { return tagData_; }

  // Where the archive lives.
  static std::filesystem::path archivePath();

 private:
  void loadArchive();

  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<TagDataModel> tagData_;
};

}  // namespace kv
