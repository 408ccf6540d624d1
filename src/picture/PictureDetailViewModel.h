#pragma once
// The data of one picture's detail list: one GET of "comment_list" brings the picture, a page of
// its comments and its groups of related pictures, laid out as three sections of a collection
// view (the picture's header, the comments oldest first, the groups). Earlier comments come a
// page at a time above the ones shown. It sends comments, replies and attitude tags, changing
// the shared picture record at once and taking the change back when the send fails or is
// refused (a failed comment comes back in its pop-up), and reports each result to its list
// view. After the user's own comment or tags the next first page is read from the server, never
// from the stored answer. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "models/ListModels.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "picture/CommentPopView.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

class PictureDetailViewModel : public BaseViewModel,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate,
                               public std::enable_shared_from_this<PictureDetailViewModel> {
 public:
  using StartBlock = std::function<void(const ui::IndexPath& indexPath)>;
  using Completion = std::function<void(bool success)>;
  // Told each time the picture record is set (the same record again counts), with the one before.
  using PictureModelObserver =
      std::function<void(const std::shared_ptr<PictureModel>& picture, const std::shared_ptr<PictureModel>& old)>;

  static constexpr char kHeaderCellIdentifier[] = "PictureDetailHeaderViewCellIdentifier";
  static constexpr char kCommentCellIdentifier[] = "PictureDetailCommentViewCellIdentifier";
  static constexpr char kRecommendCellIdentifier[] = "PictureDetailRecommendViewCellIdentifier";
  static constexpr char kCommentHeaderIdentifier[] = "PictureDetailCommentViewHeaderIdentifier";
  static constexpr char kEndpoint[] = "comment_list";
  static constexpr char kCommentEndpoint[] = "add_user_event";
  static constexpr char kTagEndpoint[] = "tag/picture";
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kCacheWindow = 30;
  static constexpr double kRecommendRowHeight = 143;
  static constexpr double kCommentHeaderHeight = 25;
  static constexpr double kSectionBottom = 30;
  // The server's codes of an accepted tag send: given, or the five-tag limit reached.
  static constexpr long kTagsAccepted = 24;
  static constexpr long kTagLimitReached = 22;
  static constexpr char kTagLimitText[] = "一位Kavelin最多打5个标签哦";
  static constexpr double kTagLimitDuration = 1.5;
  static constexpr char kCommentNotice[] = "评论成功, 获得2积分";
  static constexpr double kNoticeDelay = 2.0;
  static constexpr char kCommentFailedText[] = "评论发送失败，请稍后再试";
  static constexpr char kReplyFailedText[] = "回复发送失败，请稍后再试";
  static constexpr char kTagFailedText[] = "表态失败，请稍后再试";
  static constexpr double kFailedTextDuration = 2.0;

  // A picture's tag list as it stood before a tag input worked a choice into it (the input
  // raises the counts of the picture's own records in place): to be put back when the send fails.
  struct TagListBefore {
    explicit TagListBefore(ModelList<TagModel> list = {});
    // The records get their counts back.
    void restoreCounts() const;
    ModelList<TagModel> tags;
    std::vector<std::int64_t> counts;
  };

  enum Section : int { kPictureSection = 0, kCommentSection = 1, kRecommendSection = 2, kRecommendPictureSection = 3 };

  PictureDetailViewModel(Text pictureId, Text topicId);

  const Text& pictureId() const { return pictureId_; }
  const Text& topicId() const { return topicId_; }
  // None until the first answer carrying one.
  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  // Stores the record and tells the observer.
  void setPictureModel(std::shared_ptr<PictureModel> picture);
  void setPictureModelObserver(PictureModelObserver observer) { pictureModelObserver_ = std::move(observer); }
  const ModelList<RecommendModel>& recommendSouce() const { return recommendSouce_; }
  // The page shows something once it has the picture, related content or comments.
  bool isListEmpty() const override { return !pictureModel_ && recommendSouce_.empty() && dataSource().empty(); }
  // Made at the first load.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }
  std::shared_ptr<CommentModel> commentAt(int row) const;

  // "like_count" of the main screen: "11" 667 points high, "12" 736, "9" otherwise.
  static std::string likeCountForScreen();
  // The parameters of the next load (page 1 unless loading earlier comments): the sign-in
  // parameters when signed in, "page", "picid", "theme" (only with a topic), "pic_count" and
  // "like_count".
  fnd::Value requestParameters();

  // The first page, or the next earlier page while isLoadMore. The answer is applied as the
  // load it was sent as, whatever loads started meanwhile. An earlier page is not asked for
  // again while it is on its way.
  void requestData() override;
  // The comments header's load-earlier button.
  void commentLoadMorePressed();
  // Applies one "comment_list" answer as the load it was sent as: page `page`, the first or an
  // earlier one. The picture and the groups it carries replace those shown.
  void applyAnswer(bool earlierPage, long page, const PictureDetailModel& answer);

  // Adds the signed-in user's comment `text` to `userModel` (none: the picture's owner) at once:
  // the count goes up (the picture is set again, so its observer shows it), the row is appended
  // (kind 2, section 1 reloaded), `startBlock` gets its index path; then POSTs it. `completion`
  // gets the answer's status, NO on a failure. A refused or failed comment is taken back: its
  // row goes (kind 0) and the count comes down, unless an answer has replaced the picture. When
  // the answer is lost the first page of comments is read back and laid over the comments the
  // list held before the send (CommentReadBack): the user's comment with this text above them
  // means it was sent (YES). Before any page of comments has come, page 1 is read first; when
  // it cannot be, the comment is not sent (NO).
  void sendComment(const std::string& text, std::shared_ptr<UserModel> userModel, StartBlock startBlock,
                   Completion completion);
  // The comment pop-up, titled for a reply to `replyName` (none: a plain comment), holding
  // `text`. What is typed goes out as `lead` + the text to `addressee` (none: the picture's
  // owner) through sendComment, `startBlock` scrolling to the row. An accepted one earns the
  // points notice; one that fails brings the pop-up back with the text typed and a notice that
  // it was not sent, also when the list has been closed meanwhile. Returns the pop-up, shown.
  std::shared_ptr<CommentPopView> openCommentPopView(std::optional<std::string> replyName, std::string lead,
                                                     std::shared_ptr<UserModel> addressee, StartBlock startBlock,
                                                     const std::string& text = "");
  // Sends the tags `ids` (joined by ",") with `tags` the picture's list after them, which the
  // picture takes at once. Nothing is sent for no ids. `completion`: YES for an accepted send
  // (code 24), NO for the five-tag limit (code 22, with its overlay), a refusal or a failure;
  // not called for another code. On NO the picture gets back the list and the counts of
  // `before`, and a refusal or failure says so in an overlay. When the answer is lost the
  // picture is read back first: YES when the server now leaves the user fewer tags to give and
  // holds those sent (the picture then takes the server's `can_tag_count`).
  void sendTag(const Text& ids, const ModelList<TagModel>& tags, const TagListBefore& before, Completion completion);

  // After the user's own change of the picture: its stored first page is forgotten, and the next
  // first page goes to the server (KVHTTPRequest::removeCacheWithRequest).
  void forgetStoredPicture();

  // --- The collection view ---
  int numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override { return 3; }
  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) override;
  // A group: the selection block with the groups. A comment: a reply to its author, behind the
  // login gate.
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                  ui::CollectionViewFlowLayout& layout,
                                                  const ui::IndexPath& indexPath) override;
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& collectionView,
                                                        ui::CollectionViewFlowLayout& layout, int section) override;
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int) override {
    return 0;
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int) override {
    return 0;
  }
  std::optional<gfx::Size> referenceSizeForHeaderInSection(ui::CollectionView& collectionView,
                                                           ui::CollectionViewFlowLayout& layout, int section) override;

 private:
  void applyAnswer(const PageRequest& asked, const PictureDetailModel& answer);
  // After a page of comments sent as `asked`: the next one is earlier while there are more.
  void setNextPage(const PageRequest& asked, bool hasMore);
  // A reply to `comment`'s author from the comment pop-up, shown in `collectionView`.
  void replyToComment(const std::shared_ptr<CommentModel>& comment, ui::CollectionView& collectionView);
  // Takes back `comment`, whose send failed: its row, and the count it raised on `counted` while
  // that is still the picture shown.
  void takeBackComment(const std::shared_ptr<CommentModel>& comment, const std::shared_ptr<PictureModel>& counted);

  Text pictureId_;
  Text topicId_;
  std::shared_ptr<PictureModel> pictureModel_;
  PictureModelObserver pictureModelObserver_;
  ModelList<RecommendModel> recommendSouce_;
  std::shared_ptr<KVHTTPRequest> request_;
  // Counts the first pages asked for: an earlier page asked for before the latest one belongs to
  // a list that page has replaced.
  unsigned long firstPageRequests_ = 0;
  // Whether a first page of comments has come from the server, and the comment rows of sends
  // still on their way: the rows as the server holds them are those, less these.
  bool commentsRead_ = false;
  std::vector<std::shared_ptr<CommentModel>> sending_;
};

// The points notice of a picture's page: `text` beside the score image, 2 s on screen.
void showPictureScoreNotice(const std::string& text);

}  // namespace kv
