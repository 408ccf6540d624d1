#include "network/AnswerObject.h"

namespace kv {

namespace {
constexpr const char* kRawKey = "raw";
}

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
  if (auto m = model()) return archiveValue(*m);
  if (const fnd::Value* j = json()) return fnd::Value{{kRawKey, *j}};
  return fnd::Value();
}

std::optional<AnswerObject> AnswerObject::unarchive(const fnd::Value& archive) {
  if (archive.is_object() && archive.size() == 1 && archive.contains(kRawKey))
    return AnswerObject(archive.at(kRawKey));
  auto restored = unarchiveValue(archive);
  if (!restored) return std::nullopt;
  return AnswerObject(std::move(*restored));
}

}  // namespace kv
