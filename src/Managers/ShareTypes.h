#pragma once
// The fixed value sets other screens pass to the share layer: the kinds of share sheet and the
// items a sheet offers.
#include <cstdint>

namespace kv {

// What a sheet shares (the kind whose item runs now).
enum ShareSheetType : std::int64_t {
  ShareSheetTypeArticle = -105,  // a feature article
  ShareSheetTypeApp = -106,      // the application itself
  ShareSheetTypeGoods = -107,    // a goods item
  ShareSheetTypeUser = -108,     // a user profile
  ShareSheetTypeTopic = -109,    // a topic
  ShareSheetTypePicture = -110,  // a picture
  // A WeChat share another screen makes directly; it never earns a reward event.
  ShareSheetTypeOther = -111,
};

// The items of the share sheet, by tag. 0 is no item.
enum ShareItemType : std::int64_t {
  ShareItemTypeWeibo = 1,           // "分享到微博"
  ShareItemTypeWechatTimeline = 2,  // "分享到朋友圈"
  ShareItemTypeWechatSession = 3,   // "分享到微信"
  ShareItemTypeQzone = 4,           // "分享到QQ空间"
  ShareItemTypeSave = 5,            // "下载"
  ShareItemTypeCollect = 6,         // "收藏"
  ShareItemTypeReport = 7,          // "举报"
  ShareItemTypeDelete = 8,          // "删除"
};

}  // namespace kv
