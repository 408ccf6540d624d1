#pragma once
#include "models/Model.h"

namespace kv {

struct AddressComponent;

// The address of a coordinate, the answer of "baidu_map_search".
struct LocationModel : ModelBase<LocationModel> {
  Text cityCode;
  std::shared_ptr<AddressComponent> addressComponent;

  static const ModelClass& classInfo();
};

// The parts of an address; numbers the server sends are kept as their text.
struct AddressComponent : ModelBase<AddressComponent> {
  Text province;
  Text city;
  Text street;
  Text street_number;
  Text district;

  static const ModelClass& classInfo();
};

}  // namespace kv
