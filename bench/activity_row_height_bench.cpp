// The row heights of one page of the friends' activity (20 events of every kind, mixed Chinese
// and Latin names, one- and two-line texts, chips in one and two rows, topic strips), as the
// list asks for them on a layout pass: with the text measurement cache warm (a page measured
// before), cold (its first pass) and off.
#include <string>
#include <vector>

#include "bench/page_heights.h"
#include "feeds/cells/HomeActivityViewCell.h"

namespace {

using fnd::Value;

std::vector<std::shared_ptr<kv::ActivityModel>> makePage() {
  const char* names[] = {"Coco", "周末去哪儿", "Leo Chen", "", "一个名字特别特别长的用户用来看看换行和截断",
                         "阿澈", "Momo"};
  const char* topics[] = {"我的杯子", "一人食", "一个名字很长很长的话题用来测试标题在各种地方的换行和截断", "早餐桌"};
  const std::vector<std::vector<std::string>> tagLists = {
      {"怀旧", "好用"},
      {"性价比高", "种草了", "颜值高", "有点贵", "怀旧"},
      {"手冲咖啡爱好者", "周末逛市集", "养植物", "上班族", "摄影", "咖啡", "喝茶"}};
  const int kinds[] = {11, 12, 13, 14, 15, 16, 17};
  std::vector<std::shared_ptr<kv::ActivityModel>> page;
  for (int i = 0; i < 20; ++i) {
    Value json = {{"event_type", kinds[i % 7]},
                  {"create_time", "2026-12-11 23:00:00"},
                  {"user", {{"didudozed", std::to_string(20000 + i)}, {"username", names[i % 7]}}},
                  {"theme", {{"id", "301"}, {"theme_name", topics[i % 4]}}}};
    Value pictures = Value::array();
    for (int p = 0; p < i % 6; ++p)
      pictures.push_back({{"picid", std::to_string(10401 + p)}, {"src", "http://127.0.0.1/p.jpg"}});
    json["pictures"] = pictures;
    Value tags = Value::array();
    for (const auto& name : tagLists[i % 3]) tags.push_back({{"id", "401"}, {"tag_name", name}, {"tag_type", 1}});
    json["tags"] = tags;
    if (i % 2) json["goods"] = {{"id", "g107"}, {"title", "长柄雨伞"}};
    page.push_back(kv::ActivityModel::fromJSON(json).value());
  }
  return page;
}

double pageHeight(const std::vector<std::shared_ptr<kv::ActivityModel>>& page) {
  double total = 0;
  for (const auto& activity : page) total += kv::HomeActivityViewCell::heighForCelltWithActivityModel(*activity);
  return total;
}

const bool registered = kvbench::registerPageHeightBenchmarks(
    [] {
      static const auto page = makePage();
      return pageHeight(page);
    },
    20, "rows");

}  // namespace
