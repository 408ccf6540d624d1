#pragma once
// The server model base: plain records that map from and to the server's JSON through one
// declarative key table per class.
//
// A model class is a struct with public members named as the server record's properties,
// deriving from ModelBase<Class> and declaring `static const ModelClass& classInfo();`, plus
// one table in its .cpp:
//
//   KV_DEFINE_MODEL(TagModel,
//       KV_FIELD_KEY(tid, "id"),      // renamed: property tid, JSON key "id"
//       KV_FIELD(count))              // same name on both sides
//
// The member's type picks its transformer:
//   Text (none is a value)        strings; numbers become their decimal text
//   std::int64_t                  numbers (truncated), digit strings, booleans as 0 / 1
//   bool                          booleans, numbers (non-zero), "true" / "false", digit strings
//   double                        numbers, decimal strings, booleans as 0 / 1
//   std::shared_ptr<T>            one nested record of model class T
//   ModelList<T>                  a list of records of model class T, element by element
//   std::optional<ModelList<T>>   the same, none when the key is absent or holds no list
//   std::vector<std::string>      a list of texts, element by element
//
// Mapping rules: unknown keys are dropped; an absent key leaves the default (none, empty, 0,
// false); JSON null clears a text, a nested record or a list. A null on a numeric property
// (integer, boolean, double) fails the record unless its row says withNullAsZero(). A value of a
// type the property cannot take fails the record too. A nested record (or list element) that
// fails to map leaves that property none (the element is left out); the enclosing record
// still maps. Failures are fnd::Error values of domain kModelErrorDomain, never exceptions.
//
// Models are values: copy() is deep, == compares every property (nested records by value),
// and archiving stores the model's JSON with its class name. ModelRegistry finds a class by
// name (for archives and path-to-class tables). Mapping, copying and archiving are pure and
// may run on any thread; a model object itself is not synchronised.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace kv {

// A text property: none is a value of its own, distinct from "".
using Text = std::optional<std::string>;

// Whether a text property holds some text (neither none nor "").
inline bool hasText(const Text& text) { return text && !text->empty(); }

// A list-of-records property.
template <class T>
using ModelList = std::vector<std::shared_ptr<T>>;

class Model;
class ModelClass;
using ModelPtr = std::shared_ptr<Model>;

inline constexpr const char kModelErrorDomain[] = "ModelErrorDomain";

// Codes of kModelErrorDomain errors.
enum class ModelError : long {
  NotAnObject = 1,   // the record is not a JSON object
  NullNumber = 2,    // JSON null on a numeric property
  WrongType = 3,     // a value the property cannot take (type or range)
  TooDeep = 4,       // records nested deeper than kMaxModelNesting
  UnknownClass = 5,  // no model class registered under the name
  BadArchive = 6,    // archive bytes or value not readable
};

// How deep records may nest inside one another; deeper ones fail, which keeps hostile input
// from exhausting the stack. Real answers nest a handful of levels.
inline constexpr int kMaxModelNesting = 48;

// Other: a member type whose ValueTransformer is defined outside this file.
enum class FieldKind { Text, Integer, Boolean, Number, Model, List, Other };

// One row of a class's key table: which member, under which JSON key, through which
// transformer. Built by KV_FIELD / KV_FIELD_KEY; the operations work on a model of the
// class that owns the row.
struct Field {
  std::string property;
  std::string key;
  FieldKind kind = FieldKind::Text;
  // The nested class, for FieldKind::Model and FieldKind::List; null otherwise.
  const ModelClass& (*elementClass)() = nullptr;
  // JSON null sets the numeric property to 0 instead of failing the record.
  bool nullAsZero = false;

  std::function<fnd::Status(const Field&, Model&, const fnd::Value&, int depth)> read;
  std::function<fnd::Value(const Model&)> write;
  std::function<bool(const Model&, const Model&)> equal;
  std::function<void(Model&, const Model&)> copy;  // deep

  Field withNullAsZero() && {
    nullAsZero = true;
    return std::move(*this);
  }
};

// A model class at run time: its name, a factory and its key table.
class ModelClass {
 public:
  ModelClass(std::string name, std::function<ModelPtr()> make, std::vector<Field> fields);
  ModelClass(const ModelClass&) = delete;
  ModelClass& operator=(const ModelClass&) = delete;

