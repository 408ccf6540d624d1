#pragma once
// The row heights a list asks for on a layout pass over one page, measured three ways: with the
// text measurement cache warm (a page measured before), cold (its first pass) and off. A
// benchmark program registers them for its own page and height function.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/graphics/text_layout.h"

namespace kvbench {

// Registers PageWarmCache, PageColdCache and PageNoCache over `pageHeight` (the sum of the
// heights of the page's `rows` rows), each counting `rows` per pass as "<unit>/s".
inline bool registerPageHeightBenchmarks(std::function<double()> pageHeight, double rows, const std::string& unit) {
  const std::string counter = unit + "/s";
  auto rate = [rows](benchmark::State& state) {
    return benchmark::Counter(rows * double(state.iterations()), benchmark::Counter::kIsRate);
  };
  benchmark::RegisterBenchmark("PageWarmCache", [=](benchmark::State& state) {
    gfx::TextMeasureCache::setCapacity(gfx::TextMeasureCache::kDefaultCapacity);
    gfx::TextMeasureCache::clear();
    pageHeight();
    for (auto _ : state) benchmark::DoNotOptimize(pageHeight());
    state.counters[counter] = rate(state);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PageColdCache", [=](benchmark::State& state) {
    gfx::TextMeasureCache::setCapacity(gfx::TextMeasureCache::kDefaultCapacity);
    for (auto _ : state) {
      gfx::TextMeasureCache::clear();
      benchmark::DoNotOptimize(pageHeight());
    }
    state.counters[counter] = rate(state);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PageNoCache", [=](benchmark::State& state) {
    gfx::TextMeasureCache::setCapacity(0);
    for (auto _ : state) benchmark::DoNotOptimize(pageHeight());
    state.counters[counter] = rate(state);
    gfx::TextMeasureCache::setCapacity(gfx::TextMeasureCache::kDefaultCapacity);
  })->Unit(benchmark::kMicrosecond);
  return true;
}

}  // namespace kvbench
