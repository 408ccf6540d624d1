/*
 * Drives the picture detail page: a list whose data source and delegate are a
 * PictureDetailViewModel, with a toolbar along the bottom. Toolbar actions go through
 * handleToolBarItemsAction after a login check. Callbacks that need the view hold weak pointers to
 * it, so the view must be built through create. Comment, tag and like actions show their effect
 * before the server answers, through the view model or GlobalManager. Tag and like put the shown
 * picture back if the request fails. A guess-finished notification for the shown picture replaces
 * the model.
 */
#include "picture/PictureDetailContentView.h"

#include <utility>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareManager.h"
#include "base/LoadFailure.h"
#include "base/MessageBannerView.h"
#include "base/ScreenRouter.h"
#include "picture/CommentPopView.h"
#include "picture/PictureDetailCommentViewCell.h"
#include "picture/PictureDetailRecommendViewCell.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/ui/core/window.h"
#include "services/analytics/analytics_reporter.h"
#include "services/banner/notification_banner.h"
#include "tags/TagInputView.h"

namespace kv {

namespace {

// Height of the strip just below the list's visible height that is scrolled into view after the
// first comment.
constexpr double kFirstCommentRectHeight = 60;

}  // namespace

// Shows a warning banner in the page's warning colour for the view model's notice delay.
// guessGoods uses it when a guess cannot be made.
void showPictureWarningNotice(const std::string& text) {
  auto banner = MessageBannerView::bannerWithImage(gfx::Image::named("message_icon_warning"), text,
                                                   PictureDetailViewModel::kNoticeDelay);
  banner->setBackgroundColor(PictureDetailContentView::kWarningColor);
  banner->show();
}

std::vector<ListCellClass> PictureDetailContentView::registerClasses() {
  using VM = PictureDetailViewModel;
  // Registers three item cell classes plus the comment header as a section header, each under the
  // view model's identifier for it.
  return {ListCellClass::of<PictureDetailHeaderViewCell>(VM::kHeaderCellIdentifier),
          ListCellClass::of<PictureDetailCommentViewCell>(VM::kCommentCellIdentifier),
          ListCellClass::of<PictureDetailRecommendViewCell>(VM::kRecommendCellIdentifier),
          ListCellClass::of<PictureDetailCommentHeaderView>(VM::kCommentHeaderIdentifier,
                                                            std::string(ui::CollectionElementKindSectionHeader))};
}

PictureDetailContentView::PictureDetailContentView(const gfx::Rect& frame, const Text& pictureId, const Text& topicId) {
  auto model = std::make_shared<PictureDetailViewModel>(pictureId, topicId);
  initCollectionViewWithFrame<PictureDetailContentView>(frame, model);
  auto collection = collectionView();
  collection->setDataSource(model);
  collection->setDelegate(model);
  const gfx::EdgeInsets insets{kTopInset, 0, kBottomInset, 0};
  collection->setContentInset(insets);
  collection->setScrollIndicatorInsets(insets);
  showRequsetLoadingAnimating();
  // The page is about its picture: an answer without one leaves nothing to show, and a page
  // with nothing says it could not be loaded (a failed load says why, through the list).
  showEmptyTextPlaceholder(kServerFailureText);

  toolBar_ = std::make_shared<PictureDetailToolBar>(
      gfx::Rect{0, frame.height() - PictureDetailToolBar::kHeight, frame.width(), PictureDetailToolBar::kHeight});
  addSubview(toolBar_);
  // The token goes with this view, so the observer never outlives it.
  pinFinishedToken_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      notificationPicturePinFinished,
      [this](const fnd::Notification& notification) { picturePinFinishedNotification(notification); });
}

std::shared_ptr<PictureDetailContentView> PictureDetailContentView::create(const gfx::Rect& frame,
                                                                           const Text& pictureId, const Text& topicId) {
  // weak_ptr and shared_from_this only work once a shared_ptr owns the object, which is not yet
  // true inside the constructor. That is why the callbacks below are wired here instead.
  std::shared_ptr<PictureDetailContentView> view(new PictureDetailContentView(frame, pictureId, topicId));
  std::weak_ptr<PictureDetailContentView> weak = view;
  // The weak captures stop the toolbar and the view model from keeping this view alive through
  // their stored callbacks.
  view->toolBar_->setToolBarItemsActionBlock([weak](long action) {
    if (auto self = weak.lock()) self->handleToolBarItemsAction(action);
  });
  view->pictureViewModel()->setPictureModelObserver(
      [weak](const std::shared_ptr<PictureModel>& picture, const std::shared_ptr<PictureModel>&) {
        auto self = weak.lock();
        // Only a non-null new picture reaches the toolbar. The observer's second picture argument
        // is unused.
        if (self && picture) self->toolBar_->setPicture(picture);
      });
  // Pull-down only: earlier comments come from the comments header's button.
  view->addRefreshWithType(0, true);
  return view;
}

