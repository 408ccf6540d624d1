#pragma once
// What a server answer carries to its caller: a model, a raw JSON value, or nothing.
#include <memory>
#include <optional>
#include <variant>

#include "models/Model.h"
#include "platform/foundation/value.h"

namespace kv {

// The payload of an envelope and the object a request's success callback receives. A caller
// that expects a model asks for it by class (`as<UserModel>()`) and gets null when the answer
// held raw JSON or another class instead, so a mismatch is seen, never assumed away. A plain
// value (copies share the model); any thread, but a model itself is not synchronised.
class AnswerObject {
 public:
  // Nothing.
  AnswerObject() = default;
  // A model; a null pointer gives nothing.
  AnswerObject(ModelPtr model);  // NOLINT: a model is an answer object
  // A raw JSON value, kept as it came (JSON null included).
  explicit AnswerObject(fnd::Value json);

  bool isNone() const { return v_.index() == 0; }
  bool isModel() const { return v_.index() == 1; }
  bool isJSON() const { return v_.index() == 2; }

  // The model, or null when this holds JSON or nothing.
  ModelPtr model() const;
  // The JSON value, or nullptr when this holds a model or nothing.
  const fnd::Value* json() const { return std::get_if<2>(&v_); }

  // The model if it is an `M` (or derives from it), else null.
  template <class M>
  std::shared_ptr<M> as() const {
    return std::dynamic_pointer_cast<M>(model());
  }
  template <class M>
  bool is() const {
    return as<M>() != nullptr;
  }

  // The JSON form: a model's JSON with the server's keys, the raw value itself, null for
  // nothing.
  fnd::Value toJSON() const;

  // Both nothing, equal JSON values, or models of one class with equal properties.
  friend bool operator==(const AnswerObject& a, const AnswerObject& b);

  // The archive kept in the answer cache: a model's archive without the properties at their
  // defaults (its JSON with its class name), or {"raw": value} for JSON; null for nothing.
  fnd::Value archive() const;
  // The object an archive describes; none when the value is not such an archive or names a
  // class that does not restore.
  static std::optional<AnswerObject> unarchive(const fnd::Value& archive);

 private:
  std::variant<std::monostate, ModelPtr, fnd::Value> v_;
};

}  // namespace kv
