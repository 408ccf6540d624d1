/*
 * Loads the message list page by page, serves it to the table and acts on taps. requestData
 * snapshots the paging state, generation and session into an Asked, and every success goes through
 * applyAnswer, which drops it if the list was emptied or the session changed since. A row tap
 * stores selectedMessage_ and routes by event_type; a comment's row opens the action sheet, whose
 * reply button opens the quick-reply card. That card sets selectedMessage_ back to its own message
 * before sendCommentWithContent reads it. A reply reads the picture's comments first, so that a
 * lost answer can still be judged.
 */
#include "messages/MessageViewModel.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/AccountSession.h"
#include "messages/GameResultViewController.h"
#include "messages/MessageTableViewCell.h"
#include "models/ListModels.h"
#include "picture/CommentPopView.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/window.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

namespace {

// Used both as the request path and as the key that maps the answer to MessageDataModel.
constexpr char kEndpoint[] = "user_event_list";

// Index paths for `count` consecutive rows of section 0, starting at `first`; rowsFrom(20, 3)
// gives rows 20, 21 and 22.
IndexPathList rowsFrom(int first, size_t count) {
  IndexPathList paths;
  for (size_t i = 0; i < count; ++i) paths.push_back(ui::IndexPath::forRow(first + static_cast<int>(i), 0));
  return paths;
}

}  // namespace

// --- Loading ---------------------------------------------------------------------------------

void MessageViewModel::requestData() {
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters.update(pagingParameters(true));
  parameters["type"] = "1";
  // Snapshotted before sending, so the answer is judged by this request's state and not by
  // whatever load started meanwhile; the generation and session let answers for an emptied list or
  // an ended session be dropped.
  const Asked asked{refreshType(), isLoadMore(), pageNum(), generation_, AccountSession::current()};

  // Made by the first request and reused by every later one.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &MessageDataModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
  }
  // Weak, so a view model that is gone when the answer arrives is neither kept alive nor touched.
  std::weak_ptr<MessageViewModel> weak = weak_from_this();
  request_->getRequest<MessageDataModel>(
      kEndpoint, parameters,
      [weak, asked](const std::shared_ptr<MessageDataModel>& page) {
        // The generation and session checks happen inside applyAnswer.
        if (auto self = weak.lock()) self->applyAnswer(asked, page->data, page->has_more);
      },
      [weak, asked](const fnd::Error& error) {
        auto self = weak.lock();
        // The same checks as applyAnswer: a failure for an emptied list or for another session
        // leaves the current rows and state alone.
        if (self && asked.generation == self->generation_ && self->answerFitsSession(asked.session))
          self->applyFailure(error);
      });
}

void MessageViewModel::applyAnswer(const Asked& asked, ModelList<MessageModel> messages, bool hasMore) {
  if (asked.generation != generation_ || !answerFitsSession(asked.session)) return;
  // Null entries are removed before counting, so the inserted index paths match the rows actually
  // added.
  std::erase(messages, nullptr);
  RowList& rows = dataSource();
  if (messages.empty()) {
    report(kListNothingNew);
  } else if (asked.isLoadMore && asked.refreshType == kRefreshLoadMore) {
    const int old = static_cast<int>(rows.size());
    rows.insert(rows.end(), messages.begin(), messages.end());
    report(kListInsertRows, rowsFrom(old, messages.size()));
  } else if (!rows.empty() && asked.refreshType == kRefreshPullDown) {
    // Messages already listed (by isEqual) are removed, so a pull-down that overlaps the top of
    // the list adds only the new ones; if every one overlaps, nothing new is reported.
    std::erase_if(messages, [&](const std::shared_ptr<MessageModel>& message) {
      return std::any_of(rows.begin(), rows.end(), [&](const ModelPtr& row) { return row && row->isEqual(*message); });
    });
    rows.insert(rows.begin(), messages.begin(), messages.end());
    if (messages.empty()) report(kListNothingNew);
    else report(kListInsertRows, rowsFrom(0, messages.size()));
  } else {
    // A first load, a plain refresh or a pull-down on an empty list replaces every row.
    rows.assign(messages.begin(), messages.end());
    report(kListReload);
  }
  // hasMore becomes the load-more flag even on an empty answer; the next page counts from the page
  // asked, so page 3 answered with more gives page 4.
  setIsLoadMore(hasMore);
  if (hasMore) setPageNum(asked.pageNum + 1);
  if (auto action = loadMoreEnabledAction()) action(hasMore);
}

