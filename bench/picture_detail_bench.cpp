// The picture detail's measurements, as its list asks for them: the heights of 20 comment rows
// with long texts (mentions, mixed Chinese and Latin, line breaks) with the text measurement
// cache warm, cold and off; the header's height for a full picture; and the leading-mention match
// alone over the same texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/page_heights.h"
#include "bench/picture_page.h"
#include "picture/PictureDetailCommentViewCell.h"
#include "picture/PictureDetailHeaderViewCell.h"

namespace {

std::vector<std::shared_ptr<kv::CommentModel>> commentPage() {
  const char* texts[] = {
      "@林小满 这只杯子在哪里买的？I have been looking for an enamel mug like this for ages.",
      "楼下杂货铺还有同款吗？能不能再拍一张侧面的照片给我看看，谢谢！Thanks a lot, really.",
      "  \n@Coco_2 有的，昨天刚去看过，还剩两只，颜色一白一绿，价格都一样，老板说是八十年代的库存。\n",
      "Weekend market finds 真的太好逛了！I bought an enamel mug, a brass key ring and a jar of pickles, "
      "回家一看才发现杯子底下还印着1983年的厂名，简直是意外之喜。",
      "好看 @Leo 你觉得呢？我觉得比上次那个玻璃瓶还要好看一点点，尤其是在早上的阳光下面拍出来。",
  };
  std::vector<std::shared_ptr<kv::CommentModel>> page;
  for (int i = 0; i < 20; ++i) {
    auto comment = std::make_shared<kv::CommentModel>();
    comment->content = std::string(texts[i % 5]) + (i % 3 == 0 ? "\n再补一句：真的很喜欢。" : "");
    page.push_back(comment);
  }
  return page;
}

const std::vector<std::shared_ptr<kv::CommentModel>>& comments() {
  static const auto page = commentPage();
  return page;
}

const bool registered = kvbench::registerPageHeightBenchmarks(
    [] {
      double total = 0;
      for (const auto& comment : comments())
        total += kv::PictureDetailCommentViewCell::heighForCelltWithCommentModel(*comment);
      return total;
    },
    20, "comments");

void HeaderHeight(benchmark::State& state) {
  static const auto pictures = kvbench::picturePage();
  auto picture = pictures.at(4);
  picture->likeCount = 1200;
  for (auto _ : state)
    benchmark::DoNotOptimize(kv::PictureDetailHeaderViewCell::heighForCelltWithPictureModel(*picture));
}
BENCHMARK(HeaderHeight)->Unit(benchmark::kMicrosecond);

void MentionMatch(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const auto& comment : comments()) texts.push_back(kv::CommentContentAttributedText(*comment).text());
  const auto& regex = kv::CommentMentionRegex();
  for (auto _ : state)
    for (const auto& text : texts) benchmark::DoNotOptimize(regex.firstMatch(text));
  state.counters["texts/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MentionMatch)->Unit(benchmark::kMicrosecond);

}  // namespace
