/*
 * Builds the topic page in viewDidLoad from either a topic or its id, then reacts to two
 * notifications. Each topic list answer, after 0.2 s, reveals the take-photo button, starts the
 * tip bobbing, retitles the page and prefetches the topic's picture. Each upload into a topic
 * attaches a banner and later puts the new picture first. The bar's right item swaps between the
 * open and close sort items while the chooser is shown or hidden. The take-photo button writes the
 * hand-off values into user defaults before presenting the camera.
 */
#include "feeds/topic/TopicDetailViewController.h"

#include "Managers/AppConstants.h"
#include "base/ImageAddress.h"
#include "base/ScreenRouter.h"
#include "base/Style.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "publish/PhotoUploadFollowing.h"
#include "services/analytics/analytics_reporter.h"
#include "services/web_image/web_image_manager.h"

namespace kv {

namespace {

constexpr double kTakePhotoBottom = 8;
constexpr double kTipGap = 4;
constexpr double kTipRise = 10;
constexpr double kTipDuration = 1.0;

}  // namespace

TopicDetailViewController::TopicDetailViewController(std::shared_ptr<TopicModel> topicModel)
    : topicModel_(std::move(topicModel)), topicId_(topicModel_ ? topicModel_->tid : Text()) {}

TopicDetailViewController::TopicDetailViewController(Text topicId) : topicId_(std::move(topicId)) {}

void TopicDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();

  // The tokens go with this screen, so no observer outlives it.
  auto center = fnd::NotificationCenter::defaultCenter();
  // The helper captures `center` by reference, so it is only used inside this method; each handler
  // is a member pointer called on this controller.
  auto observe = [&](const char* name, void (TopicDetailViewController::*handler)(const fnd::Notification&)) {
    observers_.push_back(center->addObserver(
        name, [this, handler](const fnd::Notification& notification) { (this->*handler)(notification); }));
  };
  observe(notificationPhotoUploadInTopic, &TopicDetailViewController::photoUploadNotification);
  observe(TopicDetailRequestFinished, &TopicDetailViewController::requestFinishedNotification);

  const gfx::Rect area = view()->bounds();
  // With a model the title and list come from it at once; with only an id the title stays "话题"
  // until an answer names the topic.
  if (topicModel_) {
    setTitle(topicModel_->theme_name.value_or(""));
    detailView_ = std::make_shared<TopicDetailView>(area, topicModel_);
    view()->addSubview(detailView_);
    // The take-photo button exists only on this branch, so a page opened by id never gets one,
    // even after an answer.
    if (topicModel_->can_join) {
      takephotoButton_ = std::make_shared<ui::Button>();
      takephotoButton_->setImage(gfx::Image::named("camera_takephoto_red"), ui::ControlStates::Normal);
      takephotoButton_->sizeToFit();
      std::weak_ptr<ui::ViewController> weak = weak_from_this();
      takephotoButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                                  fnd::weakBind(this, &TopicDetailViewController::topicTakePhotoButtonPressed));
      view()->addSubview(takephotoButton_);
      // Stays hidden until requestFinishedNotification shows it.
      takephotoButton_->setHidden(true);
      const gfx::Size size = takephotoButton_->frame().size;
      // Centred horizontally, its bottom 8 points above the view's bottom.
      takephotoButton_->setFrame(
          {(area.width() - size.width) / 2, area.height() - size.height - kTakePhotoBottom, size.width, size.height});
      // The tip is made only while kShowCameraTip is NO; it sits centred 4 points above the
      // button, hidden until an answer starts its bobbing.
      if (!fnd::UserDefaults::standard()->boolForKey(kShowCameraTip)) {
        auto tip = cameraTipView();
        view()->addSubview(tip);
        tip->setHidden(true);
        const gfx::Size tipSize = tip->frame().size;
        tip->setFrame({(area.width() - tipSize.width) / 2, takephotoButton_->frame().minY() - kTipGap - tipSize.height,
                       tipSize.width, tipSize.height});
      }
    }
  } else {
    setTitle(kIdTitle);
    detailView_ = std::make_shared<TopicDetailView>(area, topicId_);
    view()->addSubview(detailView_);
  }

  // Ids 1 to 3 get neither sort item nor chooser; sortView_ then stays null and the open and close
  // handlers return at once.
  if (TopicDetailViewModel::offersHeatOrder(topicId_)) {
    navigationItem()->setRightBarButtonItem(openSortItem());
    // The chooser covers the view below y = 64, so a tap on its backdrop reaches
    // closeSortButtonPressed.
    sortView_ = std::make_shared<TopicDetailSortView>(gfx::Rect{0, 64, area.width(), area.height() - 64});
    sortView_->addAction(this, ui::ControlEvent::TouchUpInside,
                         fnd::weakBind(this, &TopicDetailViewController::closeSortButtonPressed));
    view()->addSubview(sortView_);
    sortView_->setSortTypeSelectedBlock(
        fnd::weakBind(this, [](TopicDetailViewController& self, unsigned long sortType) {
          // openSortButton_ already exists here, because openSortItem() was called above before
          // any choice can happen. The selected state shows the heat icon.
          self.openSortButton_->setSelected(sortType == TopicDetailViewModel::kSortHot);
          // The chooser hides itself after a choice, so the bar goes back to the open item; the
          // list reloads only if the order changed.
          self.navigationItem()->setRightBarButtonItem(self.openSortItem());
          self.detailView_->requestWithSortType(sortType);
        }));
  }
  handleTopicDetailViewCellSelectAction();
}

