#include "network/AnswerObject.h"

#include <algorithm>
#include <map>

namespace kv {

namespace {

constexpr const char* kRawKey = "raw";

// Drops from `json`, a record of `cls` as toJSON writes it, every key holding what a record of
// the class at its defaults writes there (mapping leaves an absent key at its default), and
// does the same inside nested records and list elements. A key two properties share is kept,
// as mapping reads it for both. `blanks` keeps each class's record at its defaults.
void dropDefaults(const ModelClass& cls, fnd::Value& json, std::map<const ModelClass*, fnd::Value>& blanks) {
  if (!json.is_object()) return;
  auto blank = blanks.find(&cls);
  if (blank == blanks.end()) blank = blanks.emplace(&cls, cls.make()->toJSON()).first;
  const auto& fields = cls.fields();
  for (const Field& f : fields) {
    auto value = json.find(f.key);
    if (value == json.end()) continue;
    if (std::count_if(fields.begin(), fields.end(), [&](const Field& g) { return g.key == f.key; }) > 1) continue;
    auto atDefault = blank->second.find(f.key);
    if (atDefault != blank->second.end() && *value == *atDefault) {
      json.erase(value);
      continue;
    }
    if (!f.elementClass) continue;
    if (f.kind == FieldKind::Model) {
      dropDefaults(f.elementClass(), *value, blanks);
    } else if (f.kind == FieldKind::List && value->is_array()) {
      for (fnd::Value& element : *value) dropDefaults(f.elementClass(), element, blanks);
    }
  }
}

}  // namespace

AnswerObject::AnswerObject(ModelPtr model) {
  if (model) v_.emplace<1>(std::move(model));
}

AnswerObject::AnswerObject(fnd::Value json) : v_(std::in_place_index<2>, std::move(json)) {}

ModelPtr AnswerObject::model() const {
  const ModelPtr* p = std::get_if<1>(&v_);
  return p ? *p : nullptr;
}

fnd::Value AnswerObject::toJSON() const {
  if (auto m = model()) return m->toJSON();
  if (const fnd::Value* j = json()) return *j;
  return fnd::Value();
}

bool operator==(const AnswerObject& a, const AnswerObject& b) {
  if (a.v_.index() != b.v_.index()) return false;
  if (a.isModel()) return *a.model() == *b.model();
  if (a.isJSON()) return *a.json() == *b.json();
  return true;
}

fnd::Value AnswerObject::archive() const {
  if (auto m = model()) {
    // The model's archive without what is at its defaults: a cached page takes less room than
    // the answer it came from, and restores equal (unarchiveValue reads either form).
    fnd::Value archive = archiveValue(*m);
    std::map<const ModelClass*, fnd::Value> blanks;
    dropDefaults(m->modelClass(), archive["json"], blanks);
    return archive;
  }
  if (const fnd::Value* j = json()) return fnd::Value{{kRawKey, *j}};
  return fnd::Value();
}

std::optional<AnswerObject> AnswerObject::unarchive(const fnd::Value& archive) {
  if (archive.is_object() && archive.size() == 1 && archive.contains(kRawKey)) return AnswerObject(archive.at(kRawKey));
  auto restored = unarchiveValue(archive);
  if (!restored) return std::nullopt;
  return AnswerObject(std::move(*restored));
}

}  // namespace kv
