#include "pin/PicturePinViewController.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ServerReadBack.h"
#include "network/KVHTTPRequest.h"
#include "network/KVResponse.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/analytics/analytics_reporter.h"
#include "services/hud/progress_hud.h"

namespace kv {

namespace {

void setStatusBarStyle(ui::StatusBarStyle style) {
  if (auto window = ui::Window::keyWindow()) window->setStatusBarStyle(style);
}

// Takes `view` and its subviews off their superviews.
void takeOff(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  const auto subviews = view->subviews();
  for (const auto& subview : subviews) subview->removeFromSuperview();
  view->removeFromSuperview();
}

// What to tell the guesser when the server did not take the guess.
std::string refusalText(const AnswerObject* answer) {
  const fnd::Value* json = answer ? answer->json() : nullptr;
  if (json && json->is_object()) {
    auto message = json->find("message");
    if (message != json->end() && message->is_string() && !message->get<std::string>().empty())
      return message->get<std::string>();
  }
  return PicturePinViewController::kFailureText;
}

// Tells the picture page (and any other) that `picture` now has a guess waiting for review.
void announceGuess(const std::shared_ptr<PictureModel>& picture) {
  if (!picture) return;
  fnd::Value json = picture->toJSON();
  if (!json.is_object()) return;
  json["can_pin"] = "1";
  if (auto guessed = PictureModel::fromJSON(json))
    fnd::NotificationCenter::defaultCenter()->post(notificationPicturePinFinished, guessed.value());
}

bool accepted(const AnswerObject* answer) { return answer && KVResponse::answerStatus(*answer).value_or(false); }

// The guess state the server holds of picture `picid` ("can_pin": 2 open, 1 a guess waiting,
// 0 closed), read past the answer cache; none when it cannot be read.
void readGuessState(const std::string& picid, std::function<void(std::optional<std::int64_t>)> found) {
  readCurrentPicture(picid, [found = std::move(found)](const std::shared_ptr<PictureModel>& picture) {
    found(picture ? std::optional(picture->canPin) : std::nullopt);
  });
}

}  // namespace

double PicturePinViewController::roundedPosition(double coordinate, double screenWidth) {
  const float hundredths = static_cast<float>(coordinate / screenWidth * 100);
  const float rounded = std::round(hundredths) / 100.0f;
  // The float's shortest text read back as a double, so the body carries "0.32", not the
  // float's binary neighbourhood.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, rounded).ptr;
  return std::stod(std::string(text, end));
}

PicturePinViewController::PicturePinViewController(std::shared_ptr<PictureModel> pictureModel)
    : pictureModel_(std::move(pictureModel)) {}

PicturePinViewController::~PicturePinViewController() {
  if (photoLoad_) photoLoad_->cancel();
  removeOverlays();
}

std::weak_ptr<PicturePinViewController> PicturePinViewController::weakSelf() {
  return std::static_pointer_cast<PicturePinViewController>(shared_from_this());
}

void PicturePinViewController::removeOverlays() {
  takeOff(categoryView_);
  takeOff(pinSearchView_);
  if (progress_) progress_->removeFromSuperview();
  progress_.reset();
}

void PicturePinViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setTitle("猜物");
  auto weak = weakSelf();
  const std::int64_t category = pictureModel_ ? pictureModel_->category : 0;
  const Text owner = pictureModel_ && pictureModel_->owner ? pictureModel_->owner->username : Text();

  picturePinView_ = std::make_shared<PicturePinView>(view()->bounds(), pictureModel_);
  view()->addSubview(picturePinView_);
  // The pin view has read the photo from the disk cache.
  image_ = picturePinView_->imageView()->image();