  template <class M>
  static ModelClass define(std::string name, std::vector<Field> fields) {
    return ModelClass(
        std::move(name), [] { return ModelPtr(std::make_shared<M>()); }, std::move(fields));
  }

  const std::string& name() const { return name_; }
  const std::vector<Field>& fields() const { return fields_; }
  // The row of a property, or null.
  const Field* fieldForProperty(std::string_view property) const;

  // A new model of this class with every property at its default.
  ModelPtr make() const { return make_(); }

  // Maps a JSON object into a new model of this class. `depth` is how many records enclose
  // this one (nested transformers pass it on). Fails as told at the top of this file.
  fnd::Result<ModelPtr> fromJSON(const fnd::Value& json, int depth = 0) const;

 private:
  std::string name_;
  std::function<ModelPtr()> make_;
  std::vector<Field> fields_;
};

// The base of every server model.
class Model {
 public:
  virtual ~Model() = default;
  virtual const ModelClass& modelClass() const = 0;
  const std::string& className() const { return modelClass().name(); }

  // A JSON object with every property under its server key: none as null, nested records as
  // objects, lists as arrays.
  fnd::Value toJSON() const;
  // A deep copy: equal to this model, sharing no nested record with it.
  ModelPtr copyModel() const;
  // Same class and every property equal (nested records and lists compared by value).
  bool isEqual(const Model& other) const;
  friend bool operator==(const Model& a, const Model& b) { return a.isEqual(b); }

 protected:
  Model() = default;
  Model(const Model&) = default;
  Model& operator=(const Model&) = default;
};

template <class M>
class ModelBase : public Model {
 public:
  const ModelClass& modelClass() const override { return M::classInfo(); }

  static fnd::Result<std::shared_ptr<M>> fromJSON(const fnd::Value& json) {
    auto mapped = M::classInfo().fromJSON(json);
    if (!mapped) return mapped.error();
    return std::static_pointer_cast<M>(mapped.value());
  }
  std::shared_ptr<M> copy() const { return std::static_pointer_cast<M>(copyModel()); }
};