void MessageViewModel::removeAllRows() {
  // Bumping the generation makes every answer still in flight fail the check in applyAnswer and in
  // the failure callback.
  ++generation_;
  dataSource().clear();
  setIsLoadMore(false);
  setPageNum(1);
}

std::shared_ptr<MessageModel> MessageViewModel::messageAt(int row) const {
  // Out-of-range rows yield null, and so do rows that are not a MessageModel, through the cast.
  if (row < 0 || static_cast<size_t>(row) >= dataSource().size()) return nullptr;
  return std::dynamic_pointer_cast<MessageModel>(dataSource()[row]);
}

// --- The table -------------------------------------------------------------------------------

int MessageViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> MessageViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MessageTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(MessageTableViewCell::kReuseIdentifier, indexPath));
  // If the dequeued cell is not a MessageTableViewCell, the cast gives null and null is returned.
  if (cell) cell->setMessage(messageAt(indexPath.row));
  return cell;
}

std::optional<double> MessageViewModel::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto message = messageAt(indexPath.row);
  // A missing message is measured as an empty MessageModel, so a height is always returned.
  return MessageTableViewCell::heighForCelltWithMessageModel(message ? *message : MessageModel());
}

std::optional<double> MessageViewModel::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kEstimatedRowHeight;
}

void MessageViewModel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto message = messageAt(indexPath.row);
  if (!message) return;
  // Stored before routing, because the comment sheet's buttons and the reply read selectedMessage_
  // later.
  selectedMessage_ = message;
  auto global = GlobalManager::sharedManager();
  // Cases 4, kMessageTopicRefused, kMessageTopicWaiting and 10 open nothing; any kind not listed
  // opens the picture detail.
  switch (message->event_type) {
    case kMessageComment: showCommentSheet(); return;
    case kMessageFollow: global->pushProfileViewWithUserModel(message->user); return;
    case 4:
    case kMessageTopicRefused:
    case kMessageTopicWaiting:
    case 10: return;
    case kMessageTopicShared:
    case kMessageTopicPassed:
      if (!message->theme) return;
      // The topic's owner is set from the message's to_user before the push, which changes the
      // shared model itself.
      message->theme->owner = message->to_user;
      global->pushTopicDetailViewWithTopicModel(message->theme);
      return;
    case kMessageGame: openGameResult(*message); return;
    default: global->pushPictureDetailViewWithPictureModel(message->pic);
  }
}

void MessageViewModel::openGameResult(const MessageModel& message) {
  auto url = gameResultURL(message);
  auto current = GlobalManager::sharedManager()->currentViewController();
  auto navigation = current ? current->navigationController() : nullptr;
  // A URL exists only when the picture and its id do (gameResultURL returns none without them),
  // and the dereference below relies on that; nothing opens without a navigation controller.
  if (!url || !navigation) return;
  // The page shows the play of the message's sender.
  const std::string player = message.user ? message.user->didudozed.value_or("") : "";
  navigation->pushViewController(std::make_shared<GameResultViewController>(*message.pic->picid, player), true);
}

std::optional<fnd::URL> MessageViewModel::gameResultURL(const MessageModel& message) {
  const Text picid = message.pic ? message.pic->picid : Text();
  if (!picid) return std::nullopt;
  return GameResultViewController::pageURL(*picid);
}

// --- The comment sheet and the quick reply ---------------------------------------------------

void MessageViewModel::showCommentSheet() {
  auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, kCancelTitle, std::nullopt,
                                                 std::vector<std::string>{kCommentListTitle, kReplyTitle});
  // The view model is the sheet's delegate, so clickedButtonAtIndex receives the choice.
  sheet->setDelegate(shared_from_this());
  sheet->showInView(GlobalManager::appWindow());
}

void MessageViewModel::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
  // Cancel does nothing, and so does having no selected message.
  if (buttonIndex == actionSheet.cancelButtonIndex() || !selectedMessage_) return;
  if (buttonIndex == 0) {
    GlobalManager::sharedManager()->pushPictureDetailViewWithPictureModel(selectedMessage_->pic);
  } else if (buttonIndex == 1) {
    auto self = shared_from_this();
    // The strong capture keeps the view model alive until the delayed call runs.
    fnd::DispatchQueue::main().after(kReplyDelay, [self] { self->showQuickReply(); });
  }
}

