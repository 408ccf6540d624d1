/*
 * Runs the publish screen. viewDidLoad adds the "发布" button and the form. A press goes through
 * rightSendButtonPressed to handleUploadPhotoData. That writes the JPEG to a temporary file named
 * by photoId, builds the picture record and goods item from the form and user defaults, and gives
 * them to UploadManager. It then dismisses the camera and posts the upload notification. sending_
 * is set only once the file is written and is not cleared here, so a controller publishes at most
 * once. The create-topic flag, topic data, saved text and upload-in-topic flag are shared with
 * other screens through user defaults.
 */
#include "publish/SendPhotoViewController.h"

#include <cstdio>
#include <random>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GPSManager.h"
#include "Managers/GlobalManager.h"
#include "Managers/UploadManager.h"
#include "platform/foundation/date.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/analytics/analytics_reporter.h"
#include "services/photo_library/photo_library.h"
#include "watermark/WatermarkManager.h"

namespace kv {

namespace {

// A missing Text and an empty one both count as empty.
bool nonEmpty(const Text& text) { return text && !text->empty(); }

}  // namespace

SendPhotoViewController::SendPhotoViewController(gfx::ImagePtr image, Text photoTitle, Text pinText,
                                                 gfx::Point pinPosition, long goodsType,
                                                 std::shared_ptr<GoodsModel> goodsModel)
    : image_(std::move(image)),
      photoTitle_(std::move(photoTitle)),
      pinText_(std::move(pinText)),
      pinPosition_(pinPosition),
      goodsType_(goodsType),
      goodsModel_(std::move(goodsModel)) {}

void SendPhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setTitle(fnd::UserDefaults::standard()->boolForKey(UDKeyNameCreateTopic) ? "发布话题" : "分享");

  // Needs the controller to be owned by a shared_ptr when the view loads; the button and the goods
  // callback hold it only weakly.
  std::weak_ptr<SendPhotoViewController> weak = std::static_pointer_cast<SendPhotoViewController>(shared_from_this());
  auto send = std::make_shared<ui::Button>();
  send->setTitle("发布", ui::ControlStates::Normal);
  send->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  send->setTitleColor(kSendColor, ui::ControlStates::Normal);
  send->sizeToFit();
  send->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->rightSendButtonPressed();
  });
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(send));

  contentView_ = SendPhotoContentView::create(view()->bounds(), photoTitle_, pinText_, image_, goodsType_);
  // Only a goods item passed in from the pin step is shown; with none the goods row keeps its
  // hint.
  if (goodsModel_) contentView_->setSelectedGoodsModel(goodsModel_);
  // Another goods item takes the user back to the pin step, which keeps it.
  contentView_->setGoodsChangedAction([weak](const std::shared_ptr<GoodsModel>&) {
    auto self = weak.lock();
    // Pops only while the controller is still alive and inside a navigation controller; otherwise
    // the change has no effect here.
    if (auto navigation = self ? self->navigationController() : nullptr) navigation->popViewController(true);
  });
  view()->addSubview(contentView_);
}

void SendPhotoViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto window = ui::Window::keyWindow()) window->setStatusBarHidden(true);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void SendPhotoViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

void SendPhotoViewController::rightSendButtonPressed() {
  view()->endEditing(true);
  // Editing ends before either check, so the keyboard closes even when nothing is sent; sending_
  // is tested first, so a second tap does not bring up the login card.
  if (sending_ || !AccountManager::checkForLoginWithSheet()) return;
  svc::AnalyticsReporter::shared()->event(kPublishEvent);
  handleUploadPhotoData();
}

std::string SendPhotoViewController::photoId() {
  // Seeded once per thread from random_device.
  static thread_local std::mt19937 generator{std::random_device{}()};
  // A number from 1 to 100000.
  const unsigned number = generator() % 100000 + 1;
  char milliseconds[64];
  // The time in milliseconds printed with %f (six decimals); for number 42 and time text T the id
  // is the MD5 hex of "42" followed by T.
  std::snprintf(milliseconds, sizeof milliseconds, "%f", fnd::Date::now().timeIntervalSince1970() * 1000);
  return fnd::md5Hex(std::to_string(number) + milliseconds);
}

