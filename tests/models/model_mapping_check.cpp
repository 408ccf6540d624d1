/*
 * Checks the mapping promises for one JSON document or one raw byte buffer, using no test
 * framework. checkModelMapping runs the document through every registered class: a refusal must be
 * a clear model error, and each model that maps goes to checkRecord for class identity, written
 * keys, JSON round trip, copy and archive round trip. checkModelBytes reads the bytes as JSON text
 * for checkModelMapping, then as a watermark template, a single archive and an archived list, each
 * of which must fail or give back an equal result. Each check returns the first broken promise as
 * text, or nothing.
 */
#include "tests/models/model_mapping_check.h"

#include <set>

#include "models/ServerModels.h"
#include "models/WatermarkModels.h"

namespace kvtest {
namespace {

// Runs the checks in order and returns the first broken one, prefixed with the class name.
std::optional<std::string> checkRecord(const kv::ModelClass& cls, const kv::Model& model) {
  const std::string who = cls.name() + ": ";
  // Classes are told apart by address, not by name.
  if (&model.modelClass() != &cls) return who + "mapped into another class";

  fnd::Value json = model.toJSON();
  std::set<std::string> keys;
  for (const auto& f : cls.fields()) keys.insert(f.key);
  // Equal counts plus every JSON key being in the table means the written keys are exactly the
  // table's keys.
  if (!json.is_object() || json.size() != keys.size()) return who + "JSON keys differ from its table";
  for (const auto& [key, value] : json.items())
    if (!keys.count(key)) return who + "JSON has a key outside its table: " + key;

  auto again = cls.fromJSON(json);
  if (!again) return who + "its own JSON does not map: " + again.error().message;
  if (!(*again.value() == model)) return who + "JSON round trip gives another model";
  // Writing the remapped model again must give identical JSON, so one toJSON pass is already
  // stable.
  if (again.value()->toJSON() != json) return who + "JSON round trip gives other JSON";

  kv::ModelPtr copy = model.copyModel();
  if (!(*copy == model)) return who + "copy is not equal";

  auto restored = kv::unarchiveModel(kv::archivedData(model));
  if (!restored) return who + "archive does not restore: " + restored.error().message;
  if (&restored.value()->modelClass() != &cls) return who + "archive restores another class";
  if (!(*restored.value() == model)) return who + "archive restores another model";
  return std::nullopt;
}

}  // namespace

MappingCheck checkModelMapping(const fnd::Value& json) {
  MappingCheck result;
  for (const kv::ModelClass* cls : kv::ModelRegistry::allClasses()) {
    auto mapped = cls->fromJSON(json);
    if (!mapped) {
      const auto& e = mapped.error();
      // A refusal is clear only with the model domain, a non-zero code and a message.
      if (e.domain != kv::kModelErrorDomain || e.code == 0 || e.message.empty())
        result.failure = cls->name() + ": failure without a clear model error";
    } else {
      result.mappedClasses.push_back(cls->name());
      // Any earlier class broke out of the loop if it failed, so this never hides a previous
      // failure.
      result.failure = checkRecord(*cls, *mapped.value());
    }
    // Stops at the first failure; mappedClasses then lists only the classes checked so far.
    if (result.failure) break;
  }
  return result;
}

std::optional<std::string> checkModelBytes(const std::uint8_t* data, std::size_t size) {
  // With exceptions off, bytes that are not JSON give a discarded value instead of a throw.
  fnd::Value json = fnd::Value::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (!json.is_discarded()) {
    if (auto failure = checkModelMapping(json).failure) return failure;
  }
  // The template reader gives an object or nothing, and a template never fails to map: packs
  // are outside input, and a value outside the template's forms only leaves its field empty.
  auto config = kv::watermarkConfigFromData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (config) {
    // A template result must also equal the JSON parse of the same bytes, so the reader accepts
    // nothing the JSON parser refuses.
    if (!config->is_object() || json.is_discarded() || *config != json) return "the template reader gives a non-object";
    if (!kv::WatermarkInfoModel::fromJSON(*config).ok()) return "a template object does not map";
  }
  const fnd::Data bytes(std::vector<std::uint8_t>(data, data + size));
  auto restored = kv::unarchiveModel(bytes);
  if (restored) {
    const kv::Model& model = *restored.value();
    auto again = kv::unarchiveModel(kv::archivedData(model));
    // The model is archived and restored again; only equality is checked, not identical bytes.
    if (!again || !(*again.value() == model)) return "an unarchived model does not archive back";
  }
  auto list = kv::unarchiveModelList(bytes);
  if (list) {
    auto again = kv::unarchiveModelList(kv::archivedListData(*list));
    // Sizes are compared first, so the loop below can index both lists.
    if (!again || again->size() != list->size()) return "an unarchived list does not archive back";
    for (size_t i = 0; i < list->size(); ++i)
      if (!(*(*again)[i] == *(*list)[i])) return "an unarchived list does not archive back equal";
  }
  return std::nullopt;
}

}  // namespace kvtest
