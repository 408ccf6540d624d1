/*
 * Holds a picture detail list's state: the picture record, comment rows in dataSource (oldest
 * first) and recommendation groups. It serves them to a collection view as picture, comment and
 * recommend sections. requestData loads the first page or an earlier page of comments, and
 * applyAnswer merges each answer. sendComment and sendTag change the shown record at once, take
 * the change back when the send fails, and forget the cached first page so a later load reads the
 * server again. Changes go out through report and the picture observer, selections through
 * didSelectItemAtIndexPathAction.
 */
#include "picture/PictureDetailViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Managers/AccountManager.h"
#include "Managers/CommentReadBack.h"
#include "Managers/GlobalManager.h"
#include "Managers/ServerReadBack.h"
#include "base/DateText.h"
#include "base/MessageBannerView.h"
#include "base/ScreenSize.h"
#include "base/TextHelpers.h"
#include "network/KVResponse.h"
#include "picture/CommentPopView.h"
#include "picture/PictureDetailCommentViewCell.h"
#include "picture/PictureDetailHeaderViewCell.h"
#include "picture/PictureDetailRecommendViewCell.h"
#include "platform/foundation/date.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

// Screen heights are compared within one double epsilon rather than with ==.
bool sameHeight(double height, double expected) {
  return std::fabs(height - expected) < std::numeric_limits<double>::epsilon();
}

// Each call builds a fresh request that maps the given path to a plain KVResponse.
std::shared_ptr<KVHTTPRequest> postRequestFor(const char* path) {
  return std::make_shared<KVHTTPRequest>(ModelClassTable{{path, &KVResponse::classInfo()}});
}

}  // namespace

void showPictureScoreNotice(const std::string& text) {
  MessageBannerView::bannerWithImage(gfx::Image::named("message_icon_score"), text,
                                     PictureDetailViewModel::kNoticeDelay)
      ->show();
}

PictureDetailViewModel::PictureDetailViewModel(Text pictureId, Text topicId)
    : pictureId_(std::move(pictureId)), topicId_(std::move(topicId)) {}

// The observer gets the new and the previous record. Both are the same object when a record is set
// again after an in-place count change, as sendComment does.
void PictureDetailViewModel::setPictureModel(std::shared_ptr<PictureModel> picture) {
  auto old = std::move(pictureModel_);
  pictureModel_ = std::move(picture);
  if (auto observer = pictureModelObserver_) observer(pictureModel_, old);
}

// Returns null for a row out of range or a row that is not a comment.
std::shared_ptr<CommentModel> PictureDetailViewModel::commentAt(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= dataSource().size()) return nullptr;
  return std::dynamic_pointer_cast<CommentModel>(dataSource()[static_cast<size_t>(row)]);
}

// Screen heights 667 and 736 ask for 11 and 12 likes; any other height asks for 9.
std::string PictureDetailViewModel::likeCountForScreen() {
  const double height = ui::Screen::main().bounds().height();
  if (sameHeight(height, 667)) return "11";
  if (sameHeight(height, 736)) return "12";
  return "9";
}

fnd::Value PictureDetailViewModel::requestParameters() {
  // A first load always asks for page 1; an earlier-page load keeps the page that setNextPage
  // left.
  if (!isLoadMore()) setPageNum(1);
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["page"] = pageNum();
  parameters["picid"] = pictureId_.value_or("");
  if (topicId_) parameters["theme"] = *topicId_;
  parameters["pic_count"] = "5";
  parameters["like_count"] = likeCountForScreen();
  return parameters;
}

