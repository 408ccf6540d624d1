#include "models/LocationModel.h"

namespace kv {

KV_DEFINE_MODEL(LocationModel,
    KV_FIELD(cityCode),
    KV_FIELD(addressComponent))

KV_DEFINE_MODEL(AddressComponent,
    KV_FIELD(province),
    KV_FIELD(city),
    KV_FIELD(street),
    KV_FIELD(street_number),
    KV_FIELD(district))

}  // namespace kv
