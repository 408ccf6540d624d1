// The row heights of a feature article of 20 pictures (editor titles or none, editor
// descriptions from none to several lines, Chinese and Latin), as the article's table asks for
// them on a layout pass: with the text measurement cache warm (the article measured before),
// cold (its first pass) and off. Goal: warm, within a tenth of a 60 fps frame (1.7 ms).
#include <string>
#include <vector>

#include "bench/page_heights.h"
#include "feeds/feature/FeatureTableViewCell.h"

namespace {

using fnd::Value;

std::vector<std::shared_ptr<kv::PictureModel>> makeArticle() {
  const char* titles[] = {"挂了十年的钥匙扣", "", "窗台上的一排玻璃瓶", "A week with a film camera"};
  const char* descriptions[] = {
      "",
      "老王说，这些瓶子都是老客人留下的，他一只也没舍得卖。",
      "黄铜的钥匙扣，是开店那年朋友送的。\n磨亮的地方，是手指常碰的地方。\n老王说，东西用久了就有了脾气。\n店里还有几只，一直没舍得卖。",
      "Ryan took a film camera everywhere for a week: the market, the ferry, a friend's wedding and back.",
      "简单的东西，用久了就有感情。",
  };
  std::vector<std::shared_ptr<kv::PictureModel>> article;
  for (int i = 0; i < 20; ++i) {
    Value json = {{"picid", std::to_string(10401 + i)}, {"src", "http://127.0.0.1/images/photo-01.jpg"}};
    if (*titles[i % 4]) json["editor_title"] = titles[i % 4];
    if (*descriptions[i % 5]) json["editor_desc"] = descriptions[i % 5];
    article.push_back(kv::PictureModel::fromJSON(json).value());
  }
  return article;
}

double articleHeight(const std::vector<std::shared_ptr<kv::PictureModel>>& article) {
  double total = 0;
  for (const auto& picture : article) total += kv::FeatureTableViewCell::heightForCellWithPicture(*picture);
  return total;
}

const bool registered = kvbench::registerPageHeightBenchmarks(
    [] {
      static const auto article = makeArticle();
      return articleHeight(article);
    },
    20, "rows");

}  // namespace