void PictureDetailViewModel::requestData() {
  // A second press while the earlier comments are on their way would insert them twice.
  if (isLoadMore() && loadInFlight()) return;
  // The parameters are built before pageRequest is read, because requestParameters may reset the
  // page to 1 for a first load.
  const fnd::Value parameters = requestParameters();
  // One request object is made lazily and reused, with its timeout and cache window set once.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &PictureDetailModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
    request_->setTimeinFromCache(kCacheWindow);
  }
  const PageRequest sent = pageRequest();
  // Counting first-page requests lets an earlier-page answer tell whether the list was replaced
  // after it was sent.
  if (!sent.isLoadMore) ++firstPageRequests_;
  const unsigned long list = firstPageRequests_;
  std::weak_ptr<PictureDetailViewModel> weak = weak_from_this();
  request_->getRequest<PictureDetailModel>(
      kEndpoint, parameters,
      [weak, sent, list](const std::shared_ptr<PictureDetailModel>& answer) {
        auto self = weak.lock();
        // Earlier comments of a list a pull-down has replaced since would leave a gap and skip
        // a page.
        if (!self || (sent.isLoadMore && list != self->firstPageRequests_)) return;
        self->applyAnswer(sent, *answer);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

// Wraps the two values into a PageRequest for the main overload.
void PictureDetailViewModel::applyAnswer(bool earlierPage, long page, const PictureDetailModel& answer) {
  PageRequest asked;
  asked.isLoadMore = earlierPage;
  asked.pageNum = page;
  applyAnswer(asked, answer);
}

void PictureDetailViewModel::applyAnswer(const PageRequest& asked, const PictureDetailModel& answer) {
  // A missing picture or an empty recommendation list in the answer keeps what is shown.
  if (answer.pictureModel) setPictureModel(answer.pictureModel);
  if (!answer.recommends.empty()) recommendSouce_ = answer.recommends;

  ModelList<CommentModel> page;
  for (const auto& comment : answer.comments)
    if (comment) page.push_back(comment);
  if (page.empty()) {
    // A first page without comments is known too: the picture has none yet.
    if (!asked.isLoadMore) commentsRead_ = true;
    // The paging stays: an empty earlier page keeps the load-earlier button.
    report(!pictureModel_ && recommendSouce_.empty() ? kListNothingNew : kListReload);
    return;
  }
  // Pages arrive newest first and rows run oldest first. Example: rows [c, d] and a reversed
  // earlier page [a, b] give a at 0 and then b at 1, so the result is [a, b, c, d].
  std::reverse(page.begin(), page.end());
  auto& rows = dataSource();
  if (asked.isLoadMore) {
    IndexPathList paths;
    for (size_t i = 0; i < page.size(); ++i) {
      // The min keeps an insert position inside the list.
      rows.insert(rows.begin() + static_cast<long>(std::min(i, rows.size())), page[i]);
      paths.push_back(ui::IndexPath::forItem(static_cast<int>(i), kCommentSection));
    }
    setNextPage(asked, answer.has_more);
    report(kListInsertRowsReloadSections, paths, SectionSet{{kCommentSection}});
    return;
  }
  // A first page replaces every row, including comments still being sent.
  rows.assign(page.begin(), page.end());
  commentsRead_ = true;
  setNextPage(asked, answer.has_more);
  report(kListReload);
}

// isLoadMore also marks that earlier pages remain. Asked for page 2 with more to come, the next
// page is 3; with none, the page stays 2 and the next load starts over at page 1.
void PictureDetailViewModel::setNextPage(const PageRequest& asked, bool hasMore) {
  setIsLoadMore(hasMore);
  setPageNum(hasMore ? asked.pageNum + 1 : asked.pageNum);
}

void PictureDetailViewModel::commentLoadMorePressed() { requestData(); }

void PictureDetailViewModel::forgetStoredPicture() {
  // The first page as any later load of this list would ask for it.
  const bool loadMore = isLoadMore();
  const long page = pageNum();
  setIsLoadMore(false);
  const fnd::Value parameters = requestParameters();
  setIsLoadMore(loadMore);
  setPageNum(page);
  // A load on its way during the change does not store the page either.
  (request_ ? request_ : KVHTTPRequest::manager())->removeCacheWithRequest(kEndpoint, parameters);
}

void PictureDetailViewModel::sendComment(const std::string& text, std::shared_ptr<UserModel> userModel,
                                         StartBlock startBlock, Completion completion) {
  // With no addressee given, the comment goes to the picture's owner.
  if (!userModel && pictureModel_) userModel = pictureModel_->owner;
  // What the server held before this send, newest first: the rows less those still being sent.
  std::optional<CommentReadBack::Comments> before;
  // A list never read leaves before empty, and CommentReadBack::before is left to fill it.
  if (commentsRead_) {
    before.emplace();
    for (auto row = dataSource().rbegin(); row != dataSource().rend(); ++row) {
      auto comment = std::dynamic_pointer_cast<CommentModel>(*row);
      if (comment && std::find(sending_.begin(), sending_.end(), comment) == sending_.end()) before->push_back(comment);
    }
  }
  const auto counted = pictureModel_;
  if (counted) {
    // The count rises in place on the shown record; takeBackComment lowers it again on failure.
    ++counted->commentCount;
    // The tool bar shows the count the moment the comments header does.
    setPictureModel(counted);
  }

  fnd::Value json = {
      {"picid", pictureId_.value_or("")}, {"content", text}, {"create_time", dateFormatter().string(fnd::Date::now())}};
  auto mapped = CommentModel::fromJSON(json);
  // A comment that fails to map from the JSON is replaced by an empty CommentModel.
  auto comment = mapped.ok() ? mapped.value() : std::make_shared<CommentModel>();
  comment->user = AccountManager::sharedManager()->userModel();
  comment->to_user = userModel;
  dataSource().push_back(comment);
  // sending_ marks optimistic rows so a later send's before list leaves them out.
  sending_.push_back(comment);
  const auto path = ui::IndexPath::forItem(static_cast<int>(dataSource().size()) - 1, kCommentSection);
  report(kListInsertRowsReloadSections, {path}, SectionSet{{kCommentSection}});
  if (startBlock) startBlock(path);
  // The cached first page is dropped now, so a reload while the send is under way does not show
  // the page without the new comment.
  forgetStoredPicture();

  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["picid"] = pictureId_.value_or("");
  parameters["type"] = "2";
  // to_user is empty when there is no addressee or the addressee has no didudozed.
  parameters["to_user"] = userModel && userModel->didudozed ? *userModel->didudozed : "";
  parameters["content"] = text;
  std::weak_ptr<PictureDetailViewModel> weak = weak_from_this();
  // done runs once per send: it clears the sending mark and, on failure, takes the row and count
  // back. The completion runs even when the model is gone.
  auto done = [weak, comment, counted, completion](bool sent) {
    if (auto self = weak.lock()) {
      std::erase(self->sending_, comment);
      if (!sent) self->takeBackComment(comment, counted);
    }
    if (completion) completion(sent);
  };
  const std::string picid = pictureId_.value_or("");
  CommentReadBack::before(picid, std::move(before), [picid, parameters, text, done](auto before) {
    // Comments that cannot be read could not tell whether a send whose answer is lost landed:
    // it waits for them.
    if (!before) return done(false);
    postRequestFor(kCommentEndpoint)
        ->postRequest<KVResponse>(
            kCommentEndpoint, parameters, [done](const std::shared_ptr<KVResponse>& answer) { done(answer->status); },
            [done](const fnd::Error&) { done(false); },
            {.readBack = CommentReadBack::readBack(picid, text, std::move(before)),
             .carriedOut = [done](const fnd::Value&) { done(true); }});
  });
}

void PictureDetailViewModel::takeBackComment(const std::shared_ptr<CommentModel>& comment,
                                             const std::shared_ptr<PictureModel>& counted) {
  auto& rows = dataSource();
  // A first page read since has replaced the rows; an answer's picture carries the server's count.
  const auto row = std::find(rows.begin(), rows.end(), comment);
  const bool shown = row != rows.end();
  if (shown) rows.erase(row);
  // The count is lowered only while the same record is still shown and above zero, so a record
  // from a newer answer keeps the server's count.
  const bool recount = counted && counted == pictureModel_ && counted->commentCount > 0;
  if (recount) --counted->commentCount;
  if (shown || recount) report(kListReload);
  // The record is set after the reload, so the tool bar and the header show the same count.
  if (recount) setPictureModel(counted);
}

std::shared_ptr<CommentPopView> PictureDetailViewModel::openCommentPopView(std::optional<std::string> replyName,
                                                                           std::string lead,
                                                                           std::shared_ptr<UserModel> addressee,
                                                                           StartBlock startBlock,
                                                                           const std::string& text) {
  // initWithReplyName receives the given text, which is how a failed send reopens with what was
  // typed.
  auto pop = CommentPopView::initWithReplyName(replyName, text);
  const bool reply = pop->isReply();
  // Held by the pop-up and the send: a comment that fails after the list has closed still comes
  // back with its text, and can be sent from there.
  auto self = shared_from_this();
  pop->setSendCommentActionBlock([self, replyName, lead, addressee, startBlock, reply](const std::string& typed) {
    // lead is prepended to the typed text, so a reply sends "@name " followed by the text.
    self->sendComment(lead + typed, addressee, startBlock,
                      [self, replyName, lead, addressee, startBlock, reply, typed](bool success) {
                        if (success) return showPictureScoreNotice(kCommentNotice);
                        // A failure opens a new pop-up with the typed text and the hint for a
                        // reply or a comment, and that pop-up sends the same way again.
                        self->openCommentPopView(replyName, lead, addressee, startBlock, typed)
                            ->showHint(reply ? kReplyFailedText : kCommentFailedText);
                      });
  });
  pop->show();
  return pop;
}

// The counts are kept index for index with tags; a null tag stores 0, and restoreCounts skips it.
PictureDetailViewModel::TagListBefore::TagListBefore(ModelList<TagModel> list) : tags(std::move(list)) {
  for (const auto& tag : tags) counts.push_back(tag ? tag->count : 0);
}

void PictureDetailViewModel::TagListBefore::restoreCounts() const {
  // Counts are written back into the same shared tag objects, so every holder of those tags sees
  // the old counts.
  for (size_t i = 0; i < tags.size(); ++i)
    if (tags[i]) tags[i]->count = counts[i];
}

void PictureDetailViewModel::sendTag(const Text& ids, const ModelList<TagModel>& tags, const TagListBefore& before,
                                     Completion completion) {
  // The picture takes the list with the tags just given, so they stay in its cloud.
  const auto tagged = pictureModel_;
  // The list changes before the ids are checked; with no ids, the change stays local and nothing
  // is sent.
  if (tagged) tagged->tags = tags;
  if (!ids || ids->empty()) return;
  forgetStoredPicture();

  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["picid"] = pictureId_.value_or("");
  parameters["tags"] = *ids;
  std::weak_ptr<PictureDetailViewModel> weak = weak_from_this();
  const size_t entries = tags.size();
  // How many tags the user could give as the server last said: a lost answer is settled by
  // whether the server now leaves them fewer.
  const std::int64_t canTagCount = tagged ? tagged->can_tag_count : 0;
  // Not given after all: the picture's list and counts as they were, unless an answer has
  // replaced the picture or another send its list since.
  auto takeBack = [tagged, tags, before] {
    before.restoreCounts();
    if (tagged && tagged->tags == tags) tagged->tags = before.tags;
  };
  auto failed = [takeBack, completion] {
    takeBack();
    GlobalManager::sharedManager()->showHUDWithText(kTagFailedText, kFailedTextDuration);
    if (completion) completion(false);
  };
  postRequestFor("/tag/*")->postRequest<KVResponse>(
      kTagEndpoint, parameters,
      [weak, entries, completion, takeBack, failed](const std::shared_ptr<KVResponse>& answer) {
        if (!answer->status) return failed();
        // When every remaining tag was used, as with can_tag_count 3 and 3 entries sent, the
        // picture is left with 0.
        if (answer->code == kTagsAccepted) {
          auto self = weak.lock();
          if (self && self->pictureModel_ && self->pictureModel_->can_tag_count == static_cast<std::int64_t>(entries))
            self->pictureModel_->can_tag_count = 0;
          if (completion) completion(true);
        } else if (answer->code == kTagLimitReached) {
          // At the limit, the counts and list are taken back and the limit text is shown instead
          // of the failure text.
          takeBack();
          GlobalManager::sharedManager()->showHUDWithText(kTagLimitText, kTagLimitDuration);
          if (completion) completion(false);
        }
      },
      [failed](const fnd::Error&) { failed(); },
      {.readBack = readBackPictureTags(pictureId_.value_or(""), *ids, canTagCount,
                                       [weak, tagged](const PictureModel& stored) {
                                         // What the user may still give, as the server holds it.
                                         auto self = weak.lock();
                                         if (self && tagged && self->pictureModel_ == tagged)
                                           tagged->can_tag_count = stored.can_tag_count;
                                       }),
       .carriedOut = [completion](const fnd::Value&) {
         if (completion) completion(true);
       }});
}

// --- The collection view ---------------------------------------------------------------------

int PictureDetailViewModel::numberOfItemsInSection(ui::CollectionView&, int section) {
  switch (section) {
    // The picture section has one item only once a record exists.
    case kPictureSection: return pictureModel_ ? 1 : 0;
    case kCommentSection: return static_cast<int>(dataSource().size());
    case kRecommendSection: return static_cast<int>(recommendSouce_.size());
    default: return 0;
  }
}

std::shared_ptr<ui::CollectionViewCell> PictureDetailViewModel::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  const int item = indexPath.item();
  if (indexPath.section == kPictureSection) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<PictureDetailHeaderViewCell>(
        kHeaderCellIdentifier, indexPath);
    if (cell) cell->setPicture(pictureModel_);
    return cell;
  }
  // Comment cells draw a separator line below every comment except the last.
  if (indexPath.section == kCommentSection) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<PictureDetailCommentViewCell>(
        kCommentCellIdentifier, indexPath);
    if (!cell) return cell;
    cell->setComment(commentAt(item));
    cell->setShowSeparatorLine(item + 1 < static_cast<int>(dataSource().size()));
    return cell;
  }
  // Every other section gets a recommend cell. An item out of range gets the empty group that
  // setRecommend makes from null.
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<PictureDetailRecommendViewCell>(
      kRecommendCellIdentifier, indexPath);
  if (!cell) return cell;
  const bool inRange = item >= 0 && static_cast<size_t>(item) < recommendSouce_.size();
  cell->setRecommend(inRange ? recommendSouce_[static_cast<size_t>(item)] : nullptr);
  std::weak_ptr<PictureDetailViewModel> weak = weak_from_this();
  cell->setPictureItemAtIndexAction([weak](std::int64_t index, const ModelList<PictureModel>& pictures) {
    auto self = weak.lock();
    if (!self) return;
    // A thumbnail tap is reported under kRecommendPictureSection, with the thumbnail's index as
    // the item and the group's pictures as the rows.
    if (auto action = self->didSelectItemAtIndexPathAction())
      action(ui::IndexPath::forItem(static_cast<int>(index), kRecommendPictureSection),
             RowList(pictures.begin(), pictures.end()));
  });
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> PictureDetailViewModel::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) {
  // Only the comment section has a header; every other kind or section gets null.
  if (kind != ui::CollectionElementKindSectionHeader || indexPath.section != kCommentSection) return nullptr;
  auto header = std::dynamic_pointer_cast<PictureDetailCommentHeaderView>(
      collectionView.dequeueReusableSupplementaryViewOfKind(kind, kCommentHeaderIdentifier, indexPath));
  if (!header) return header;
  header->setHasMore(isLoadMore());
  header->setCommentCount(pictureModel_ ? pictureModel_->commentCount : 0);
  std::weak_ptr<PictureDetailViewModel> weak = weak_from_this();
  auto button = header->commentCountButton();
  // Headers are reused, so the old action is removed first; otherwise each reuse would add another
  // load-more call per tap.
  button->removeActions(this, ui::ControlEvent::TouchUpInside);
  button->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->commentLoadMorePressed();
  });
  return header;
}

