#include "models/WatermarkModels.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace kv {
namespace {

using fnd::Value;

// A finite number from a JSON number or a text holding one (surrounding white space allowed).
std::optional<double> numberOf(const Value& v) {
  if (v.is_number()) {
    double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
  }
  if (!v.is_string()) return std::nullopt;
  return detail::parseNumber(v.get_ref<const std::string&>());
}

// A number held at single precision; none when it does not fit a float.
std::optional<double> singleOf(const Value& v) {
  auto d = numberOf(v);
  if (!d || std::abs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<double>(static_cast<float>(*d));
}

// A single-precision value as the shortest decimal that reads back as the same float.
Value singleValue(double d) {
  const float f = static_cast<float>(d);
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double shortest = 0;
  if (ec == std::errc() && std::from_chars(buf, end, shortest).ec == std::errc() && static_cast<float>(shortest) == f)
    return shortest;
  return static_cast<double>(f);
}

// An object's numeric component: 0 when absent, none when of another form.
std::optional<double> componentOf(const Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return 0.0;
  return singleOf(*it);
}

// ---- Forms: how one member type reads (none: the field is left empty) and writes ----

// Two components of a point or a size, under their two keys.
template <class T, double T::*First, double T::*Second>
struct PairForm {
  static constexpr const char* kKeys[2] = {std::is_same_v<T, gfx::Point> ? "x" : "width",
                                           std::is_same_v<T, gfx::Point> ? "y" : "height"};
  static std::optional<T> read(const Value& v) {
    if (!v.is_object()) return std::nullopt;
    auto a = componentOf(v, kKeys[0]), b = componentOf(v, kKeys[1]);
    if (!a || !b) return std::nullopt;
    return T(*a, *b);
  }
  static Value write(const T& t) { return {{kKeys[0], singleValue(t.*First)}, {kKeys[1], singleValue(t.*Second)}}; }
  static bool equal(const T& a, const T& b) { return a == b; }
};
using PointForm = PairForm<gfx::Point, &gfx::Point::x, &gfx::Point::y>;
using SizeForm = PairForm<gfx::Size, &gfx::Size::width, &gfx::Size::height>;

struct ColorForm {
  using Color = std::optional<gfx::Color>;
  // One 0-255 component as a fraction at single precision.
  static std::optional<double> fraction(const Value& v, const char* key) {
    auto c = componentOf(v, key);
    if (!c || *c < 0 || *c > 255) return std::nullopt;
    return static_cast<double>(static_cast<float>(*c) / 255.0f);
  }
  // The stored fraction times 255 at single precision, truncated: whole 0-255 values return
  // unchanged.
  static std::int64_t whole(double fraction) {
    return static_cast<std::int64_t>(std::trunc(static_cast<float>(fraction) * 255.0f));
  }
  static std::optional<Color> read(const Value& v) {
    if (!v.is_object()) return std::nullopt;
    auto r = fraction(v, "red"), g = fraction(v, "green"), b = fraction(v, "blue");
    if (!r || !g || !b) return std::nullopt;
    return Color(gfx::Color{*r, *g, *b, 1});
  }
  static Value write(const Color& c) {
    if (!c) return Value();
    return {{"red", whole(c->red)}, {"green", whole(c->green)}, {"blue", whole(c->blue)}};
  }
  // Two colours are the same when they write back the same: the form keeps whole components.
  static bool equal(const Color& a, const Color& b) { return write(a) == write(b); }
};

struct AlignmentForm {
  static constexpr const char* kNames[] = {"left", "center", "right"};
  static std::optional<std::int64_t> read(const Value& v) {
    if (!v.is_string()) return std::nullopt;
    for (std::int64_t i = 0; i < 3; ++i)
      if (v.get_ref<const std::string&>() == kNames[i]) return i;
    return std::nullopt;
  }
  static Value write(std::int64_t a) { return a >= 0 && a < 3 ? Value(kNames[a]) : Value(); }
  static bool equal(std::int64_t a, std::int64_t b) { return a == b; }
};

struct FlagForm {
  static std::optional<bool> read(const Value& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return std::nullopt;
  }
  static Value write(bool b) { return b; }
  static bool equal(bool a, bool b) { return a == b; }
};

// ImgModel's `fixed`: a flag, or the texts "true" and "false".
struct ImageFixedForm : FlagForm {
  static std::optional<bool> read(const Value& v) {
    if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      if (s == "true") return true;
      if (s == "false") return false;
      return std::nullopt;
    }
    return FlagForm::read(v);
  }
};

struct TextFixedForm {
  static std::optional<WatermarkFixedValue> read(const Value& v) {
    if (v.is_string()) return WatermarkFixedValue(v.get<std::string>());
    if (auto flag = FlagForm::read(v)) return WatermarkFixedValue(*flag);
    return std::nullopt;
  }
  static Value write(const WatermarkFixedValue& f) {
    if (auto* flag = std::get_if<bool>(&f)) return *flag;
    if (auto* text = std::get_if<std::string>(&f)) return *text;
    return Value();
  }
  static bool equal(const WatermarkFixedValue& a, const WatermarkFixedValue& b) { return a == b; }
};

struct NumberForm {
  static std::optional<double> read(const Value& v) { return numberOf(v); }
  static Value write(double d) { return d; }
  static bool equal(double a, double b) { return a == b; }
};

// Whole numbers; a fraction is truncated, as the number's integer value.
struct IntegerForm {
  static std::optional<std::int64_t> read(const Value& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    auto d = numberOf(v);
    // 2^63 is the first double past the range; -2^63 is exact.
    if (!d || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(*d);
  }
  static Value write(std::int64_t i) { return i; }
  static bool equal(std::int64_t a, std::int64_t b) { return a == b; }
};

struct TextForm {
  static std::optional<Text> read(const Value& v) {
    if (!v.is_string()) return std::nullopt;
    return Text(v.get<std::string>());
  }
  static Value write(const Text& t) { return t ? Value(*t) : Value(); }
  static bool equal(const Text& a, const Text& b) { return a == b; }
};

// The table row of `member` read and written through `Form`; a value outside the form leaves
// the member at its empty value and never fails the record.
template <class Form, class M, class V>
Field formField(V M::*member, const char* name) {
  Field f;
  f.property = name;
  f.key = name;
  f.kind = FieldKind::Other;
  f.read = [member](const Field&, Model& model, const Value& v, int) {
    auto value = Form::read(v);
    static_cast<M&>(model).*member = value ? V(std::move(*value)) : V{};
    return fnd::Status{};
  };
  f.write = [member](const Model& model) { return Form::write(static_cast<const M&>(model).*member); };
  f.equal = [member](const Model& a, const Model& b) {
    return Form::equal(static_cast<const M&>(a).*member, static_cast<const M&>(b).*member);
  };
  f.copy = [member](Model& out, const Model& in) { static_cast<M&>(out).*member = static_cast<const M&>(in).*member; };
  return f;
}

}  // namespace

#define KV_FORM(Form, prop) formField<Form>(&Self::prop, #prop)

// One field a line, as written (the formatter would pack the lists into paragraphs).
// clang-format off
KV_DEFINE_MODEL(WatermarkModel,
    KV_FIELD(category))

KV_DEFINE_MODEL(MarkCategory,
    KV_FORM(TextForm, name),
    KV_FIELD(configs))

KV_DEFINE_MODEL(WatermarkInfoModel,
    KV_FORM(TextForm, filePath),
    KV_FORM(TextForm, name),
    KV_FORM(TextForm, preview_img),
    KV_FORM(TextForm, author),
    KV_FIELD(container),
    KV_FIELD(img),
    KV_FIELD(text))

KV_DEFINE_MODEL(ContainerModel,
    KV_FORM(FlagForm, move),
    KV_FORM(FlagForm, rotate),
    KV_FORM(FlagForm, scale),
    KV_FORM(PointForm, position),
    KV_FORM(SizeForm, size),
    KV_FORM(TextForm, typeset))

KV_DEFINE_MODEL(ImgModel,
    KV_FORM(TextForm, file_name),
    KV_FORM(PointForm, position),
    KV_FORM(SizeForm, size),
    KV_FORM(ImageFixedForm, fixed))

KV_DEFINE_MODEL(TextModel,
    KV_FORM(PointForm, position),
    KV_FORM(SizeForm, size),
    KV_FORM(TextForm, typeset),
    KV_FORM(TextFixedForm, fixed),
    KV_FORM(TextForm, font_name),
    KV_FORM(NumberForm, font_size),
    KV_FORM(AlignmentForm, text_align),
    KV_FORM(NumberForm, textKern),
    KV_FORM(AlignmentForm, text_align_y),
    KV_FORM(ColorForm, color),
    KV_FORM(TextForm, default_text),
    KV_FORM(NumberForm, line_height),
    KV_FORM(IntegerForm, text_line),
    KV_FIELD(shadow),
    KV_FORM(IntegerForm, type),
    KV_FIELD(official),
    KV_FORM(IntegerForm, time_style),
    KV_FORM(ColorForm, bgcolor))

KV_DEFINE_MODEL(ShadowModel,
    KV_FORM(NumberForm, width),
    KV_FORM(PointForm, position),
    KV_FORM(ColorForm, color))
// clang-format on

#undef KV_FORM

bool watermarkFixedIsTrue(const WatermarkFixedValue& fixed) {
  if (auto* flag = std::get_if<bool>(&fixed)) return *flag;
  auto* text = std::get_if<std::string>(&fixed);
  if (!text) return false;
  std::string_view s = *text;
  size_t i = s.find_first_not_of(" \t\n\r\f\v");
  if (i == std::string_view::npos) return false;
  if (s[i] == '+' || s[i] == '-') ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i == s.size()) return false;
  const char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

const std::vector<const ModelClass*>& watermarkModelClasses() {
  static const std::vector<const ModelClass*> classes = {
      &WatermarkModel::classInfo(), &MarkCategory::classInfo(), &WatermarkInfoModel::classInfo(),
      &ContainerModel::classInfo(), &ImgModel::classInfo(),     &TextModel::classInfo(),
      &ShadowModel::classInfo(),
  };
  return classes;
}

std::optional<fnd::Value> watermarkConfigFromData(std::string_view bytes) {
  // The parser checks UTF-8 in texts; bytes outside texts are not JSON anyway, a NUL included
  // (which the parser would take for the end of the text).
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  Value json = Value::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  return json;
}

bool isWatermarkFileName(const Text& name) {
  if (!name || name->empty()) return false;
  const std::string& n = *name;
  if (n.front() == '/' || n.find('\\') != std::string::npos) return false;
  for (size_t start = 0; start <= n.size();) {
    size_t end = n.find('/', start);
    if (end == std::string::npos) end = n.size();
    if (n.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> watermarkFilePath(const Text& folder, const Text& name) {
  if (!folder || folder->empty() || !isWatermarkFileName(name)) return std::nullopt;
  return *folder + "/" + *name;
}

}  // namespace kv
