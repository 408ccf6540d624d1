// The row heights of one page of the message list (20 messages of every kind: likes, comments
// quoted on a second line, some with chips, follows measured narrower, topic reviews, guesses
// with the answer room, mixed Chinese and Latin names), as the list asks for them on a layout
// pass: with the text measurement cache warm (a page measured before), cold (its first pass)
// and off.
#include <string>
#include <vector>

#include "bench/page_heights.h"
#include "messages/MessageTableViewCell.h"

namespace {

using fnd::Value;

std::vector<std::shared_ptr<kv::MessageModel>> makePage() {
  const char* names[] = {"Coco", "周末去哪儿", "Leo Chen", "", "一个名字特别特别长的用户用来看看换行和截断",
                         "阿澈", "Momo"};
  const char* contents[] = {"", "好看", "  这个我也有，用了好多年了，颜色还是很正  ", "Love this!",
                            "同款！想问一下在哪里买的，链接可以发一下吗"};
  const int kinds[] = {0, 2, 3, 17, 7, 2, 1, 9, 17, 18};
  std::vector<std::shared_ptr<kv::MessageModel>> page;
  for (int i = 0; i < 20; ++i) {
    Value json = {{"event_type", kinds[i % 10]},
                  {"create_time", "2026-12-11 23:00:00"},
                  {"user", {{"didudozed", std::to_string(20000 + i)}, {"username", names[i % 7]}}},
                  {"pic", {{"picid", "10401"}, {"src", "http://127.0.0.1/p.jpg"}}},
                  {"content", contents[i % 5]},
                  {"title", "我的杯子"},
                  {"pin", {{"id", "909"}, {"type", 1 + i % 5}}}};
    Value tags = Value::array();
    for (int t = 0; t < i % 4; ++t) tags.push_back({{"id", "401"}, {"tag_name", "性价比高"}, {"tag_type", 0}});
    json["tags"] = tags;
    page.push_back(kv::MessageModel::fromJSON(json).value());
  }
  return page;
}

double pageHeight(const std::vector<std::shared_ptr<kv::MessageModel>>& page) {
  double total = 0;
  for (const auto& message : page) total += kv::MessageTableViewCell::heighForCelltWithMessageModel(*message);
  return total;
}

const bool registered = kvbench::registerPageHeightBenchmarks(
    [] {
      static const auto page = makePage();
      return pageHeight(page);
    },
    20, "rows");

}  // namespace