void MessageViewModel::showQuickReply() {
  if (selectedMessage_) showQuickReply(selectedMessage_, "");
}

std::shared_ptr<CommentPopView> MessageViewModel::showQuickReply(const std::shared_ptr<MessageModel>& message,
                                                                 const std::string& text) {
  svc::AnalyticsReporter::shared()->beginLogPageView(kQuickReplyPageName);
  // The reply goes to the message the card was opened for, whatever is tapped meanwhile.
  const std::string name = message->user ? message->user->username.value_or("") : "";
  auto card = CommentPopView::initWithReplyName(name, text);
  card->show();
  std::weak_ptr<MessageViewModel> weak = weak_from_this();
  // While the user types, what the picture's comments hold now.
  replyPicture_ = message->pic ? message->pic->picid.value_or("") : "";
  // Cleared so that a reply sent before the new read arrives is not judged against the previous
  // picture's comments.
  replyPictureComments_.reset();
  CommentReadBack::readFirstPage(replyPicture_, [weak, picid = replyPicture_](auto comments) {
    auto self = weak.lock();
    // A read that lands after a card for another picture has opened is dropped, by comparing the
    // picture id it was started for.
    if (self && self->replyPicture_ == picid) self->replyPictureComments_ = std::move(comments);
  });
  card->setSendCommentActionBlock([weak, message, name](const std::string& typed) {
    svc::AnalyticsReporter::shared()->endLogPageView(kQuickReplyPageName);
    auto self = weak.lock();
    if (!self) return;
    // selectedMessage_ may have changed since the card opened, and sendCommentWithContent reads
    // it, so it is set back here; "hi" typed to "amy" sends "@amy hi".
    self->selectedMessage_ = message;
    // Held until the answer: a reply that did not go out comes back with what was typed.
    self->sendCommentWithContent("@" + name + " " + typed, [self, message, typed](bool sent) {
      // On failure the card reopens with the typed text through this same method, so every retry
      // gets the same send block.
      if (!sent) self->showQuickReply(message, typed)->showHint(kReplyFailedText);
    });
  });
  return card;
}

void MessageViewModel::sendCommentWithContent(const std::string& content, std::function<void(bool sent)> done) {
  if (!selectedMessage_) return;
  fnd::Value parameters = fnd::Value::object();
  parameters.update(AccountManager::sharedManager()->signInParameters());
  if (selectedMessage_->pic && selectedMessage_->pic->picid) parameters["picid"] = *selectedMessage_->pic->picid;
  parameters["type"] = "2";
  if (selectedMessage_->user && selectedMessage_->user->didudozed)
    parameters["to_user"] = *selectedMessage_->user->didudozed;
  parameters["content"] = content;
  auto finished = [done](bool sent) {
    // When the caller passed a callback, only it is told; otherwise only a failure shows a notice.
    if (done) return done(sent);
    if (!sent) GlobalManager::sharedManager()->showHUDWithText(kReplyFailedText, kFailureTextDuration);
  };
  // A reply is a comment on the message's picture: a lost answer is settled by its comments.
  const std::string picid = selectedMessage_->pic ? selectedMessage_->pic->picid.value_or("") : "";
  // The comments read when the card opened are reused only for the same picture; otherwise none
  // are passed and CommentReadBack::before reads them.
  auto known = picid == replyPicture_ ? replyPictureComments_ : std::nullopt;
  CommentReadBack::before(picid, std::move(known), [picid, parameters, content, finished](auto before) {
    // Not sent while the comments cannot be read: a lost answer could not be settled.
    if (!before) return finished(false);
    // The readBack option carries the picture, the content and the earlier comments, and
    // carriedOut reports success when the reply is found although the answer was lost; a received
    // answer counts as sent unless isRefusedAnswer says otherwise.
    KVHTTPRequest::manager()->postRequest(
        "add_user_event", parameters, [finished](const AnswerObject& answer) { finished(!isRefusedAnswer(answer)); },
        [finished](const fnd::Error&) { finished(false); },
        {.readBack = CommentReadBack::readBack(picid, content, std::move(before)),
         .carriedOut = [finished](const fnd::Value&) { finished(true); }});
  });
}

}  // namespace kv