std::shared_ptr<PictureDetailHeaderViewCell> PictureDetailContentView::headerCell() const {
  // Returns null when no cell comes back for the picture item or the cell is of another class, so
  // every caller checks the result.
  return std::dynamic_pointer_cast<PictureDetailHeaderViewCell>(
      collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, PictureDetailViewModel::kPictureSection)));
}

void PictureDetailContentView::pictureDetailShare() {
  if (auto picture = pictureViewModel()->pictureModel())
    ShareManager::sharedManager()->showShareSheetWithPicture(picture);
}

// Closes the first TagInputView found among the app window's subviews before the base class ends
// editing, since that input is shown on the window rather than inside this view.
bool PictureDetailContentView::endEditing(bool force) {
  if (auto window = GlobalManager::appWindow()) {
    for (const auto& subview : window->subviews()) {
      if (auto input = std::dynamic_pointer_cast<TagInputView>(subview)) {
        input->dismiss();
        break;
      }
    }
  }
  return BaseListView::endEditing(force);
}

void PictureDetailContentView::handleToolBarItemsAction(long action) {
  // The login check runs first. The range check keeps kActionEvents indexed only from 0 to kGuess,
  // and any in-range action without its own case is handled as a guess.
  if (!AccountManager::checkForLoginWithSheet() || action < 0 || action > PictureDetailToolBar::kGuess) return;
  svc::AnalyticsReporter::shared()->event(kActionEvents[action]);
  switch (action) {
    case PictureDetailToolBar::kComment: commentOnPicture(); break;
    case PictureDetailToolBar::kTag: tagPicture(); break;
    case PictureDetailToolBar::kLike: likePicture(); break;
    default: guessGoods(); break;
  }
}

void PictureDetailContentView::commentOnPicture() {
  std::weak_ptr<PictureDetailContentView> weak = std::static_pointer_cast<PictureDetailContentView>(shared_from_this());
  pictureViewModel()->openCommentPopView(std::nullopt, "", nullptr, [weak](const ui::IndexPath& path) {
    auto self = weak.lock();
    if (!self) return;
    auto collection = self->collectionView();
    auto picture = self->pictureViewModel()->pictureModel();
    // The first comment brings the section header with it: show what lies below the list.
    if (picture && picture->commentCount == 1) {
      // Example: with bounds 600 high, the rect spans y 600 to 660.
      const gfx::Rect bounds = collection->bounds();
      collection->scrollRectToVisible({0, bounds.height(), bounds.width(), kFirstCommentRectHeight}, true);
    } else {
      collection->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPosition::Bottom, true);
    }
  });
}

void PictureDetailContentView::tagPicture() {
  auto picture = pictureViewModel()->pictureModel();
  if (!picture) return;
  auto collection = collectionView();
  // Scrolls the top of the list into view, where the header cell and its tag cloud are.
  collection->scrollRectToVisible({0, 0, collection->bounds().width(), 10}, true);
  if (auto header = headerCell()) header->updateTags(std::nullopt);
  // With no tags left to give, the cloud is shown with the limit message and no input opens.
  if (picture->can_tag_count == 0) {
    if (auto header = headerCell()) header->showTagCloudView();
    GlobalManager::sharedManager()->showHUDWithText(PictureDetailViewModel::kTagLimitText,
                                                    PictureDetailViewModel::kTagLimitDuration);
    return;
  }
  auto window = GlobalManager::appWindow();
  if (!window) return;
  std::weak_ptr<PictureDetailContentView> weak = std::static_pointer_cast<PictureDetailContentView>(shared_from_this());
  // The input raises the counts of the picture's own records: what to put back if the send fails.
  const PictureDetailViewModel::TagListBefore before(picture->tags);
  // The tags of a send that failed are still chosen; this input holds them from now on.
  auto input = TagInputView::create(picture->tags, std::exchange(failedTagChoice_, {}));
  input->setWillDismissBlock([weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto header = self->headerCell()) header->hiddenTagCloudView();
  });
  std::weak_ptr<TagInputView> weakInput = input;
  // The snapshot is captured by value and the input only weakly, because the input stores this
  // block.
  input->setSendTagActionBlock([weak, weakInput, before](const std::string& ids, const ModelList<TagModel>& tags) {
    auto self = weak.lock();
    if (!self) return;
    auto input = weakInput.lock();
    // The choice is read when the send starts, so a failed send can reopen with exactly these tags
    // even after the input has closed.
    const ModelList<TagModel> chosen = input ? input->selectedTags() : ModelList<TagModel>();
    if (auto header = self->headerCell()) header->updateTags(tags);
    self->pictureViewModel()->sendTag(ids, tags, before, [weak, chosen](bool success) {
      auto self = weak.lock();
      // Given: the next input starts empty. Not given: the next one opens with them chosen.
      if (self) self->failedTagChoice_ = success ? ModelList<TagModel>() : chosen;
      // The success notice shows even when the view has gone.
      if (success) return showPictureScoreNotice(kTagNotice);
      // The tags were not given: the cloud shows the picture's list as it is again.
      auto picture = self ? self->pictureViewModel()->pictureModel() : nullptr;
      auto header = self ? self->headerCell() : nullptr;
      if (!picture || !header) return;
      header->updateTags(picture->tags);
      header->hiddenTagCloudView();
    });
  });
  input->showInView(*window);
}