fnd::Value SendPhotoViewController::photoDataWithPicid(const std::string& picid) const {
  auto defaults = fnd::UserDefaults::standard();
  auto gps = GPSManager::sharedManager();
  fnd::Value photo = fnd::Value::object();
  photo["picid"] = picid;
  // An absent or empty title is sent as an empty string.
  photo["title"] = nonEmpty(photoTitle_) ? *photoTitle_ : "";
  photo["location"] = gps->cityName();
  // Before the view loads there is no form, so the typed text counts as empty.
  const std::string typed = contentView_ ? contentView_->photoDesc() : std::string();
  // The description falls back in order: the typed text, then the photo title, then the user's
  // name followed by "分享的照片".
  if (!typed.empty()) {
    photo["desc"] = typed;
  } else if (nonEmpty(photoTitle_)) {
    photo["desc"] = *photoTitle_;
  } else {
    // A user without a name shares a photo without one, never one of "(null)".
    const auto& user = AccountManager::sharedManager()->userModel();
    photo["desc"] = (user && user->username ? *user->username : std::string()) + "分享的照片";
  }
  photo["category"] = goodsType_;
  // Before the first fix the coordinate is (0, 0), which is no position of the device.
  if (gps->hasLocationFix()) {
    photo["longitude"] = gps->coordinate2D().longitude;
    photo["latitude"] = gps->coordinate2D().latitude;
  }
  // "public" is "0" while the location is shared; otherwise the key is absent.
  if (GlobalManager::sharedManager()->shareLocationEnabled()) photo["public"] = "0";
  if (auto topic = defaults->dictionaryForKey(UDKeyNameTopicData)) {
    auto id = topic->find("id");
    // The topic id is copied as stored, whether text or number; a missing or null id leaves out
    // "theme".
    if (id != topic->end() && !id->is_null()) photo["theme"] = *id;
  }
  photo["type"] = defaults->boolForKey(UDKeyNameCreateTopic) ? 1 : 0;
  return photo;
}

std::optional<fnd::Value> SendPhotoViewController::goodsDataWithPicid(const std::string& picid) const {
  if (!goodsModel_) return std::nullopt;
  fnd::Value goods = goodsModel_->toJSON();
  // The screen width is used as the photo's side: a pin at x 187.5 on a 375-wide screen gives
  // position_x 0.5.
  const double side = ui::Screen::main().bounds().width();
  goods["picid"] = picid;
  goods["category"] = goodsType_;
  goods["position_x"] = pinPosition_.x / side;
  goods["position_y"] = pinPosition_.y / side;
  return goods;
}

void SendPhotoViewController::handleUploadPhotoData() {
  // Checked again because this method is public and can be called without the button.
  if (sending_) return;
  // Runs before the write, so the recent watermark is saved even when the write fails.
  WatermarkManager::sharedManager()->saveRecentWatermark();
  const std::string picid = photoId();
  const auto file = fnd::Sandbox::tmp() / (picid + ".jpg");
  // Starts as an error so a missing image takes the failure path.
  fnd::Status written = fnd::Error{"publish", 1, "no photo to write"};
  if (image_) {
    auto jpeg = image_->jpegData(kJPEGQuality);
    written = jpeg ? fnd::files::writeAtomically(
                         file, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))
                   : fnd::Status(jpeg.error());
  }
  if (!written) {
    // The photo stays with the form, which the user can send again.
    GlobalManager::sharedManager()->showHUDWithText(kWriteFailedText, 1.5);
    return;
  }
  // Set only after a good write, so a failed write leaves "发布" usable.
  sending_ = true;
  if (GlobalManager::sharedManager()->saveWaterToAlbumEnabled())
    svc::PhotoLibrary::shared()->writeImageToSavedPhotosAlbum(image_, nullptr);

  // The feeds are shown the photo as it was written; the file itself is the pipeline's from the
  // hand-over on (it keeps a copy of its own and removes this one).
  auto readBack = gfx::Image::fromFile(file);
  // If the file cannot be read back, the notification carries a null photo.
  gfx::ImagePtr photo = readBack ? *readBack : nullptr;
  const std::vector<std::string> platforms = contentView_ ? contentView_->sharePlatforms() : std::vector<std::string>();
  UploadManager::sharedManager()->uploadSendPhotoFile(file.string(), photoDataWithPicid(picid),
                                                      goodsDataWithPicid(picid), platforms);
  // The description went with the photo; the next form starts empty.
  fnd::UserDefaults::standard()->removeObjectForKey(UDKeyNameSendText);
  // Clears the taking-photo flag before the camera closes.
  GlobalManager::sharedManager()->setIsTakingPhoto(false);

  // The upload-in-topic flag is read when announce runs, which is after the dismissal when that
  // completes.
  auto announce = [photo] {
    const bool inTopic = fnd::UserDefaults::standard()->boolForKey(UDKeyNameUploadInTopic);
    fnd::NotificationCenter::defaultCenter()->post(inTopic ? notificationPhotoUploadInTopic : notificationPhotoUpload,
                                                   photo);
  };
  // Dismissing from the navigation controller closes the whole camera stack; without one the
  // controller dismisses itself.
  std::shared_ptr<ui::ViewController> camera = navigationController();
  if (!camera) camera = shared_from_this();
  // When the dismissal reports false, announce runs at once, so the feeds are told in either case.
  if (!camera->dismissViewController(true, announce)) announce();
}

}  // namespace kv