  auto navigation = navigationController();
  pinSearchView_ = PicturePinSearchView::create(image_, owner);
  pinSearchView_->setGoodsType(category);
  if (navigation) navigation->view()->addSubview(pinSearchView_);
  pinSearchView_->setBackButtonActionEvent([weak] {
    if (auto self = weak.lock()) self->searchBack();
  });
  pinSearchView_->setCancelButtonActionEvent([weak] {
    if (auto self = weak.lock()) self->searchCancel();
  });
  pinSearchView_->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
    if (auto self = weak.lock()) self->rowPicked(indexPath, rows);
  });

  if (category < 0) {
    const gfx::Rect frame = navigation ? navigation->view()->bounds() : ui::Screen::main().bounds();
    categoryView_ = std::make_shared<PhotoCategoryView>(frame, image_, owner.value_or("") + "\n照片中分享的是", true);
    if (navigation) navigation->view()->addSubview(categoryView_);
    categoryView_->startShowWithAnimated(false);
    categoryView_->setPhotoCategorySelectBlock([weak](long answer) {
      if (auto self = weak.lock()) self->categorySelected(answer);
    });
  } else {
    goodsType_ = category;
  }

  picturePinView_->setPinActionEvent([weak](bool submit, gfx::Point point) {
    if (auto self = weak.lock()) self->pinAction(submit, point);
  });
  if (!image_) loadPhoto();
}

void PicturePinViewController::loadPhoto() {
  const auto url = pictureModel_ ? PicturePinView::photoURL(*pictureModel_) : std::nullopt;
  if (!url) return;
  // Not cached (the picture page may not have finished showing it): fetch the same copy, so
  // the photo and the overlays' backdrops appear when it comes instead of staying empty.
  auto weak = weakSelf();
  photoLoad_ = svc::WebImageManager::sharedManager()->downloadImageWithURL(
      url, svc::WebImageOption::None, nullptr,
      [weak](const gfx::ImagePtr& image, const std::optional<fnd::Error>&, svc::ImageCacheType,
             const std::optional<fnd::URL>&) {
        auto self = weak.lock();
        if (!self) return;
        self->photoLoad_.reset();
        if (image) self->showPhoto(image);
      });
}

void PicturePinViewController::showPhoto(const gfx::ImagePtr& image) {
  image_ = image;
  picturePinView_->imageView()->setImage(image);
  if (pinSearchView_) {
    pinSearchView_->backgroundView()->setImage(image);
    pinSearchView_->blurView()->setSourceImage(image);
  }
  if (categoryView_) {
    categoryView_->backgroundView()->setImage(image);
    categoryView_->blurView()->setSourceImage(image);
  }
}

void PicturePinViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (pinSearchView_ || categoryView_) setStatusBarStyle(ui::StatusBarStyle::LightContent);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void PicturePinViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

void PicturePinViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // Gone from the stack (the edge swipe does not pass through the screen's exits).
  if (!navigationController()) removeOverlays();
}

void PicturePinViewController::categorySelected(long answer) {
  if (answer == 0) {
    takeOff(pinSearchView_);
    // The chooser takes itself off.
    categoryView_.reset();
    if (auto navigation = navigationController()) navigation->popViewController(false);
    return;
  }
  pinSearchView_->setHidden(false);
  goodsType_ = answer;
  pinSearchView_->setGoodsType(answer);
}

void PicturePinViewController::searchBack() {
  if (categoryView_) {
    pinSearchView_->setHidden(true);
    categoryView_->setAlpha(1);
    categoryView_->setHidden(false);
    return;
  }
  takeOff(pinSearchView_);
  if (auto navigation = navigationController()) navigation->popViewController(false);
}

void PicturePinViewController::searchCancel() {
  pinSearchView_->cancelSearchWithCancelButton();
  if (!alreadyPinPitcure_) return;
  pinSearchView_->setHidden(true);
  setStatusBarStyle(ui::StatusBarStyle::Default);
}

void PicturePinViewController::rowPicked(const ui::IndexPath& indexPath, const RowList& rows) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return;
  auto goods = std::dynamic_pointer_cast<GoodsModel>(rows[indexPath.row]);
  if (!goods) return;
  selectedGoodsModel_ = goods;
  pinSearchView_->cancelSearchWithCancelButton();
  pinSearchView_->setHidden(true);
  alreadyPinPitcure_ = true;
  picturePinView_->handlePinSelectedCompletion(goods->title);
  setStatusBarStyle(ui::StatusBarStyle::Default);
}

