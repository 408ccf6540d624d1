#pragma once
// The goods kinds of the publishing and guessing road: what consumption a photo records. The
// kind picks what the goods search looks for and which texts the pin step and the publish form
// show; it goes to the server as "type" of the goods search and "category" of a picture and its
// goods item. A negative category means a picture has no kind; 0 is never one.

namespace kv {

enum GoodsKind : long {
  kGoodsKindDining = 1,    // food and dining: "餐饮", "吃的"
  kGoodsKindShopping = 2,  // goods used, shopping: "购物", "用的"
  kGoodsKindOther = 3,     // "其他"; also the pin step's kind until its chooser answers
};

}  // namespace kv
