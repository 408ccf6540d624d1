#pragma once
// The ready-made result list of a keyword search: a table over its own SearchViewModel with
// SearchResultViewCell rows 55 points high, the loading background, the empty text "暂无搜索结果"
// and load-more paging. It loads nothing until the host sets keywords or changes the kind;
// rows, keywords and kind survive while the host hides it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "base/BaseListView.h"
#include "search/SearchViewModel.h"

namespace kv {

class DiscoverSearchResultView : public BaseListView {
 public:
  static constexpr double kRowHeight = 55;
  static constexpr char kEmptyText[] = "暂无搜索结果";

  static std::vector<ListCellClass> registerClasses();

  // The list on `frame` over a new view model of `searchType`, with `contentInset` as the
  // table's content and scroll-indicator insets.
  DiscoverSearchResultView(const gfx::Rect& frame, long searchType, const gfx::EdgeInsets& contentInset);
  std::string className() const override { return "DiscoverSearchResultView"; }

  // The view model, as the host observes or reloads it.
  std::shared_ptr<SearchViewModel> searchViewModel() const;

  // The kind last set here (the initial kind is the view model's only).
  long searchType() const { return searchType_; }
  // Another kind empties the rows, shows the loading animation and searches the current
  // keywords in it, page 1; the kind the view model already has sends nothing.
  void setSearchType(long type);

  const Text& keywords() const { return keywords_; }
  // Searches `keywords` in the current kind, page 1; the loading animation shows while no rows
  // are held (rows of an earlier search stay until the answer replaces them).
  void setKeywords(Text keywords);

 private:
  long searchType_ = kSearchPictures;
  Text keywords_;
};

}  // namespace kv