void PicturePinViewController::pinAction(bool submitting, gfx::Point point) {
  if (submitting) {
    submit(point);
    return;
  }
  pinSearchView_->showSearchTableView();
  setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

fnd::Value PicturePinViewController::submissionParameters(gfx::Point point) const {
  fnd::Value parameters = fnd::Value::object();
  if (selectedGoodsModel_) {
    const fnd::Value goods = selectedGoodsModel_->toJSON();
    if (goods.is_object())
      for (const auto& [name, value] : goods.items())
        if (!value.is_null()) parameters[name] = value;
  }
  const double width = ui::Screen::main().bounds().width();
  parameters["category"] = goodsType_;
  parameters["picid"] = pictureModel_ && pictureModel_->picid ? fnd::Value(*pictureModel_->picid) : fnd::Value();
  parameters["position_x"] = roundedPosition(point.x, width);
  parameters["position_y"] = roundedPosition(point.y, width);
  // A goods item that came with its picture's state must not set the picture's.
  parameters.erase("can_pin");
  parameters.update(AccountManager::sharedManager()->signInParameters());
  return parameters;
}

void PicturePinViewController::submit(gfx::Point point) {
  if (submitting_ || !selectedGoodsModel_) return;
  svc::AnalyticsReporter::shared()->event("finishPin");
  submitting_ = true;
  picturePinView_->modifyButton()->setEnabled(false);
  if (auto navigation = navigationController()) {
    progress_ = svc::ProgressHUD::showHUDAddedTo(*navigation->view(), true);
    progress_->setRemoveFromSuperViewOnHide(true);
  }

  auto weak = weakSelf();
  const auto picture = pictureModel_;
  const std::string picid = picture && picture->picid ? *picture->picid : "";
  // Only once the server holds the guess does the picture page learn of it, even when the
  // screen has been left meanwhile.
  auto held = [weak, picture] {
    announceGuess(picture);
    if (auto self = weak.lock()) self->submissionAnswered(true, "");
  };
  auto send = [weak, held, picid, parameters = submissionParameters(point)](std::optional<std::int64_t> before) {
    // An answer lost on its way back is settled by the picture's state: a waiting guess turns
    // one open for guesses to 1. Another's guess does too, and then the server takes none, so
    // it counts as this one only when the picture was open just before (as the page showed it,
    // when that could not be read).
    auto readBack = [picid, before](KVHTTPRequest::Settle settle) {
      readGuessState(picid, [settle, before](std::optional<std::int64_t> now) {
        settle(KVHTTPRequest::outcomeOf(now.has_value(), before.value_or(2) == 2 && now == 1));
      });
    };
    KVHTTPRequest::manager()->postRequest(
        kEndpoint, parameters,
        [weak, held](const AnswerObject& answer) {
          if (accepted(&answer)) return held();
          if (auto self = weak.lock()) self->submissionAnswered(false, refusalText(&answer));
        },
        [weak](const fnd::Error&) {
          if (auto self = weak.lock()) self->submissionAnswered(false, kFailureText);
        },
        KVHTTPRequest::LostAnswer{.readBack = readBack, .carriedOut = [held](const fnd::Value&) { held(); }});
  };
  // What the server holds just before the guess goes, to judge a lost answer by; the guess goes
  // whatever this read brings, the server deciding.
  readGuessState(picid, send);
}

void PicturePinViewController::submissionAnswered(bool held, const std::string& failure) {
  submitting_ = false;
  if (progress_) progress_->hide(true);
  progress_.reset();
  // Left meanwhile (the back item, a swipe): nothing more to show or to pop.
  auto navigation = navigationController();
  if (!navigation || navigation->topViewController().get() != this) return;
  if (!held) {
    picturePinView_->modifyButton()->setEnabled(true);
    GlobalManager::sharedManager()->showHUDWithText(failure, 1.5);
    return;
  }
  removeOverlays();
  navigation->popViewController(true);
}

void PicturePinViewController::backItemPressed(ui::Control*) {
  removeOverlays();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace kv
