// The watermark library: the packs on offer and obtaining one with points.
#include <algorithm>

#include "tools/devserver/endpoints.h"

namespace devserver {
namespace {

using fnd::Value;

// The address of a file of the packs folder, or "" for no file.
std::string packAddress(const View& view, const std::string& file) {
  return file.empty() ? "" : view.origin + "/packs/" + file;
}

bool hasObtained(const Pack& pack, const User* user) {
  return user && std::any_of(pack.buyers.begin(), pack.buyers.end(), [&](const Mark& m) { return m.user == user->id; });
}

// A pack as the library lists it. Only a pack the viewer has obtained carries its archive's
// address: the others are obtained through "mark_event" first.
Value packRow(const View& view, const Pack& pack) {
  const bool bought = hasObtained(pack, view.viewer);
  Value previews = Value::array();
  for (const auto& file : pack.previews) previews.push_back(packAddress(view, file));
  Value id = pack.id;
  if (!pack.id.empty() && std::all_of(pack.id.begin(), pack.id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    id = std::stoll(pack.id);
  Value row = {{"id", id},
               {"icon", packAddress(view, pack.icon)},
               {"buy", bought},
               {"author", pack.author},
               {"price", pack.price},
               {"title", pack.title},
               {"create_time", view.zone.format(pack.added)},
               {"desc", pack.text},
               {"pics", previews}};
  if (bought) row["download"] = packAddress(view, pack.archive);
  return row;
}

}  // namespace

namespace watermarks {

Answer library(Store& store, const Call& call) {
  const auto page = call.has("page") ? call.number("page") : 1L;
  if (!page || *page < 1) return refusal("页码无效");
  const std::string type = call.has("type") ? call.text("type") : "0";
  if (type != "0" && type != "1") return refusal("类型无效");
  const View view = call.view(store);

  std::vector<const Pack*> packs;
  std::int64_t obtained = 0;
  for (const Pack& p : store.packs()) {
    const bool bought = hasObtained(p, call.signer);
    obtained += bought;
    if (type == "0" || bought) packs.push_back(&p);
  }
  std::stable_sort(packs.begin(), packs.end(), [](const Pack* a, const Pack* b) { return a->added > b->added; });
  const PageRange range = plainPage(call, packs.size());
  Value data = Value::array();
  for (size_t i = range.begin; i < range.end; ++i) data.push_back(packRow(view, *packs[i]));
  Answer out = answer(std::move(data));
  out.envelope["count"] = obtained;
  return out;
}

Answer obtain(Store& store, const Call& call) {
  if (call.text("type") != "0") return refusal("不支持的操作");
  Pack* pack = store.pack(call.text("mark"));
  if (!pack) return refusal("水印不存在");
  const View view = call.view(store);
  if (!hasObtained(*pack, call.signer)) {
    if (!pack->onSale) return refusal("该水印已下架");
    User* me = store.user(call.signer->id);
    if (me->points < pack->price) {
      Answer poor = answer(nullptr, "积分不足");
      poor.envelope["code"] = kTooFewPoints;
      return poor;
    }
    me->points -= pack->price;
    pack->buyers.push_back({me->id, call.now});
    store.touch();
  }
  // Obtained now or before: the archive's address, without a second charge.
  Answer granted = answer(packAddress(view, pack->archive), "兑换成功");
  granted.envelope["code"] = kObtained;
  return granted;
}

}  // namespace watermarks
}  // namespace devserver
