// The picture-card heights of one page of a feed (20 pictures: descriptions from one word to
// many lines, titles only and blank ones falling back to the owner's name, with and without
// topic, previews of up to three comments with replies and names inside contents), as a list
// asks for them on a layout pass: with the text measurement cache warm (a page measured before),
// cold (its first pass) and off.
#include <string>
#include <vector>

#include "bench/page_heights.h"
#include "bench/picture_page.h"
#include "feeds/cells/TimelineViewCell.h"

namespace {

double pageHeight(const std::vector<std::shared_ptr<kv::PictureModel>>& page) {
  double total = 0;
  for (const auto& picture : page) total += kv::TimelineViewCell::heighForCelltWithPictureModel(*picture);
  return total;
}

const bool registered = kvbench::registerPageHeightBenchmarks(
    [] {
      static const auto page = kvbench::picturePage();
      return pageHeight(page);
    },
    20, "cards");

}  // namespace
