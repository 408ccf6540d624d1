#pragma once
// One page of a feed as the benchmarks lay it out: 20 pictures with descriptions from one word
// to many lines, titles only and blank ones falling back to the owner's name, with and without
// topic, previews of up to three comments with replies and names inside contents.
#include <memory>
#include <string>
#include <vector>

#include "models/CoreModels.h"

namespace kvbench {

inline std::vector<std::shared_ptr<kv::PictureModel>> picturePage() {
  using fnd::Value;
  const char* descriptions[] = {
      "Leica",
      "通勤必备。",
      "攒了一排玻璃瓶，阳光照进来很好看。",
      "每天早上七点，准时。\n周末也一样。\n周日除外。",
      "这是一段很长的描述，用来看看卡片上的文字怎么换行、怎么截断。这是一段很长的描述，用来看看卡片上的文字怎么换行、怎么截断。",
      "",
      "   ",
      "Weekend market finds: an enamel mug, a brass key ring and a jar of pickles.",
  };
  const char* names[] = {"林小满", "Coco", "Leo Chen", " 阿澈 ", "一个名字特别特别长的用户用来看看换行和截断"};
  const char* topics[] = {"文具控", "", "一个名字很长很长的话题用来测试标题在各种地方的换行和截断"};
  std::vector<std::shared_ptr<kv::PictureModel>> page;
  for (int i = 0; i < 20; ++i) {
    Value json = {{"picid", std::to_string(10401 + i)},
                  {"title", "搪瓷杯"},
                  {"owner", {{"didudozed", std::to_string(20000 + i)}, {"username", names[i % 5]}}},
                  {"comment", 2 + i % 4}};
    if (i % 9 != 3) json["desc"] = descriptions[i % 8];
    if (i % 3 != 1) json["theme"] = {{"id", "301"}, {"theme_name", topics[i % 3]}};
    Value comments = Value::array();
    for (int c = 0; c < i % 4; ++c) {
      Value comment = {{"content", c == 1 ? "@Coco 同感，coco：说得对" : "在哪里买的？想要一个一样的"},
                       {"user", {{"didudozed", "2001" + std::to_string(c)}, {"username", names[(i + c) % 5]}}}};
      if (c == 1) comment["to_user"] = {{"didudozed", "20016"}, {"username", "Coco"}};
      comments.push_back(comment);
    }
    json["comment_list"] = comments;
    page.push_back(kv::PictureModel::fromJSON(json).value());
  }
  return page;
}

}  // namespace kvbench
