#include "search/SearchViewModel.h"

#include "Managers/AccountManager.h"
#include "Managers/GPSManager.h"
#include "Managers/GlobalManager.h"
#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "search/SearchResultViewCell.h"

namespace kv {

namespace {

constexpr char kSearchEndpoint[] = "search";
constexpr char kRecommendEndpoint[] = "recommend";

// The "type" of the keyword kinds.
const char* searchTypeText(long type) {
  static constexpr const char* kTypes[] = {"pic", "user", "theme"};
  return kTypes[type];
}

bool isKeywordKind(long type) { return type == kSearchPictures || type == kSearchUsers || type == kSearchTopics; }

// The class of the rows a kind lists.
const ModelClass& answerClass(long type) {
  if (type == kSearchPictures) return SearchResultPictureModel::classInfo();
  if (type == kSearchTopics) return SearchResultTopicModel::classInfo();
  return SearchResultUserModel::classInfo();
}

// The rows of an answer of `type`'s class; none when the answer is of another class.
std::optional<RowList> rowsOf(long type, const ModelPtr& answer) {
  auto rows = [](const auto& list) { return RowList(list.begin(), list.end()); };
  if (type == kSearchPictures) {
    if (auto a = std::dynamic_pointer_cast<SearchResultPictureModel>(answer)) return rows(a->pictures);
  } else if (type == kSearchTopics) {
    if (auto a = std::dynamic_pointer_cast<SearchResultTopicModel>(answer)) return rows(a->topics);
  } else if (auto a = std::dynamic_pointer_cast<SearchResultUserModel>(answer)) {
    return rows(a->users);
  }
  return std::nullopt;
}

bool isValidCoordinate(const svc::LocationCoordinate2D& c) {
  return c.latitude >= -90 && c.latitude <= 90 && c.longitude >= -180 && c.longitude <= 180;
}

}  // namespace

void SearchViewModel::setSearchType(long type) {
  if (type == searchType_) return;
  searchType_ = type;
  ++generation_;  // an answer for the old kind no longer fits
}

void SearchViewModel::setKeywords(Text keywords) {
  keywords_ = std::move(keywords);
  setIsLoadMore(false);
  requestData();
}

fnd::ObserverToken SearchViewModel::observeIsWillBeginDragging(FlagObserver fn, fnd::ObserveOption option) {
  return isWillBeginDragging_.observe(std::move(fn), option);
}

void SearchViewModel::requestData() {
  if (!isLoadMore()) {
    if (auto action = loadMoreEnabledAction()) action(false);
  }
  fnd::Value parameters = pagingParameters(false);
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());

  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>();
    request_->setTimeoutInterval(kRequestTimeout);
    request_->setTimeinFromCache(kCacheWindow);
  }

  const long type = searchType_;
  std::string endpoint = kRecommendEndpoint;
  if (isKeywordKind(type)) {
    endpoint = kSearchEndpoint;
    if (type == kSearchTopics) parameters["query_type"] = "1";
    parameters["type"] = searchTypeText(type);
    if (keywords_ && !keywords_->empty()) parameters["keyword"] = *keywords_;
  } else if (type == kNewestUsers) {
    parameters["new"] = "1";
  } else if (type == kNearbyUsers) {
    // Before the first fix the coordinate is (0, 0), which is no place of the device: the
    // server is asked without one.
    auto gps = GPSManager::sharedManager();
    if (gps->hasLocationFix() && isValidCoordinate(gps->coordinate2D())) {
      parameters["longitude"] = gps->coordinate2D().longitude;
      parameters["latitude"] = gps->coordinate2D().latitude;
    }
  }
  // The one request object serves whatever kind the model has now.
  request_->setupResponseSerializer({{endpoint, &answerClass(type)}});

  // Only this request's answer may apply. A cancelled GET is still answered from the answer
  // cache, so the generation, not the cancel, is what keeps an earlier answer out.
  if (task_) task_->cancel();
  const unsigned long generation = ++generation_;
  std::weak_ptr<SearchViewModel> weak = weak_from_this();
  auto current = [weak, generation]() -> std::shared_ptr<SearchViewModel> {
    auto self = weak.lock();
    return self && self->generation_ == generation ? self : nullptr;
  };
  task_ = request_->getRequest(
      endpoint, parameters,
      [current, type, endpoint](const AnswerObject& answer) {
        if (auto self = current()) self->applyAnswer(type, answer.model(), endpoint);
      },
      [current](const fnd::Error& error) {
        if (auto self = current()) {
          self->task_.reset();
          self->applyFailure(error);
        }
      });
}

void SearchViewModel::applyAnswer(long type, const ModelPtr& answer, const std::string& endpoint) {
  task_.reset();
  auto rows = rowsOf(type, answer);
  if (!rows) {
    applyFailure(KVHTTPRequest::modelMismatchError(endpoint, AnswerObject(answer), answerClass(type).name()));
    return;
  }
  if (rows->empty() && !isLoadMore()) {
    // An empty first page: the list shows that nothing was found, not the last search's rows.
    dataSource().clear();
    report(kListReload);
    if (auto action = loadMoreEnabledAction()) action(false);
    return;
  }
  const bool fullPage = rows->size() >= kFullPage;
  applyPage(std::move(*rows), fullPage, false, false);
}

int SearchViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> SearchViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SearchResultViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource().size())) return cell;
  const ModelPtr& row = dataSource()[indexPath.row];
  // Each record fills the row of its own class: rows left from another kind never show as
  // this one's.
  if (auto topic = std::dynamic_pointer_cast<TopicModel>(row)) {
    cell->setSearchType(kSearchTopics);
    cell->setTopicModel(topic);
  } else if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) {
    cell->setSearchType(kSearchPictures);
    cell->setPictureModel(picture);
  } else if (auto user = std::dynamic_pointer_cast<UserModel>(row)) {
    cell->setSearchType(isKeywordKind(searchType_) ? kSearchUsers : searchType_);
    cell->setShowDistance(searchType_ == kNearbyUsers);
    cell->setUserModel(user);
  }
  return cell;
}

void SearchViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource().size())) return;
  const ModelPtr row = dataSource()[indexPath.row];
  auto global = GlobalManager::sharedManager();
  if (auto topic = std::dynamic_pointer_cast<TopicModel>(row)) {
    global->pushTopicDetailViewWithTopicModel(topic);
  } else if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) {
    global->pushPictureDetailViewWithPictureModel(picture);
  } else if (auto user = std::dynamic_pointer_cast<UserModel>(row)) {
    global->pushProfileViewWithUserModel(user);
  }
}

void SearchViewModel::scrollViewWillBeginDragging(ui::ScrollView&) { isWillBeginDragging_.set(true); }

}  // namespace kv