void PictureDetailViewModel::didSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                      const ui::IndexPath& indexPath) {
  if (indexPath.section == kRecommendSection) {
    // A group tap passes every group as rows, so the receiver reads the tapped one by its item.
    if (auto action = didSelectItemAtIndexPathAction())
      action(indexPath, RowList(recommendSouce_.begin(), recommendSouce_.end()));
    return;
  }
  if (indexPath.section != kCommentSection) return;
  auto comment = commentAt(indexPath.item());
  // Tapping a comment asks for a login before the reply pop-up opens.
  if (!comment || !AccountManager::checkForLoginWithSheet()) return;
  replyToComment(comment, collectionView);
}

void PictureDetailViewModel::replyToComment(const std::shared_ptr<CommentModel>& comment,
                                            ui::CollectionView& collectionView) {
  const Text author = comment->user ? comment->user->username : Text();
  const auto& me = AccountManager::sharedManager()->userModel();
  // One's own comment opens a plain comment pop-up; the text still names oneself.
  const bool own = me && author && me->username == author;
  std::weak_ptr<ui::View> list = collectionView.shared_from_this();
  openCommentPopView(own ? std::nullopt : author, "@" + author.value_or("") + " ", comment->user,
                     [list](const ui::IndexPath& path) {
                       if (auto collection = std::dynamic_pointer_cast<ui::CollectionView>(list.lock()))
                         collection->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPosition::Bottom, true);
                     });
}

