/*
 * Keeps each unsent publish as a folder, named by the stem of its photo's file name, that holds a
 * copy of the photo and a JSON record. keep copies the photo before writing the record, and update
 * rewrites the record only where one already exists. remove deletes the record before the folder.
 * load walks the store's folder, removes folders that have no record, sets aside those whose
 * record or photo does not check out, and returns the rest sorted by keptAt. recordOf and
 * publishFromRecord write and read the same record format, tied together by kRecordVersion.
 */
#include "Managers/PendingPublishStore.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/files.h"

namespace kv {

namespace {

// A record whose "version" is any other value fails to read, so load sets its folder aside.
constexpr int kRecordVersion = 1;
constexpr char kDomain[] = "PendingPublishStore";

// Letters and digits are allowed anywhere, but "_" and "-" only before the dot: "my-photo_1.jpg"
// passes, while "a.j-p" fails.
bool isNameCharacter(char c, bool inExtension) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (!inExtension && (c == '_' || c == '-'));
}

// This is the text before the first dot, or the whole name when there is none: "a.jpg" gives "a".
// It is also the name of the publish's folder.
std::string stemOf(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

// The record's fields, each checked for its type: none when one is missing or wrong.
std::optional<PendingPublish> publishFromRecord(const fnd::Value& record) {
  // Anything that is not an object, including the discarded value from a failed parse, reads as no
  // publish.
  if (!record.is_object()) return std::nullopt;
  // Points to the key's value, or is null when the key is absent.
  const auto field = [&](const char* key) -> const fnd::Value* {
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
  };
  const fnd::Value* version = field("version");
  const fnd::Value* file = field("file");
  const fnd::Value* owner = field("owner");
  const fnd::Value* photo = field("photo");
  const fnd::Value* goods = field("goods");
  const fnd::Value* platforms = field("platforms");
  const fnd::Value* topic = field("topic");
  const fnd::Value* stored = field("stored");
  const fnd::Value* keptAt = field("kept_at");
  const fnd::Value* recorded = field("recorded_picid");
  // goods, topic and recorded_picid may be absent or null, and the rest are required. A wrong type
  // rejects the whole record: "goods": null reads as no goods, but "goods": 3 reads as nothing at
  // all. An empty recorded_picid is rejected too.
  if (!version || *version != kRecordVersion || !file || !file->is_string() || !owner || !owner->is_string() ||
      !photo || !photo->is_object() || (goods && !goods->is_null() && !goods->is_object()) || !platforms ||
      !platforms->is_array() || (topic && !topic->is_null() && !topic->is_string()) || !stored ||
      !stored->is_boolean() || !keptAt || !keptAt->is_number() ||
      (recorded && !recorded->is_null() && (!recorded->is_string() || recorded->get<std::string>().empty())))
    return std::nullopt;
  PendingPublish publish;
  publish.fileName = file->get<std::string>();
  publish.owner = owner->get<std::string>();
  publish.photoData = *photo;
  if (goods && goods->is_object()) publish.goodsData = *goods;
  // A single non-string entry rejects the whole record, not just that platform.
  for (const auto& platform : *platforms) {
    if (!platform.is_string()) return std::nullopt;
    publish.sharePlatforms.push_back(platform.get<std::string>());
  }
  if (topic && topic->is_string()) publish.topicName = topic->get<std::string>();
  publish.stored = stored->get<bool>();
  publish.keptAt = keptAt->get<double>();
  if (recorded && recorded->is_string()) publish.recordedPicid = recorded->get<std::string>();
  return publish;
}

// Optionals that are not set are written as null, which publishFromRecord reads back as not set.
fnd::Value recordOf(const PendingPublish& publish) {
  fnd::Value platforms = fnd::Value::array();
  for (const auto& platform : publish.sharePlatforms) platforms.push_back(platform);
  return {{"version", kRecordVersion},
          {"file", publish.fileName},
          {"owner", publish.owner},
          {"photo", publish.photoData},
          {"goods", publish.goodsData ? *publish.goodsData : fnd::Value()},
          {"platforms", std::move(platforms)},
          {"topic", publish.topicName ? fnd::Value(*publish.topicName) : fnd::Value()},
          {"stored", publish.stored},
          {"kept_at", publish.keptAt},
          {"recorded_picid", publish.recordedPicid ? fnd::Value(*publish.recordedPicid) : fnd::Value()}};
}

}  // namespace

PendingPublishStore::PendingPublishStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool PendingPublishStore::isPlainFileName(const std::string& name) {
  // With no dot, dot + 1 wraps to 0, which never equals the size of a non-empty name. So "photo"
  // passes, while ".jpg" and "a." fail.
  if (name.empty() || name.size() > 128) return false;
  const size_t dot = name.find('.');
  if (dot == 0 || dot + 1 == name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (i != dot && !isNameCharacter(name[i], dot != std::string::npos && i > dot)) return false;
  return true;
}

std::filesystem::path PendingPublishStore::folderOf(const std::string& fileName) const {
  return folder_ / stemOf(fileName);
}

fnd::Status PendingPublishStore::writeRecord(const PendingPublish& publish) const {
  // The replace handler swaps invalid UTF-8 in strings for a replacement character, where dump
  // would otherwise throw.
  return fnd::files::writePrivately(folderOf(publish.fileName) / kRecordName,
                                    recordOf(publish).dump(2, ' ', false, fnd::Value::error_handler_t::replace));
}

fnd::Result<std::filesystem::path> PendingPublishStore::keep(const PendingPublish& publish,
                                                             const std::filesystem::path& photo) {
  if (!isPlainFileName(publish.fileName)) return fnd::Error{kDomain, 1, "not a plain file name: " + publish.fileName};
  // The photo is read before anything is created, so a photo that cannot be read leaves no folder
  // behind.
  auto bytes = fnd::files::read(photo);
  if (!bytes) return bytes.error();
  const auto folder = folderOf(publish.fileName);
  const auto copy = folder / publish.fileName;
  // The photo first: a folder with a record always has its photo.
  fnd::Status written = fnd::files::createPrivateDirectory(folder_);
  // Each step runs only while the ones before it succeeded. The store's own folder is created
  // first, because the publish's folder lives inside it.
  if (written) written = fnd::files::createPrivateDirectory(folder);
  if (written) written = fnd::files::writePrivately(copy, *bytes);
  if (written) written = writeRecord(publish);
  if (!written) {
    (void)fnd::files::remove(folder);
    return written.error();
  }
  return copy;
}

fnd::Status PendingPublishStore::update(const PendingPublish& publish) {
  // Only a record that already exists is rewritten, so a publish that was removed or never kept is
  // not recreated without its photo.
  if (!isPlainFileName(publish.fileName) || !fnd::files::exists(folderOf(publish.fileName) / kRecordName))
    return fnd::Error{kDomain, 2, "no kept publish of " + publish.fileName};
  return writeRecord(publish);
}

void PendingPublishStore::remove(const std::string& fileName) {
  if (!isPlainFileName(fileName)) return;
  const auto folder = folderOf(fileName);
  // The record first: what a removal cut short leaves is no publish.
  fnd::Status removed = fnd::files::remove(folder / kRecordName);
  // The folder is tried only once its record is gone, and failures are logged rather than
  // returned.
  if (removed) removed = fnd::files::remove(folder);
  if (!removed) std::fprintf(stderr, "PendingPublishStore: %s\n", removed.error().message.c_str());
}

void PendingPublishStore::setAside(const std::filesystem::path& folder, const std::string& problem) {
  auto aside = folder;
  // load skips names with this suffix, so a folder set aside is not read again.
  aside += kUnreadableSuffix;
  const fnd::Status moved = fnd::files::move(folder, aside);
  std::fprintf(stderr, "PendingPublishStore: the publish kept in %s does not read (%s); %s\n", folder.c_str(),
               problem.c_str(),
               moved ? ("set aside as " + aside.filename().string()).c_str() : moved.error().message.c_str());
}

std::vector<PendingPublishStore::Loaded> PendingPublishStore::load() {
  std::vector<Loaded> out;
  auto names = fnd::files::list(folder_);
  // A store folder that cannot be listed, such as one not created yet, loads as nothing.
  if (!names) return out;
  for (const std::string& name : *names) {
    const auto folder = folder_ / name;
    if (name.ends_with(kUnreadableSuffix) || !fnd::files::isDirectory(folder)) continue;
    const auto recordFile = folder / kRecordName;
    if (!fnd::files::exists(recordFile)) {
      std::fprintf(stderr, "PendingPublishStore: %s holds no record, left by a save or removal cut short; removed\n",
                   folder.c_str());
      (void)fnd::files::remove(folder);
      continue;
    }
    auto bytes = fnd::files::read(recordFile);
    if (!bytes) {
      setAside(folder, bytes.error().message);
      continue;
    }
    // With exceptions off, text that is not JSON yields a discarded value, which publishFromRecord
    // rejects.
    auto publish = publishFromRecord(fnd::Value::parse(*bytes, nullptr, /*allow_exceptions=*/false));
    if (!publish) {
      setAside(folder, "not a publish record");
      continue;
    }
    // The record must name a photo of this folder: a record naming "b.jpg" inside folder "a" is
    // set aside.
    if (!isPlainFileName(publish->fileName) || stemOf(publish->fileName) != name) {
      setAside(folder, "a photo of another name");
      continue;
    }
    const auto photo = folder / publish->fileName;
    if (!std::filesystem::is_regular_file(photo)) {
      setAside(folder, "no photo");
      continue;
    }
    out.push_back({std::move(*publish), photo});
  }
  // The sort is stable, so publishes with equal keptAt keep the order in which the folder was
  // listed.
  std::stable_sort(out.begin(), out.end(),
                   [](const Loaded& a, const Loaded& b) { return a.publish.keptAt < b.publish.keptAt; });
  return out;
}

}  // namespace kv