// Two nested records are equal when both are none or both are equal models.
template <class T>
bool sameModel(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// ---- Registry: class names to classes ---------------------------------------------------

// Every server model class of the app and the watermark template classes are registered by name
// from the start; classes defined elsewhere (the answer envelope, for one) add themselves with
// `add`. Thread-safe.
class ModelRegistry {
 public:
  // The class registered under `name`, or null.
  static const ModelClass* classNamed(std::string_view name);
  // Registers `cls` under its name, replacing an earlier class of that name.
  static void add(const ModelClass& cls);
  // Every registered class, by name.
  static std::vector<const ModelClass*> allClasses();
};

// Maps `json` into the class registered as `className`; UnknownClass when there is none.
fnd::Result<ModelPtr> modelFromJSON(std::string_view className, const fnd::Value& json);

// ---- Archiving ---------------------------------------------------------------------------

// The archive of a model: {"class": <class name>, "json": <toJSON()>}.
fnd::Value archiveValue(const Model& model);
// Restores an archive value into a model of the named class, equal to the archived one.
// BadArchive for a value of another shape, UnknownClass for an unregistered class.
fnd::Result<ModelPtr> unarchiveValue(const fnd::Value& archive);

// The archive as bytes (CBOR), for key-value stores and files.
fnd::Data archivedData(const Model& model);
// Restores archive bytes; BadArchive when they are not a readable archive.
fnd::Result<ModelPtr> unarchiveModel(const fnd::Data& bytes);

// The archive of a list of models as bytes (CBOR): an array of their archive values.
fnd::Data archivedListData(const std::vector<ModelPtr>& models);
// Restores a list archive, every element into its own class; BadArchive when the bytes are not
// a readable array of model archives (one unreadable element fails the whole list), or when an
// element is a null model.
fnd::Result<std::vector<ModelPtr>> unarchiveModelList(const fnd::Data& bytes);

// ---- Transformers ------------------------------------------------------------------------

namespace detail {

fnd::Status readText(Text& out, const fnd::Value& value);
fnd::Status readInteger(std::int64_t& out, const fnd::Value& value, const Field& field);
fnd::Status readBoolean(bool& out, const fnd::Value& value, const Field& field);
fnd::Status readNumber(double& out, const fnd::Value& value, const Field& field);
bool sameNumber(double a, double b);
// A finite decimal number in a text, with an optional sign and surrounding white space.
std::optional<double> parseNumber(std::string_view text);

}  // namespace detail

// The transformer of a member type: `kind`, `read` (from a JSON value that is present, null
// included), `write`, `equal` and a deep `copy`. Another member type joins the mapping by
// specialising this template (with kind FieldKind::Other).
template <class V>
struct ValueTransformer;  // no transformer for this member type

template <>
struct ValueTransformer<Text> {
  static constexpr FieldKind kind = FieldKind::Text;
  static fnd::Status read(Text& out, const fnd::Value& v, const Field&, int) { return detail::readText(out, v); }
  static fnd::Value write(const Text& v) { return v ? fnd::Value(*v) : fnd::Value(); }
  static bool equal(const Text& a, const Text& b) { return a == b; }
  static void copy(Text& out, const Text& v) { out = v; }
};

template <>
struct ValueTransformer<std::int64_t> {
  static constexpr FieldKind kind = FieldKind::Integer;
  static fnd::Status read(std::int64_t& out, const fnd::Value& v, const Field& f, int) {
    return detail::readInteger(out, v, f);
  }
  static fnd::Value write(std::int64_t v) { return v; }
  static bool equal(std::int64_t a, std::int64_t b) { return a == b; }
  static void copy(std::int64_t& out, std::int64_t v) { out = v; }
};

template <>
struct ValueTransformer<bool> {
  static constexpr FieldKind kind = FieldKind::Boolean;
  static fnd::Status read(bool& out, const fnd::Value& v, const Field& f, int) {
    return detail::readBoolean(out, v, f);
  }
  static fnd::Value write(bool v) { return v; }
  static bool equal(bool a, bool b) { return a == b; }
  static void copy(bool& out, bool v) { out = v; }
};

template <>
struct ValueTransformer<double> {
  static constexpr FieldKind kind = FieldKind::Number;
  static fnd::Status read(double& out, const fnd::Value& v, const Field& f, int) {
    return detail::readNumber(out, v, f);
  }
  static fnd::Value write(double v) { return v; }
  static bool equal(double a, double b) { return detail::sameNumber(a, b); }
  static void copy(double& out, double v) { out = v; }
};

// One nested record.
template <class T>
struct ValueTransformer<std::shared_ptr<T>> {
  static constexpr FieldKind kind = FieldKind::Model;
  static const ModelClass& elementClass() { return T::classInfo(); }
  static fnd::Status read(std::shared_ptr<T>& out, const fnd::Value& v, const Field&, int depth) {
    out.reset();
    if (!v.is_object()) return {};
    auto mapped = T::classInfo().fromJSON(v, depth + 1);
    if (mapped) out = std::static_pointer_cast<T>(mapped.value());
    return {};
  }
  static fnd::Value write(const std::shared_ptr<T>& v) { return v ? v->toJSON() : fnd::Value(); }
  static bool equal(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) { return sameModel(a, b); }
  static void copy(std::shared_ptr<T>& out, const std::shared_ptr<T>& v) { out = v ? v->copy() : nullptr; }
};

// A list of records, element by element; elements that are not records that map are left
// out.
template <class T>
struct ValueTransformer<ModelList<T>> {
  static constexpr FieldKind kind = FieldKind::List;
  static const ModelClass& elementClass() { return T::classInfo(); }
  static fnd::Status read(ModelList<T>& out, const fnd::Value& v, const Field&, int depth) {
    out.clear();
    if (!v.is_array()) return {};
    for (const auto& element : v) {
      if (!element.is_object()) continue;
      auto mapped = T::classInfo().fromJSON(element, depth + 1);
      if (mapped) out.push_back(std::static_pointer_cast<T>(mapped.value()));
    }
    return {};
  }
  static fnd::Value write(const ModelList<T>& v) {
    fnd::Value array = fnd::Value::array();
    for (const auto& element : v) array.push_back(element ? element->toJSON() : fnd::Value());
    return array;
  }
  static bool equal(const ModelList<T>& a, const ModelList<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameModel(a[i], b[i])) return false;
    return true;
  }
  static void copy(ModelList<T>& out, const ModelList<T>& v) {
    out.clear();
    out.reserve(v.size());
    for (const auto& element : v) out.push_back(element ? element->copy() : nullptr);
  }
};