std::optional<gfx::Size> PictureDetailViewModel::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                        ui::CollectionViewFlowLayout&,
                                                                        const ui::IndexPath& indexPath) {
  const double W = screenWidth();
  switch (indexPath.section) {
    case kPictureSection:
      return gfx::Size{W,
                       pictureModel_ ? PictureDetailHeaderViewCell::heighForCelltWithPictureModel(*pictureModel_) : 0};
    case kCommentSection: {
      auto comment = commentAt(indexPath.item());
      return gfx::Size{
          W, PictureDetailCommentViewCell::heighForCelltWithCommentModel(comment ? *comment : CommentModel())};
    }
    // Recommend rows have a fixed height; only picture and comment heights depend on their
    // records.
    default: return gfx::Size{W, kRecommendRowHeight};
  }
}

std::optional<gfx::EdgeInsets> PictureDetailViewModel::insetForSectionAtIndex(ui::CollectionView&,
                                                                              ui::CollectionViewFlowLayout&,
                                                                              int section) {
  // Every section but the picture section ends with kSectionBottom of space below it.
  if (section == kPictureSection) return gfx::EdgeInsets{0, 0, 0, 0};
  return gfx::EdgeInsets{0, 0, kSectionBottom, 0};
}

std::optional<gfx::Size> PictureDetailViewModel::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                 ui::CollectionViewFlowLayout&,
                                                                                 int section) {
  // The comments header takes room only when there are comments; otherwise its size is zero.
  if (section == kCommentSection && !dataSource().empty()) return gfx::Size{screenWidth(), kCommentHeaderHeight};
  return gfx::Size{0, 0};
}

}  // namespace kv