void PictureDetailContentView::likePicture() {
  auto model = pictureViewModel();
  auto picture = model->pictureModel();
  // Nothing happens for a missing picture or one already liked, so a second press cannot count
  // twice.
  if (!picture || picture->has_liked) return;
  const auto me = AccountManager::sharedManager()->userModel();
  // The like is counted on the picture object and redrawn before the request is sent.
  GlobalManager::countLike(*picture, me);
  model->setPictureModel(picture);
  collectionView()->reloadData();
  model->forgetStoredPicture();
  std::weak_ptr<PictureDetailContentView> weak = std::static_pointer_cast<PictureDetailContentView>(shared_from_this());
  // The callback keeps the picture and the user, so it can undo the count on that same object even
  // after this view has gone.
  GlobalManager::sharedManager()->likeForPicture(picture, [weak, picture, me](bool success) {
    if (success) return showPictureScoreNotice(kLikeNotice);
    // Not liked after all: the picture shows as it was, and the button can be pressed again.
    GlobalManager::uncountLike(*picture, me);
    GlobalManager::sharedManager()->showLikeFailed();
    auto self = weak.lock();
    // Redraws only when the page still shows this very picture object. After a reload, the undo
    // touches only the old object.
    if (!self || self->pictureViewModel()->pictureModel() != picture) return;
    self->pictureViewModel()->setPictureModel(picture);
    self->collectionView()->reloadData();
  });
}

void PictureDetailContentView::guessGoods() {
  auto picture = pictureViewModel()->pictureModel();
  if (!picture) return;
  // canPin picks the branch. A value of 2 opens the guess screen, and any other non-zero value
  // shows the review warning. A value of 0 toggles the pin button when the picture has goods and
  // otherwise shows kPrivateGoodsWarning.
  if (picture->canPin == 2) {
    // The guess may be taken after this page has gone: its stored state must not outlive it.
    pictureViewModel()->forgetStoredPicture();
    if (auto router = ScreenRouter::shared())
      GlobalManager::sharedManager()->pushOnCurrentNavigation(router->picturePinScreen(picture));
  } else if (picture->canPin != 0) {
    showPictureWarningNotice(kReviewWarning);
  } else if (!picture->goods_list.empty()) {
    if (auto header = headerCell()) header->pinButton()->setHidden(!header->pinButton()->isHidden());
  } else {
    showPictureWarningNotice(kPrivateGoodsWarning);
  }
}

void PictureDetailContentView::picturePinFinishedNotification(const fnd::Notification& notification) {
  auto guessed = notification.objectAs<PictureModel>();
  auto model = pictureViewModel();
  // Ignores notifications with no picture or no id, and those for other pictures.
  if (!guessed || !guessed->picid || guessed->picid != model->pictureId()) return;
  // A load since the guess screen opened may have stored the picture as open for guesses.
  model->forgetStoredPicture();
  const auto& me = AccountManager::sharedManager()->userModel();
  // The guess counts as the user's own only when the owner and the current user both exist and
  // their ids match. A missing id on either side never matches.
  const bool own = guessed->owner && guessed->owner->didudozed && me && me->didudozed == guessed->owner->didudozed;
  if (own) {
    // For the user's own picture, the returned model is taken as is and only the picture item
    // reloads.
    model->setPictureModel(guessed);
    (void)collectionView()->reloadItemsAtIndexPaths(
        {ui::IndexPath::forItem(0, PictureDetailViewModel::kPictureSection)});
    return;
  }
  // For anyone else the picture is set to 1, so a later guess press on it falls through to the
  // review warning.
  guessed->canPin = 1;
  model->setPictureModel(guessed);
  // The banner waits kGuessNoticeDelay and goes to whichever screen is current at that moment. It
  // captures nothing from this view.
  fnd::DispatchQueue::main().after(kGuessNoticeDelay, [] {
    svc::NotificationBanners::shared()->showNotificationInViewController(
        GlobalManager::sharedManager()->currentViewController(), kGuessTitle, std::string(kGuessSubtitle),
        svc::NotificationBannerType::Success);
  });
}

}  // namespace kv