// A list of records that may be absent: none when the key is absent, null or not a list (so a
// reader can tell "no list sent" from "an empty list sent"); otherwise as ModelList<T>.
template <class T>
struct ValueTransformer<std::optional<ModelList<T>>> {
  using List = ValueTransformer<ModelList<T>>;
  static constexpr FieldKind kind = FieldKind::List;
  static const ModelClass& elementClass() { return T::classInfo(); }
  static fnd::Status read(std::optional<ModelList<T>>& out, const fnd::Value& v, const Field& f, int depth) {
    out.reset();
    if (!v.is_array()) return {};
    out.emplace();
    return List::read(*out, v, f, depth);
  }
  static fnd::Value write(const std::optional<ModelList<T>>& v) { return v ? List::write(*v) : fnd::Value(); }
  static bool equal(const std::optional<ModelList<T>>& a, const std::optional<ModelList<T>>& b) {
    return a.has_value() == b.has_value() && (!a || List::equal(*a, *b));
  }
  static void copy(std::optional<ModelList<T>>& out, const std::optional<ModelList<T>>& v) {
    out.reset();
    if (!v) return;
    out.emplace();
    List::copy(*out, *v);
  }
};

// A list of texts: elements read as Text properties are (numbers become their text); null
// elements and elements of other types are left out, and a value that is not a list reads as
// an empty one.
template <>
struct ValueTransformer<std::vector<std::string>> {
  static constexpr FieldKind kind = FieldKind::Other;
  static fnd::Status read(std::vector<std::string>& out, const fnd::Value& v, const Field&, int) {
    out.clear();
    if (!v.is_array()) return {};
    for (const auto& element : v) {
      Text text;
      if (detail::readText(text, element) && text) out.push_back(std::move(*text));
    }
    return {};
  }
  static fnd::Value write(const std::vector<std::string>& v) { return fnd::Value(v); }
  static bool equal(const std::vector<std::string>& a, const std::vector<std::string>& b) { return a == b; }
  static void copy(std::vector<std::string>& out, const std::vector<std::string>& v) { out = v; }
};

// The table row for `member` of model class M, read from and written to JSON `key`.
template <class M, class V>
Field field(V M::*member, const char* property, const char* key) {
  using Traits = ValueTransformer<V>;
  Field f;
  f.property = property;
  f.key = key;
  f.kind = Traits::kind;
  if constexpr (Traits::kind == FieldKind::Model || Traits::kind == FieldKind::List)
    f.elementClass = &Traits::elementClass;
  f.read = [member](const Field& self, Model& model, const fnd::Value& v, int depth) {
    return Traits::read(static_cast<M&>(model).*member, v, self, depth);
  };
  f.write = [member](const Model& model) { return Traits::write(static_cast<const M&>(model).*member); };
  f.equal = [member](const Model& a, const Model& b) {
    return Traits::equal(static_cast<const M&>(a).*member, static_cast<const M&>(b).*member);
  };
  f.copy = [member](Model& out, const Model& in) {
    Traits::copy(static_cast<M&>(out).*member, static_cast<const M&>(in).*member);
  };
  return f;
}

}  // namespace kv

// A property whose JSON key is its own name.
#define KV_FIELD(prop) ::kv::field(&Self::prop, #prop, #prop)
// A property read from and written to another JSON key.
#define KV_FIELD_KEY(prop, key) ::kv::field(&Self::prop, #prop, key)

// Defines Class::classInfo() from the class's key table (the rows, in order).
#define KV_DEFINE_MODEL(Class, ...)                                                             \
  const ::kv::ModelClass& Class::classInfo() {                                                  \
    using Self = Class;                                                                         \
    static const ::kv::ModelClass info = ::kv::ModelClass::define<Self>(#Class, {__VA_ARGS__}); \
    return info;                                                                                \
  }