void TopicDetailViewController::handleTopicDetailViewCellSelectAction() {
  detailView_->setDidSelectCellAction(
      fnd::weakBind(this, [](TopicDetailViewController& self, const ui::IndexPath& indexPath, const RowList& rows) {
        auto router = ScreenRouter::shared();
        // Without a router no pager opens.
        if (!router) return;
        ModelList<PictureModel> pictures;
        // indexPath.item() counts over all rows, so it points at the right picture only while
        // every row is a PictureModel.
        for (const auto& row : rows)
          if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) pictures.push_back(picture);
        auto pager = router->picturePagerScreen(pictures, indexPath.item(), self.topicId_);
        if (auto navigation = self.navigationController()) navigation->pushViewController(pager, true);
      }));
}

void TopicDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void TopicDetailViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

const ui::BarButtonItemPtr& TopicDetailViewController::openSortItem() {
  // Made once; later calls return the same item, so the button keeps its selected state across bar
  // swaps.
  if (openSortItem_) return openSortItem_;
  openSortButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, 56, 30});
  openSortButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  openSortButton_->setTitle(kSortTitle, ui::ControlStates::Normal);
  openSortButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  openSortButton_->setTitleColor(style::kText, ui::ControlStates::Normal);
  openSortButton_->setImage(gfx::Image::named("topic_sort_time"), ui::ControlStates::Normal);
  openSortButton_->setImage(gfx::Image::named("topic_sort_hot"), ui::ControlStates::Selected);
  openSortButton_->setImageEdgeInsets({0, 40, 0, 0});
  // In the 56-point-wide button the image moves 40 points right and the title 16 points left,
  // putting the icon after the title.
  openSortButton_->setTitleEdgeInsets({0, -16, 0, 0});
  openSortButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                             fnd::weakBind(this, &TopicDetailViewController::openSortButtonPressed));
  openSortItem_ = ui::BarButtonItem::withCustomView(openSortButton_);
  return openSortItem_;
}

const ui::BarButtonItemPtr& TopicDetailViewController::closeSortItem() {
  // Made once, like the open item.
  if (closeSortItem_) return closeSortItem_;
  auto button = std::make_shared<ui::Button>();
  button->setImage(gfx::Image::named("topic_sort_close"), ui::ControlStates::Normal);
  button->sizeToFit();
  button->addAction(this, ui::ControlEvent::TouchUpInside,
                    fnd::weakBind(this, &TopicDetailViewController::closeSortButtonPressed));
  closeSortItem_ = ui::BarButtonItem::withCustomView(button);
  return closeSortItem_;
}

const std::shared_ptr<ui::ImageView>& TopicDetailViewController::cameraTipView() {
  if (!cameraTipView_) {
    cameraTipView_ = std::make_shared<ui::ImageView>(gfx::Image::named("topic_create_tip"));
    cameraTipView_->sizeToFit();
  }
  return cameraTipView_;
}

void TopicDetailViewController::openSortButtonPressed() {
  if (!sortView_) return;
  sortView_->show();
  navigationItem()->setRightBarButtonItem(closeSortItem());
}

void TopicDetailViewController::closeSortButtonPressed() {
  if (!sortView_) return;
  sortView_->hide();
  navigationItem()->setRightBarButtonItem(openSortItem());
}

