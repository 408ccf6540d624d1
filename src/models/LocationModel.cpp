#include "models/LocationModel.h"

namespace kv {

// One field a line, as written (the formatter would pack the lists into paragraphs).
// clang-format off
KV_DEFINE_MODEL(LocationModel,
    KV_FIELD(cityCode),
    KV_FIELD(addressComponent))

KV_DEFINE_MODEL(AddressComponent,
    KV_FIELD(province),
    KV_FIELD(city),
    KV_FIELD(street),
    KV_FIELD(street_number),
    KV_FIELD(district))
// clang-format on

}  // namespace kv
