/*
 * Maps server JSON into models through per-class key tables, and back out again.
 * ModelClass::fromJSON walks its rows in order, finds each row's key and hands the value to the
 * row's read function, which lands in the detail transformers here. toJSON, copyModel and isEqual
 * walk the same rows with each row's write, copy and equal. A registry, filled on first use with
 * the server and watermark classes, maps class names to classes. Archiving stores a model's JSON
 * beside its class name as CBOR, and unarchiving finds the class again by that name through the
 * registry.
 */
#include "models/Model.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "models/ServerModels.h"
#include "models/WatermarkModels.h"

namespace kv {
namespace {

fnd::Error modelError(ModelError code, std::string message) {
  return fnd::Error{kModelErrorDomain, static_cast<long>(code), std::move(message)};
}

// Empty or all-white-space input gives an empty view; otherwise the span runs from the first to
// the last non-space, so "  12 \n" gives "12".
std::string_view trimmed(std::string_view s) {
  constexpr std::string_view space = " \t\n\r\f\v";
  auto begin = s.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

// A whole decimal integer with an optional sign and surrounding white space.
std::optional<std::int64_t> parseInteger(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // from_chars refuses a leading '+', so one is dropped first; a second sign ("++5") or a lone "+"
  // is refused here.
  if (s.empty() || s.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole trimmed text must be used: "12ab" stops at 'a' and fails, and a value past the int64
  // range comes back as result_out_of_range.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The shortest decimal text that reads back as `d` (3.0 gives "3", 0.1 gives "0.1").
std::string numberText(double d) {
  char buf[64];
  // to_chars with no format gives the shortest text that reads back exactly; 64 bytes hold any
  // double, and the library's own dump is used only if that call fails.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return ec == std::errc() ? std::string(buf, end) : fnd::Value(d).dump();
}

fnd::Status wrongType(const char* expected, const fnd::Value& value) {
  return modelError(ModelError::WrongType, std::string("expected ") + expected + ", found " + value.type_name());
}

fnd::Status nullNumber() { return modelError(ModelError::NullNumber, "null for a numeric property"); }

}  // namespace

// ---- Transformers ------------------------------------------------------------------------

namespace detail {

std::optional<double> parseNumber(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars also reads "inf" and "nan", so the isfinite check refuses them.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

fnd::Status readText(Text& out, const fnd::Value& v) {
  switch (v.type()) {
    // Null resets to none, which stays distinct from ""; booleans, arrays and objects fall to the
    // type error below.
    case fnd::Value::value_t::null: out.reset(); return {};
    case fnd::Value::value_t::string: out = v.get<std::string>(); return {};
    case fnd::Value::value_t::number_integer: out = std::to_string(v.get<std::int64_t>()); return {};
    case fnd::Value::value_t::number_unsigned: out = std::to_string(v.get<std::uint64_t>()); return {};
    case fnd::Value::value_t::number_float: out = numberText(v.get<double>()); return {};
    default: return wrongType("a text", v);
  }
}

fnd::Status readInteger(std::int64_t& out, const fnd::Value& v, const Field& field) {
  switch (v.type()) {
    case fnd::Value::value_t::null:
      if (!field.nullAsZero) return nullNumber();
      out = 0;
      return {};
    case fnd::Value::value_t::boolean: out = v.get<bool>() ? 1 : 0; return {};
    case fnd::Value::value_t::number_integer: out = v.get<std::int64_t>(); return {};
    case fnd::Value::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      // Unsigned values above 2^63-1 fail instead of wrapping to negative.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return modelError(ModelError::WrongType, "integer out of 64-bit range");
      out = static_cast<std::int64_t>(u);
      return {};
    }
    case fnd::Value::value_t::number_float: {
      double d = v.get<double>();
      // 2^63 is the first double past the range; the lower bound -2^63 is exact.
      if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return modelError(ModelError::WrongType, "number out of 64-bit integer range");
      // Truncation goes toward zero: 3.9 gives 3 and -3.9 gives -3.
      out = static_cast<std::int64_t>(d);  // truncates, as the server's integers are meant
      return {};
    }
    case fnd::Value::value_t::string:
      // Only whole decimal integers pass: " 42 " gives 42, while "4.2" fails because parseInteger
      // must consume all of the text.
      if (auto parsed = parseInteger(v.get_ref<const std::string&>())) {
        out = *parsed;
        return {};
      }
      return modelError(ModelError::WrongType, "text is not a decimal integer");
    default: return wrongType("an integer", v);
  }
}

fnd::Status readBoolean(bool& out, const fnd::Value& v, const Field& field) {
  switch (v.type()) {
    case fnd::Value::value_t::null:
      if (!field.nullAsZero) return nullNumber();
      out = false;
      return {};
    case fnd::Value::value_t::boolean: out = v.get<bool>(); return {};
    case fnd::Value::value_t::number_integer: out = v.get<std::int64_t>() != 0; return {};
    case fnd::Value::value_t::number_unsigned: out = v.get<std::uint64_t>() != 0; return {};
    case fnd::Value::value_t::number_float: out = v.get<double>() != 0; return {};
    case fnd::Value::value_t::string: {
      std::string_view s = trimmed(v.get_ref<const std::string&>());
      // The words are matched case-sensitively after trimming; other text counts as a number, so
      // "0.0" gives false, "2" gives true and "yes" fails.
      if (s == "true") out = true;
      else if (s == "false") out = false;
      else if (auto n = parseNumber(s)) out = *n != 0;
      else return modelError(ModelError::WrongType, "text is not a boolean");
      return {};
    }
    default: return wrongType("a boolean", v);
  }
}

fnd::Status readNumber(double& out, const fnd::Value& v, const Field& field) {
  switch (v.type()) {
    case fnd::Value::value_t::null:
      if (!field.nullAsZero) return nullNumber();
      out = 0;
      return {};
    case fnd::Value::value_t::boolean: out = v.get<bool>() ? 1 : 0; return {};
    case fnd::Value::value_t::number_integer:
    case fnd::Value::value_t::number_unsigned:
    // Integers become doubles, so values beyond 2^53 may round.
    case fnd::Value::value_t::number_float: out = v.get<double>(); return {};
    case fnd::Value::value_t::string:
      if (auto parsed = parseNumber(v.get_ref<const std::string&>())) {
        out = *parsed;
        return {};
      }
      return modelError(ModelError::WrongType, "text is not a decimal number");
    default: return wrongType("a number", v);
  }
}

// NaN is treated as equal to NaN, so a model holding one still equals its copy.
bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace detail

// ---- ModelClass and Model ----------------------------------------------------------------

ModelClass::ModelClass(std::string name, std::function<ModelPtr()> make, std::vector<Field> fields)
    : name_(std::move(name)), make_(std::move(make)), fields_(std::move(fields)) {}

// A linear search over the rows by property name, not by JSON key.
const Field* ModelClass::fieldForProperty(std::string_view property) const {
  for (const auto& f : fields_)
    if (f.property == property) return &f;
  return nullptr;
}

fnd::Result<ModelPtr> ModelClass::fromJSON(const fnd::Value& json, int depth) const {
  if (!json.is_object())
    return modelError(ModelError::NotAnObject, name_ + ": expected a JSON object, found " + json.type_name());
  // Nested transformers pass depth + 1, so a record more than 48 levels deep fails here; the
  // enclosing transformer then leaves that property none.
  if (depth > kMaxModelNesting) return modelError(ModelError::TooDeep, name_ + ": records nested too deeply");
  ModelPtr model = make_();
  // Rows run in table order; an absent key keeps the default from make_, and the first failing row
  // stops the whole record.
  for (const auto& f : fields_) {
    auto it = json.find(f.key);
    if (it == json.end()) continue;
    fnd::Status status = f.read(f, *model, *it, depth);
    if (!status) {
      const auto& e = status.error();
      // Domain and code are kept; the message gains the class, property and key, such as
      // TagModel.tid ("id"): followed by the inner message.
      return fnd::Error{e.domain, e.code, name_ + "." + f.property + " (\"" + f.key + "\"): " + e.message};
    }
  }
  return model;
}

fnd::Value Model::toJSON() const {
  fnd::Value json = fnd::Value::object();
  // Every row is written, including none and default values, while keys the input had but no row
  // names are gone, so toJSON need not reproduce the mapped input.
  for (const auto& f : modelClass().fields()) json[f.key] = f.write(*this);
  return json;
}

ModelPtr Model::copyModel() const {
  const ModelClass& cls = modelClass();
  ModelPtr copy = cls.make();
  // Each row's copy is deep, so the copy shares no nested record with this model.
  for (const auto& f : cls.fields()) f.copy(*copy, *this);
  return copy;
}

bool Model::isEqual(const Model& other) const {
  if (this == &other) return true;
  const ModelClass& cls = modelClass();
  // Classes are compared by address: each classInfo() returns one function-local static, so every
  // model of a class points to the same object.
  if (&cls != &other.modelClass()) return false;
  for (const auto& f : cls.fields())
    if (!f.equal(*this, other)) return false;
  return true;
}

// ---- Registry ----------------------------------------------------------------------------

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, const ModelClass*, std::less<>> classes;
};

Registry& registry() {
  // Built once, on the first call, through thread-safe static initialisation; for a name found in
  // both tables, the watermark class assigned later replaces the server class.
  static Registry* r = [] {
    auto* made = new Registry;  // never destroyed: lookups may run during static teardown
    for (const ModelClass* cls : serverModelClasses()) made->classes[cls->name()] = cls;
    // Templates are archived too (the recent list), so they are known by name as well.
    for (const ModelClass* cls : watermarkModelClasses()) made->classes[cls->name()] = cls;
    return made;
  }();
  return *r;
}

}  // namespace

const ModelClass* ModelRegistry::classNamed(std::string_view name) {
  Registry& r = registry();
  // Every access takes the lock because add may run while other threads look names up.
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}

void ModelRegistry::add(const ModelClass& cls) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Only the pointer is stored, so cls must live as long as the program, as a classInfo() static
  // does.
  r.classes[cls.name()] = &cls;
}

std::vector<const ModelClass*> ModelRegistry::allClasses() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<const ModelClass*> all;
  // The map is ordered by name, so the list comes out sorted by class name.
  for (const auto& [name, cls] : r.classes) all.push_back(cls);
  return all;
}

fnd::Result<ModelPtr> modelFromJSON(std::string_view className, const fnd::Value& json) {
  const ModelClass* cls = ModelRegistry::classNamed(className);
  if (!cls) return modelError(ModelError::UnknownClass, "no model class named \"" + std::string(className) + "\"");
  return cls->fromJSON(json);
}

// ---- Archiving ---------------------------------------------------------------------------

fnd::Value archiveValue(const Model& model) { return {{"class", model.className()}, {"json", model.toJSON()}}; }

fnd::Result<ModelPtr> unarchiveValue(const fnd::Value& archive) {
  if (!archive.is_object()) return modelError(ModelError::BadArchive, "model archive is not an object");
  auto cls = archive.find("class");
  auto json = archive.find("json");
  // The "json" member may be of any type here; one that is not an object fails later in fromJSON
  // as NotAnObject.
  if (cls == archive.end() || !cls->is_string() || json == archive.end())
    return modelError(ModelError::BadArchive, "model archive lacks its class or JSON");
  return modelFromJSON(cls->get_ref<const std::string&>(), *json);
}

fnd::Data archivedData(const Model& model) { return fnd::Data(fnd::Value::to_cbor(archiveValue(model))); }

namespace {

// The CBOR value of archive bytes; discarded when they are not readable.
fnd::Value archiveFromBytes(const fnd::Data& bytes) {
  // With strict set, bytes left after the first value make the read fail; with exceptions off, a
  // failure comes back as a discarded value.
  try {
    // Even without exceptions the reader throws on some lengths (an "excessive" object size).
    return fnd::Value::from_cbor(bytes.begin(), bytes.end(), /*strict=*/true,
                                 /*allow_exceptions=*/false);
  } catch (const fnd::Value::exception&) {
    return fnd::Value(fnd::Value::value_t::discarded);
  }
}

}  // namespace

fnd::Result<ModelPtr> unarchiveModel(const fnd::Data& bytes) {
  fnd::Value archive = archiveFromBytes(bytes);
  if (archive.is_discarded()) return modelError(ModelError::BadArchive, "model archive bytes are not readable");
  return unarchiveValue(archive);
}

fnd::Data archivedListData(const std::vector<ModelPtr>& models) {
  fnd::Value list = fnd::Value::array();
  // A null model is stored as JSON null, and reading it back fails the whole list with BadArchive,
  // since null is not an archive object.
  for (const auto& model : models) list.push_back(model ? archiveValue(*model) : fnd::Value());
  return fnd::Data(fnd::Value::to_cbor(list));
}

fnd::Result<std::vector<ModelPtr>> unarchiveModelList(const fnd::Data& bytes) {
  fnd::Value list = archiveFromBytes(bytes);
  if (!list.is_array()) return modelError(ModelError::BadArchive, "model list archive bytes are not a readable list");
  std::vector<ModelPtr> models;
  models.reserve(list.size());
  for (const auto& element : list) {
    auto model = unarchiveValue(element);
    // The first element that fails ends the restore with its error; no partial list is returned.
    if (!model) return model.error();
    models.push_back(std::move(model.value()));
  }
  return models;
}

}  // namespace kv
