#pragma once
// The topic picker of the publish form: a full-screen dark panel with a search bar over the
// topics found for its keyword, twenty a page. It slides up from below the screen when shown and
// down again when hidden, staying in the window with its rows in between. The host installs
// didSelectCellAction to hear which topic was tapped. When the panel is made while a topic is
// chosen for the photo (UDKeyNameTopicData), that topic's row is selected after each result.
// Made with create(); main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "base/KVSearchBar.h"
#include "base/Style.h"
#include "platform/foundation/observer_token.h"
#include "publish/TopicSearchViewModel.h"

namespace kv {

class TopicSearchView : public BaseListView, public KVSearchBarDelegate {
 public:
  static constexpr double kRowHeight = 55;
  static constexpr gfx::Color kFieldColor = style::kDarkControl;

  static std::vector<ListCellClass> registerClasses();

  // The panel the size of the main screen, in no window; sends nothing.
  static std::shared_ptr<TopicSearchView> create();
  std::string className() const override { return "TopicSearchView"; }

  // The keyword of the rows shown; none before the first search.
  const Text& keywords() const { return keywords_; }
  const std::shared_ptr<KVSearchBar>& searchBar() const { return searchBar_; }
  std::shared_ptr<TopicSearchViewModel> topicViewModel() const;

  // Shows the topics of `keywords`: nothing when they are the keyword shown and rows are there;
  // else the field shows it and page 1 is searched (with the loading animation when the list is
  // empty and the keyword is new).
  void requestWithKeywords(const std::string& keywords);

  // false slides the panel up over the application's window (joining it the first time); true
  // drops the keyboard (the cancel button stays) and slides it below the screen. The view's
  // own hidden flag never changes.
  void setHidden(bool hidden) override;

  // The cancel button: drops the keyboard while the field has it, else slides the panel away.
  void searchBarCancelButtonClicked(KVSearchBar& bar) override;
  // The search key: a non-empty text (as typed) is searched; an empty one acts as cancel.
  void searchBarSearchButtonClicked(KVSearchBar& bar) override;

 private:
  TopicSearchView() = default;
  void build();
  // After each result: selects the first row of the topic chosen for the photo.
  void selectChosenTopic(std::int64_t topicId);

  Text keywords_;
  std::shared_ptr<KVSearchBar> searchBar_;
  fnd::ObserverToken draggingObservation_;
};

}  // namespace kv
