#pragma once
// The publishes that have not reached the server yet, kept on disk so that one the program did
// not live to finish is offered again at the next launch. Each has a folder of its own in the
// store's folder (owner-only, as are the files): a copy of its photo, under the name that is
// also its storage key, and "publish.json", the form as it was handed to the upload pipeline
// with the steps the server has accepted, written whole or not at all. A publish's folder goes
// once it is published or given up.
//
// A folder whose record does not read (damaged, cut short, of another version, naming a photo
// that is not there) is set aside as "<folder>.unreadable" with a log line, for a person to
// look at; a folder without a record is what a save or a removal left half-done, and goes.
// Main thread.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace kv {

struct PendingPublish {
  // The photo's file name: its storage key, and the name of its copy in the publish's folder.
  std::string fileName;
  // Who published it ("didudozed"): it is offered to that account only.
  std::string owner;
  fnd::Value photoData = fnd::Value::object();
  std::optional<fnd::Value> goodsData;
  std::vector<std::string> sharePlatforms;
  // The topic named in the posts.
  std::optional<std::string> topicName;
  // The photo is in the object store already: only the record is left to send.
  bool stored = false;
  // The picture id the server gave when it accepted the record: only the goods item is left to
  // send, to that picture. None until then (and in records written before it was kept).
  std::optional<std::string> recordedPicid;
  // When it was handed over, in seconds since 1970.
  double keptAt = 0;
};

class PendingPublishStore {
 public:
  // The suffix of a folder set aside.
  static constexpr char kUnreadableSuffix[] = ".unreadable";
  static constexpr char kRecordName[] = "publish.json";

  explicit PendingPublishStore(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // Keeps `publish` with a copy of the photo at `photo`; returns the copy's path. Fails (and
  // leaves nothing) when the name is not a plain file name, the photo cannot be read, or a file
  // cannot be written.
  fnd::Result<std::filesystem::path> keep(const PendingPublish& publish, const std::filesystem::path& photo);
  // Writes the record of a kept publish again (after a step was accepted).
  fnd::Status update(const PendingPublish& publish);
  // Removes the folder of the publish whose photo is `fileName`; nothing when there is none.
  void remove(const std::string& fileName);

  struct Loaded {
    PendingPublish publish;
    std::filesystem::path photo;
  };
  // Every kept publish that reads, oldest first; the folders that do not read are set aside
  // and leftovers removed on the way.
  std::vector<Loaded> load();

  // Whether `name` may name a kept photo (and, without its extension, its folder): at most 128
  // bytes, letters, digits, "_" or "-", then an extension of letters and digits or none.
  static bool isPlainFileName(const std::string& name);

 private:
  std::filesystem::path folderOf(const std::string& fileName) const;
  fnd::Status writeRecord(const PendingPublish& publish) const;
  void setAside(const std::filesystem::path& folder, const std::string& problem);

  std::filesystem::path folder_;
};

}  // namespace kv
