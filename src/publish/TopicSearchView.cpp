/*
 * Runs a full-screen topic search panel. A table filled by TopicSearchViewModel sits under a
 * search bar. Keywords go to the model, which loads the rows. If the user defaults hold an earlier
 * topic with an id, that topic is selected after each load. create() is the only way in, because
 * build needs shared_from_this. Showing and hiding slide the panel in and out rather than only
 * toggling its visibility.
 */
#include "publish/TopicSearchView.h"

#include "Managers/AppConstants.h"
#include "base/EmptyState.h"
#include "base/SearchPanel.h"
#include "base/TextHelpers.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/screen.h"
#include "publish/TopicSearchViewCell.h"

namespace kv {

namespace {

// The integer an id reads as, from a text or a number; none for anything else.
std::optional<std::int64_t> idValue(const fnd::Value& id) {
  // Text is parsed with integerValue; a non-integer number is truncated toward zero, so 12.9 reads
  // as 12.
  if (id.is_string()) return integerValue(id.get<std::string>());
  if (id.is_number_integer()) return id.get<std::int64_t>();
  if (id.is_number()) return static_cast<std::int64_t>(id.get<double>());
  return std::nullopt;
}

}  // namespace

std::vector<ListCellClass> TopicSearchView::registerClasses() {
  return {ListCellClass::of<TopicSearchViewCell>(TopicSearchViewModel::kCellIdentifier)};
}

std::shared_ptr<TopicSearchView> TopicSearchView::create() {
  // Built only after the shared_ptr owns the panel, since build calls shared_from_this.
  std::shared_ptr<TopicSearchView> panel(new TopicSearchView());
  panel->build();
  return panel;
}

std::shared_ptr<TopicSearchViewModel> TopicSearchView::topicViewModel() const {
  return std::static_pointer_cast<TopicSearchViewModel>(viewModel());
}

void TopicSearchView::build() {
  using Look = SearchPanelLook;
  auto model = std::make_shared<TopicSearchViewModel>();
  const gfx::Rect screen = ui::Screen::main().bounds();
  const double width = screen.width();
  initTableViewWithFrame<TopicSearchView>(screen, model);
  setBackgroundColor(Look::kBackgroundColor);

  auto table = tableView();
  // The table starts at kTopBarBottom: a screen H high gives a table H minus kTopBarBottom high.
  table->setFrame({0, Look::kTopBarBottom, width, screen.height() - Look::kTopBarBottom});
  table->setDataSource(model);
  table->setDelegate(model);
  table->setRowHeight(kRowHeight);
  table->setSeparatorColor(gfx::Color::whiteColor());
  showRequsetLoadingAnimating();
  if (auto loading = loadingBackgroundView(*table)) {
    gfx::Rect frame = loading->frame();
    // The loading view is moved up by the same amount the table was moved down.
    frame.origin.y -= Look::kTopBarBottom;
    loading->setFrame(frame);
  }
  addRefreshWithType(1, false);

  searchBar_ = makeSearchPanelBar(width, kFieldColor);
  searchBar_->setBackgroundColor(Look::kBackgroundColor);
  auto self = std::static_pointer_cast<TopicSearchView>(shared_from_this());
  searchBar_->setDelegate(self);
  // The bar sits above the table, so it stays visible over the rows.
  insertSubviewAbove(searchBar_, table.get());

  std::weak_ptr<TopicSearchView> weak = self;
  // Kept in draggingObservation_; a drag that starts while the field has the keyboard closes the
  // keyboard.
  draggingObservation_ = model->observeIsWillBeginDragging([weak](bool dragging, bool) {
    auto panel = weak.lock();
    if (panel && dragging && panel->searchBar_->textField()->isFirstResponder())
      panel->searchBar_->resignFirstResponderWithShowCancelButton(true);
  });

  // Only a topic chosen before the panel was made is looked for.
  const auto chosen = fnd::UserDefaults::standard()->dictionaryForKey(UDKeyNameTopicData);
  // Without a stored topic or a usable id, no load action is set and nothing is selected.
  if (!chosen) return;
  const auto id = chosen->contains("id") ? idValue((*chosen)["id"]) : std::nullopt;
  if (!id) return;
  // Runs after every load, whatever the error, and selects the topic again in the new rows.
  setLoadDataSourceAction([weak, topicId = *id](long, const std::optional<fnd::Error>&) {
    if (auto panel = weak.lock()) panel->selectChosenTopic(topicId);
  });
}

void TopicSearchView::selectChosenTopic(std::int64_t topicId) {
  const auto& rows = viewModel()->dataSource();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto topic = std::dynamic_pointer_cast<TopicModel>(rows[i]);
    // Rows that are not TopicModel or have no tid are skipped; only the first match is selected,
    // and no match leaves the selection as it was.
    if (!topic || !topic->tid || integerValue(*topic->tid) != topicId) continue;
    tableView()->selectRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(i), 0), false,
                                      ui::TableViewScrollPosition::None);
    return;
  }
}

void TopicSearchView::requestWithKeywords(const std::string& keywords) {
  auto model = topicViewModel();
  // The same keywords with rows already loaded do nothing; new keywords over an empty list show
  // the loading animation; the same keywords with no rows ask again without it.
  const bool same = keywords_ == keywords;
  if (same && !model->dataSource().empty()) return;
  if (!same && model->dataSource().empty()) startLoadingAnimating(*tableView());
  keywords_ = keywords;
  // The field is set so a request made from code shows its keywords.
  searchBar_->textField()->setText(keywords);
  model->setKeywords(keywords);
}

void TopicSearchView::setHidden(bool hidden) {
  if (!hidden) {
    slideSearchPanelIn(shared_from_this());
    return;
  }
  // The keyboard closes before the panel slides out.
  searchBar_->resignFirstResponderWithShowCancelButton(true);
  slideSearchPanelOut(shared_from_this());
}

void TopicSearchView::searchBarCancelButtonClicked(KVSearchBar& bar) {
  // The first cancel closes the keyboard and a second one hides the panel.
  if (bar.textField()->isFirstResponder()) bar.resignFirstResponderWithShowCancelButton(true);
  else setHidden(true);
}

void TopicSearchView::searchBarSearchButtonClicked(KVSearchBar& bar) {
  const std::string text = bar.text();
  // An empty search acts as cancel instead of sending a request.
  if (text.empty()) {
    searchBarCancelButtonClicked(bar);
    return;
  }
  bar.resignFirstResponderWithShowCancelButton(true);
  requestWithKeywords(text);
}

}  // namespace kv