void TopicDetailViewController::requestFinishedNotification(const fnd::Notification&) {
  // A strong reference keeps the controller alive until the delayed block has run, even if the
  // page is left first.
  auto self = std::static_pointer_cast<TopicDetailViewController>(shared_from_this());
  // The name alone is observed, so an answer from any topic list, not only this page's, runs this.
  fnd::DispatchQueue::main().after(kAnswerFollowUpDelay, [self] {
    if (self->takephotoButton_) self->takephotoButton_->setHidden(false);
    // The tip bobs only while kShowCameraTip is NO; the take-photo button sets it.
    if (!fnd::UserDefaults::standard()->boolForKey(kShowCameraTip)) self->showCameraTipAnimation();
    // The topic is read from the view model, which takes it from the answer, so a page opened by
    // id gets its name here.
    const auto& topic = self->detailView_->topicViewModel()->topicModel();
    if (!topic) return;
    self->setTitle(topic->theme_name.value_or(""));
    // The share card of the topic looks for its picture in the image cache under this address.
    const int side = static_cast<int>(ui::Screen::main().bounds().width()) * 2;
    if (auto url = imageURLWithAddress(topic->theme_pic_src, side, side))
      svc::WebImageManager::sharedManager()->downloadImageWithURL(*url, svc::WebImageOption::None, {}, {});
  });
}

void TopicDetailViewController::showCameraTipAnimation() {
  auto tip = cameraTipView();
  tip->setHidden(false);
  const gfx::Point position = tip->layer().position();
  // The tip moves from 10 points above its rest position down to it and back, 1 s each way,
  // forever.
  ui::BasicAnimation bob("position");
  bob.fromValue = gfx::Point{position.x, position.y - kTipRise};
  bob.toValue = position;
  bob.duration = kTipDuration;
  bob.autoreverses = true;
  bob.repeatCount = ui::kRepeatForever;
  tip->layer().addAnimation(bob, kTipAnimationKey);
}

void TopicDetailViewController::topicTakePhotoButtonPressed() {
  auto defaults = fnd::UserDefaults::standard();
  // The tip is removed for good on the first press and the flag keeps it from being built again.
  if (!defaults->boolForKey(kShowCameraTip)) {
    auto tip = cameraTipView();
    tip->layer().removeAllAnimations();
    tip->removeFromSuperview();
    defaults->setBool(kShowCameraTip, true);
  }
  // The hand-off values are all written before the camera screen is made and presented.
  defaults->setBool(UDKeyNameUploadInTopic, true);
  if (const auto& topic = detailView_->topicViewModel()->topicModel()) {
    fnd::Value data = fnd::Value::object();
    // A missing id or name is stored as null instead of being left out.
    data["id"] = topic->tid ? fnd::Value(*topic->tid) : fnd::Value(nullptr);
    data["name"] = topic->theme_name ? fnd::Value(*topic->theme_name) : fnd::Value(nullptr);
    defaults->setObject(UDKeyNameTopicData, data);
  }
  defaults->setBool(UDKeyNameCreateTopic, false);
  svc::AnalyticsReporter::shared()->event(kCameraEvent);
  auto router = ScreenRouter::shared();
  // Without a router the defaults are still written but no camera opens.
  if (!router) return;
  auto camera = ui::NavigationController::withRootViewController(router->cameraScreen());
  if (auto navigation = navigationController()) navigation->presentViewController(camera, true);
}

std::shared_ptr<PhotoUploadProgressView> TopicDetailViewController::uploadBanner() {
  auto banner = uploadBanner_.lock();
  // The banner is returned only while it still exists and is still a subview of this page's view;
  // otherwise null.
  return banner && banner->superview() == view().get() ? banner : nullptr;
}

void TopicDetailViewController::photoUploadNotification(const fnd::Notification& notification) {
  auto self = std::static_pointer_cast<TopicDetailViewController>(shared_from_this());
  // The banner still on the page is passed to follow, and whatever follow returns becomes the new
  // weak link; the callback holds the controller strongly.
  uploadBanner_ = PhotoUploadFollowing::follow(
      view(), PhotoUploadFollowing::photoOf(notification), uploadBanner(),
      [self](const std::shared_ptr<PictureModel>& picture) { self->detailView_->insertNewPictureModel(picture); });
}

}  // namespace kv
