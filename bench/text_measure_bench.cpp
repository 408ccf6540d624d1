// A feed's worth of text measurement: 200 picture cards, each measured as the card height
// needs it (the description's line count at the text width, its bounding height; the comment
// preview's line count and height), mixed Chinese and Latin. Compares the measurement cache
// warm (a layout pass over a list already measured once), off, and cold (first pass).
#include <benchmark/benchmark.h>

#include <limits>
#include <string>
#include <vector>

#include "base/AttributedTextMetrics.h"
#include "platform/graphics/text_layout.h"

namespace {

const double kTextWidth = 335;  // a 375-point screen less 40
const double kUnlimited = std::numeric_limits<float>::max();

struct Row {
  gfx::AttributedString description, comments;
};

std::vector<Row> makeFeed(int rows) {
  const char* phrases[] = {"今天在街角的小店里发现了一只手工烧制的陶瓷杯",
                           "Kavelin",
                           "釉色温润",
                           "hand-made mug from the corner shop",
                           "握在手里刚刚好",
                           "于是带回了家",
                           "morning light",
                           "善物良品",
                           "the quick brown fox",
                           "好东西值得分享"};
  const char* names[] = {"小明", "Lucy", "阿杰", "kavelin_fan", "小红"};
  gfx::Font body = gfx::Font::systemFont(14.5), small = gfx::Font::systemFont(13);
  gfx::Color text = gfx::Color::rgb(91, 77, 74), name = gfx::Color::rgb(187, 94, 78);
  std::vector<Row> feed;
  for (int i = 0; i < rows; ++i) {
    std::string desc;
    for (int k = 0; k <= i % 6; ++k) desc += std::string(phrases[(i + k) % 10]) + (k % 2 ? " " : "，");
    desc += std::to_string(i);
    Row row{gfx::AttributedString(desc, {body, text, {}, {}}), {}};
    std::string preview;
    std::vector<gfx::TextRange> marks;
    for (int c = 0; c < i % 4; ++c) {
      if (c) preview += "\n";
      std::string mark = std::string(names[(i + c) % 5]) + "：";
      marks.push_back({preview.size(), mark.size()});
      preview += mark + phrases[(i * 3 + c) % 10];
    }
    row.comments = gfx::AttributedString(preview, {small, text, {}, {}});
    for (auto m : marks) row.comments.addAttributes({{}, name, {}, {}}, m);
    feed.push_back(std::move(row));
  }
  return feed;
}

// What the card height asks of every row: count, then measure with spacing for several lines.
double measureFeed(const std::vector<Row>& feed) {
  double total = 0;
  for (const auto& row : feed) {
    for (const auto* source : {&row.description, &row.comments}) {
      if (source->empty()) continue;
      gfx::AttributedString t = *source;
      double spacing = kv::lineCountWithLimitedToWidth(t, kTextWidth) >= 2 ? 3 : 0;
      t.addAttributes(
          {{}, {}, gfx::ParagraphStyle{gfx::TextAlignment::Left, spacing, gfx::LineBreakMode::WordWrap}, {}});
      total += kv::heightWithConstraints(t, {kTextWidth, kUnlimited});
    }
  }
  return total;
}

void FeedWarmCache(benchmark::State& state) {
  auto feed = makeFeed(200);
  gfx::TextMeasureCache::setCapacity(gfx::TextMeasureCache::kDefaultCapacity);
  gfx::TextMeasureCache::clear();
  measureFeed(feed);
  for (auto _ : state) benchmark::DoNotOptimize(measureFeed(feed));
  state.counters["rows/s"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void FeedNoCache(benchmark::State& state) {
  auto feed = makeFeed(200);
  gfx::TextMeasureCache::setCapacity(0);
  for (auto _ : state) benchmark::DoNotOptimize(measureFeed(feed));
  state.counters["rows/s"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
  gfx::TextMeasureCache::setCapacity(gfx::TextMeasureCache::kDefaultCapacity);
}

void FeedColdCache(benchmark::State& state) {
  auto feed = makeFeed(200);
  gfx::TextMeasureCache::setCapacity(gfx::TextMeasureCache::kDefaultCapacity);
  for (auto _ : state) {
    gfx::TextMeasureCache::clear();
    benchmark::DoNotOptimize(measureFeed(feed));
  }
  state.counters["rows/s"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(FeedWarmCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(FeedNoCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(FeedColdCache)->Unit(benchmark::kMicrosecond);

}  // namespace
