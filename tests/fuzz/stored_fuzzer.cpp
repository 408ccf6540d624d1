// libFuzzer entry: arbitrary bytes as a file the app wrote earlier and reads back, damaged by a
// crash, a full disk or a hand. The first byte picks the reader:
//   0 the user defaults file          3 the answer cache's and account store's record values
//   1 the WeChat stand-in's state     4 the tag list's archive file
//   2 the social stand-in's state     5 the recent watermark templates' archive file
// A damaged file must read as empty or as what it holds (a state file is set aside), never
// crash; what reads must write back and read again the same.
#include <filesystem>
#include <fstream>
#include <string>

#include "models/Model.h"
#include "network/AnswerObject.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"
#include "services/social/stand_in_social_service.h"
#include "services/wechat/stand_in_wechat_client.h"
#include "tags/TagDataManager.h"
#include "tests/fuzz/fuzz_world.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void readDefaults(const fs::path& file) {
  fnd::Value before;
  {
    fnd::UserDefaults defaults(file);
    before = defaults.dictionaryRepresentation();
    kvfuzz::check(before.is_object(), "the preferences are not a dictionary");
    if (defaults.lastError()) kvfuzz::check(before.empty(), "preferences that did not read are not empty");
    for (auto it = before.begin(); it != before.end(); ++it) {
      // Every typed read of every key, as the app's screens do.
      defaults.boolForKey(it.key());
      defaults.integerForKey(it.key());
      defaults.doubleForKey(it.key());
      defaults.stringForKey(it.key());
      defaults.dataForKey(it.key());
      defaults.arrayForKey(it.key());
      defaults.dictionaryForKey(it.key());
    }
    defaults.setBool("fuzz.touched", true);
    kvfuzz::check(defaults.synchronize(), "the preferences did not write back");
  }
  before["fuzz.touched"] = true;
  fnd::UserDefaults again(file);
  const fnd::Value after = again.dictionaryRepresentation();
  if (again.lastError() || after != before)
    kvfuzz::fail("the preferences written back read differently: " + kvfuzz::describe(before) + " became " +
                 kvfuzz::describe(after));
}

// A stand-in's state file: kept when it read, set aside when it did not.
template <class Load>
void readStateFile(const fs::path& file, Load load) {
  load();
  const bool kept = fs::exists(file), setAside = fs::exists(file.string() + ".corrupt");
  kvfuzz::check(kept || setAside, "a state file neither kept nor set aside");
}

// A record value as the stores keep them: CBOR, strict, a value that does not decode a miss.
std::optional<fnd::Value> storedValue(const std::uint8_t* data, std::size_t size) {
  try {
    fnd::Value value = fnd::Value::from_cbor(data, data + size, /*strict=*/true, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const fnd::Value::exception&) {
    return std::nullopt;
  }
}

void readRecords(const std::uint8_t* data, std::size_t size) {
  auto value = storedValue(data, size);
  if (!value) return;
  if (auto answer = kv::AnswerObject::unarchive(*value)) {
    auto again = kv::AnswerObject::unarchive(answer->archive());
    kvfuzz::check(again && *again == *answer, "a cached answer does not archive back to itself");
  }
  if (auto account = kv::unarchiveValue(*value); account.ok()) {
    auto again = kv::unarchiveValue(kv::archiveValue(**account));
    kvfuzz::check(again.ok() && (*again)->isEqual(**account), "an account record does not archive back to itself");
  }
}

void readModelList(const std::uint8_t* data, std::size_t size) {
  auto models = kv::unarchiveModelList(fnd::Data(std::vector<std::uint8_t>(data, data + size)));
  if (!models.ok()) {
    if (models.error().code != static_cast<long>(kv::ModelError::BadArchive) &&
        models.error().code != static_cast<long>(kv::ModelError::UnknownClass))
      kvfuzz::fail("a list archive refused with another error: " + models.error().message);
    return;
  }
  auto again = kv::unarchiveModelList(kv::archivedListData(*models));
  kvfuzz::check(again.ok() && again->size() == models->size(), "a list archive does not archive back to itself");
  for (std::size_t i = 0; i < models->size(); ++i)
    kvfuzz::check((*again)[i]->isEqual(*(*models)[i]), "a list archive's element does not archive back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::world();
  if (size < 1) return 0;
  const std::uint8_t which = data[0] % 6;
  ++data;
  --size;
  const fs::path folder = kvfuzz::freshFolder("stored");
  switch (which) {
    case 0: {
      const fs::path file = folder / "Preferences" / "app.defaults";
      write(file, data, size);
      readDefaults(file);
      break;
    }
    case 1: {
      const fs::path file = folder / "WechatClient" / "state.json";
      write(file, data, size);
      readStateFile(file, [&] { std::make_shared<svc::StandInWechatClient>(file); });
      break;
    }
    case 2: {
      const fs::path file = folder / "SocialService" / "state.json";
      write(file, data, size);
      readStateFile(file, [&] {
        std::make_shared<svc::StandInSocialService>(svc::StandInSocialService::Options{.stateFile = file});
      });
      break;
    }
    case 3: readRecords(data, size); break;
    case 4:
      write(kv::TagDataManager::archivePath(), data, size);
      kv::TagDataManager::readArchive();
      break;
    case 5: readModelList(data, size); break;
  }
  return 0;
}
