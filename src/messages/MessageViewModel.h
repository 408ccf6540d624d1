#pragma once
// The message list's rows (MessageModel, newest first) and their loading from
// "user_event_list": the first page, newer messages on a pull-down or the new-message notice
// (put on top, those already listed dropped) and older ones on a load-more (appended), paged
// by the rows' times. It serves the list's table as data source and delegate: a row tap opens
// what the message is about by its kind; a comment's row offers its picture's comments or a
// quick reply to its writer. The rows are the signed-in account's: they go when its session
// ends, and a page asked for in an ended session is dropped. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Managers/CommentReadBack.h"
#include "base/BaseViewModel.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class CommentPopView;

class MessageViewModel : public BaseViewModel,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::ActionSheetDelegate,
                         public std::enable_shared_from_this<MessageViewModel> {
 public:
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kEstimatedRowHeight = 65;
  static constexpr char kCommentListTitle[] = "查看评论列表";
  static constexpr char kReplyTitle[] = "回复评论";
  static constexpr char kCancelTitle[] = "取消";
  static constexpr char kQuickReplyPageName[] = "快速评论view";
  static constexpr char kReplyFailedText[] = "回复失败，请稍后再试";
  static constexpr double kReplyDelay = 0.5;
  static constexpr double kFailureTextDuration = 2.0;

  MessageViewModel() { setHoldsAccountData(true); }

  // One GET of "user_event_list": the sign-in parameters when signed in, "page", "type" "1"
  // and, for a pull-down or load-more with rows, "time" and "pull_type". Its answer is applied
  // as what was asked, whatever loads started meanwhile: a load-more's rows are appended, a
  // pull-down's new rows go on top, anything else replaces the list; the rows stay on failure.
  void requestData() override;
  // Empties the list, so that no answer asked for before lands in it; the next load starts
  // afresh. The caller reloads the table.
  void removeAllRows();

  // The request object, made by the first request and kept; no cache window, so answers never
  // come from the answer cache first.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }
  // The message of the row tapped last.
  const std::shared_ptr<MessageModel>& selectedMessage() const { return selectedMessage_; }
  std::shared_ptr<MessageModel> messageAt(int row) const;

  // POSTs "add_user_event" (type "2") with `content` as a reply to the selected message's
  // sender on its picture. `done` learns whether it was accepted; without one, a refusal or a
  // failed request says so for 2 s. Success says nothing. A lost answer counts as accepted when
  // the picture's first page of comments holds the reply above the comments it held before
  // (read when the reply card opened, else just before the send: CommentReadBack); when they
  // cannot be read the reply is not sent (NO).
  void sendCommentWithContent(const std::string& content, std::function<void(bool sent)> done = {});
  // The game-result page of a game message: the bundled quiz page at "#/profile/<picture id>",
  // the id percent-encoded; none without a picture id or the bundled page.
  static std::optional<fnd::URL> gameResultURL(const MessageModel& message);

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<double> estimatedHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // The comment sheet: 0 the picture's page (to read its comments), 1 the quick reply half a
  // second later; cancel nothing.
  void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

 private:
  struct Asked {
    long refreshType = kRefreshPlain;
    bool isLoadMore = false;
    long pageNum = 1;
    long generation = 0;
    std::uint64_t session = 0;
  };
  void applyAnswer(const Asked& asked, ModelList<MessageModel> rows, bool hasMore);
  void showCommentSheet();
  void showQuickReply();
  // The reply card for `message`'s sender holding `text`, shown; what is sent from it goes to
  // that message, and a reply that fails brings the card back with its text and a notice.
  std::shared_ptr<CommentPopView> showQuickReply(const std::shared_ptr<MessageModel>& message, const std::string& text);
  void openGameResult(const MessageModel& message);

  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<MessageModel> selectedMessage_;
  // The comments of the picture a reply card was opened for, as read when it opened (none until
  // they come): what a reply whose answer is lost is judged against.
  std::string replyPicture_;
  std::optional<CommentReadBack::Comments> replyPictureComments_;
  // Grows when the list is emptied; answers to requests of an earlier one are dropped.
  long generation_ = 0;
};

}  // namespace kv
