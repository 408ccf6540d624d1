#include "models/WatermarkLibraryModels.h"

#include <charconv>
#include <string>

namespace kv {
namespace {

// The row of a text property that the server sends as a number: read as Text properties are,
// written back as an integer when the text is one in its plain decimal form (else as the text
// itself, so "007" stays "007").
template <class M>
Field integerTextField(Text M::*member, const char* property, const char* key) {
  Field f = field(member, property, key);
  f.write = [member](const Model& model) -> fnd::Value {
    const Text& text = static_cast<const M&>(model).*member;
    if (!text) return fnd::Value();
    std::int64_t value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc() && stop == end && std::to_string(value) == *text) return value;
    return *text;
  };
  return f;
}

}  // namespace

// One field a line, as written (the formatter would pack the lists into paragraphs).
// clang-format off
KV_DEFINE_MODEL(WatermarkLibraryDataModel,
    KV_FIELD(data),
    KV_FIELD(count))

KV_DEFINE_MODEL(WatermarkLibraryModel,
    integerTextField(&Self::objectId, "objectId", "id"),
    KV_FIELD(icon),
    KV_FIELD(buy),
    KV_FIELD(author),
    integerTextField(&Self::price, "price", "price"),
    KV_FIELD(title),
    KV_FIELD(create_time),
    KV_FIELD(desc),
    KV_FIELD(pics),
    KV_FIELD(download))
// clang-format on

}  // namespace kv
