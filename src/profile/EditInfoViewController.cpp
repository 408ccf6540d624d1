/*
 * Runs the profile editor. It shows an EditInfoContentView with a save button over its bottom,
 * turns each item tap into a photo sheet or a pushed field editor, and keeps pending changes in
 * draft_. A picture goes from album or camera to cropping, scaling, a temporary JPEG and an
 * upload, and the upload's address is recorded in draft_. Field editors hand back values that go
 * both into draft_ and into the profile the form shows. Saving posts draft_'s parameters; on
 * success it posts the update notice, drops stale cached pictures and pops the screen. The
 * closures it hands out hold only a weak reference and do nothing once the controller is gone.
 */
#include "profile/EditInfoViewController.h"

#include <filesystem>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/ServerReadBack.h"
#include "Managers/UploadManager.h"
#include "base/ImageAddress.h"
#include "base/ImageHelpers.h"
#include "base/KVNavigationController.h"
#include "base/PhotoResize.h"
#include "base/Style.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/screen.h"
#include "services/camera/camera_service.h"
#include "services/hud/progress_hud.h"
#include "services/photo_library/photo_library.h"
#include "services/web_image/web_image_manager.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

// The status bar and the navigation bar above the form.
constexpr double kBarsHeight = 20 + 44;

using Picture = EditInfoDraft::Picture;

std::shared_ptr<svc::ProgressHUD> showOverlay(ui::View& view, const std::string& text) {
  auto hud = svc::ProgressHUD::showHUDAddedTo(view, true);
  // The overlay removes itself from its superview once hidden, so hidden overlays do not pile up.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setLabelText(text);
  return hud;
}

// Turns the front overlay of `view` into `text` alone and takes it down after `delay`.
void finishOverlay(ui::View& view, const std::string& text, double delay) {
  auto hud = svc::ProgressHUD::HUDForView(view);
  // With no overlay up, a new one is made so the message is still shown.
  if (!hud) hud = showOverlay(view, text);
  hud->setMode(svc::ProgressHUDMode::Text);
  hud->setLabelText(text);
  hud->hide(true, delay);
}

// Drops the cached copy of the picture at `address`: it no longer stands for the account.
void dropCachedPicture(const Text& address) {
  if (auto url = imageURLWithAddress(address))
    svc::WebImageManager::sharedManager()->imageCache()->removeImageForKey(svc::WebImageManager::cacheKeyForURL(*url));
}

// There is no code when the answer has no JSON object, no "code" key, or a code that is not an
// integer. saveAnswerText then shows the failure text.
std::optional<long> answerCode(const AnswerObject& answer) {
  const fnd::Value* json = answer.json();
  if (!json || !json->is_object()) return std::nullopt;
  auto code = json->find("code");
  if (code == json->end() || !code->is_number_integer()) return std::nullopt;
  return code->get<long>();
}

}  // namespace

EditInfoViewController::EditInfoViewController() = default;

EditInfoViewController::~EditInfoViewController() {
  // Takes the cover off the content view when the controller is destroyed.
  if (contentView_) removeStretchCoverView(*contentView_);
}

std::weak_ptr<EditInfoViewController> EditInfoViewController::weakSelf() {
  return std::static_pointer_cast<EditInfoViewController>(shared_from_this());
}

void EditInfoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setLeftBackItem();
  setEdgesForExtendedLayout(ui::RectEdge::None);
  const double W = view()->bounds().width();
  const double H = view()->bounds().height();

  // The form fills the view below the 64 points of bars.
  contentView_ = EditInfoContentView::create({0, 0, W, H - kBarsHeight});
  contentView_->setUserModel(AccountManager::sharedManager()->userModel());
  view()->addSubview(contentView_);

  // The button sits at the bottom of the form's area. In a view 568 high, its top is at 504 minus
  // the button's height.
  saveButton_ = std::make_shared<ui::Button>(gfx::Rect{0, H - kBarsHeight - kSaveButtonHeight, W, kSaveButtonHeight});
  saveButton_->setBackgroundColor(style::kGreen);
  saveButton_->setTitle(std::string(kSaveTitle), ui::ControlStates::Normal);
  saveButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  saveButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  auto weak = weakSelf();
  saveButton_->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->editSaveButtonPressed();
  });
  view()->addSubview(saveButton_);
  // The button lies over the form's bottom: the form scrolls its last row clear of it.
  gfx::EdgeInsets inset = contentView_->contentInset();
  inset.bottom = kSaveButtonHeight;
  contentView_->setContentInset(inset);
  // Wired last, once the form exists, so its taps reach editInfoItemAction.
  handleEditInfoItemAction();
}

void EditInfoViewController::handleEditInfoItemAction() {
  auto weak = weakSelf();
  contentView_->setEditInfoItemAction([weak](long item) {
    if (auto self = weak.lock()) self->editInfoItemAction(item);
  });
}

void EditInfoViewController::editInfoItemAction(long item) {
  switch (item) {
    // editInfoType_ is set before the sheet opens. The crop and upload steps read it later to know
    // which picture they are handling.
    case EditInfoContentView::kItemCover:
      editInfoType_ = Picture::Cover;
      showSelectPhotoSheetWithTitle(kCoverSheetTitle);
      break;
    case EditInfoContentView::kItemAvatar:
      editInfoType_ = Picture::Avatar;
      showSelectPhotoSheetWithTitle(kAvatarSheetTitle);
      break;
    case EditInfoContentView::kItemName:
      // The pending value is cleared before the editor opens. If the editor comes back with no
      // status, nothing stays pending for that field.
      draft_.updateUsername.reset();
      pushWriteInfo(WriteInfoViewController::Name);
      break;
    case EditInfoContentView::kItemIntro:
      draft_.updateDesc.reset();
      pushWriteInfo(WriteInfoViewController::Intro);
      break;
    case EditInfoContentView::kItemTags:
      draft_.updateTags.reset();
      pushWriteInfo(WriteInfoViewController::Tags);
      break;
    // Any other item number is ignored.
    default: break;
  }
}

void EditInfoViewController::pushWriteInfo(int index) {
  auto navigation = navigationController();
  if (!navigation) return;
  // The editor starts from the profile the form shows, so earlier unsaved changes appear in it.
  auto editor = std::make_shared<WriteInfoViewController>(index, contentView_->userModel());
  editor->setDelegate(weakSelf().lock());
  (void)navigation->pushViewController(editor, true);
}

void EditInfoViewController::showSelectPhotoSheetWithTitle(const std::string& title) {
  auto sheet = std::make_shared<ui::ActionSheet>(title, std::string(kCancelTitle), std::nullopt,
                                                 std::vector<std::string>{kAlbumTitle, kCameraTitle});
  auto weak = weakSelf();
  sheet->setClickHandler([weak](ui::ActionSheet& sheet, int index) {
    // The cancel title matches no branch of actionSheetClickedButtonWithTitle, so cancelling does
    // nothing.
    if (auto self = weak.lock()) self->actionSheetClickedButtonWithTitle(sheet.buttonTitleAtIndex(index));
  });
  sheet->showInView(view());
}

// This one dispatcher serves both the photo sheet and the leave sheet.
void EditInfoViewController::actionSheetClickedButtonWithTitle(const std::string& title) {
  if (title == kAlbumTitle) {
    selectPhotoFromAlbum();
  } else if (title == kCameraTitle) {
    takePhotoWithCamera();
  } else if (title == kSaveTitle) {
    editSaveButtonPressed();
  } else if (title == kLeaveTitle) {
    // Leaves without saving, and draft_ goes with the controller.
    if (auto navigation = navigationController()) (void)navigation->popViewController(true);
  }
}

void EditInfoViewController::backItemPressed(ui::Control* sender) {
  // isNotSave_ is set only when a field change comes back and is cleared when saving starts. If it
  // is not set, back leaves at once, even after a picture upload.
  if (!isNotSave_) {
    BaseViewController::backItemPressed(sender);
    return;
  }
  auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::string(kCancelTitle), std::string(kLeaveTitle),
                                                 std::vector<std::string>{kSaveTitle});
  auto weak = weakSelf();
  sheet->setClickHandler([weak](ui::ActionSheet& sheet, int index) {
    if (auto self = weak.lock()) self->actionSheetClickedButtonWithTitle(sheet.buttonTitleAtIndex(index));
  });
  sheet->showInView(view());
}

// --- Pictures --------------------------------------------------------------------------------

void EditInfoViewController::selectPhotoFromAlbum() {
  const auto status = svc::PhotoLibrary::shared()->authorizationStatus();
  // A restricted or denied photo library just returns, with no message.
  if (status == svc::PhotoAuthorizationStatus::Restricted || status == svc::PhotoAuthorizationStatus::Denied) return;
  auto picker = std::make_shared<svc::AlbumPickerController>();
  picker->setDelegate(weakSelf().lock());
  // The picker is kept while its groups load. The callback moves it out, so a second callback
  // finds nothing and returns.
  loadingPicker_ = picker;
  auto weak = weakSelf();
  picker->loadGroups([weak] {
    auto self = weak.lock();
    if (!self || !self->loadingPicker_) return;
    auto picker = std::move(self->loadingPicker_);
    auto navigation = std::make_shared<KVNavigationController>();
    navigation->setViewControllers({picker}, false);
    // Opens the first album straight away when there is one.
    if (!picker->groups().empty()) picker->showGroup(0, false);
    self->presentViewController(navigation, true);
  });
}

void EditInfoViewController::albumPickerDidSelectAsset(svc::AlbumPickerController& picker,
                                                       const svc::PhotoAssetPtr& asset) {
  auto representation = asset ? asset->fullResolutionImage()
                              : fnd::Result<svc::PhotoAsset::Representation>(fnd::Error{"profile", 1, "no photo"});
  auto navigation = picker.navigationController();
  if (!representation || !navigation) return;
  // The crop screen is pushed onto the picker's own stack, so the whole presented stack goes away
  // together after cropping.
  showCropScreen(
      fixOrientation(representation->image->withOrientation(representation->orientation, representation->scale)),
      navigation);
}

void EditInfoViewController::albumPickerDidCancel(svc::AlbumPickerController& picker) {
  if (auto navigation = picker.navigationController()) (void)navigation->dismissViewController(true);
}

void EditInfoViewController::takePhotoWithCamera() {
  if (!svc::CameraStillPickerController::isCameraAvailable()) {
    // With no camera an alert is shown; a restricted or denied camera below just returns.
    std::make_shared<ui::AlertView>(kNoCameraTitle, kNoCameraMessage, std::string(kNoCameraButton))->show();
    return;
  }
  const auto status = svc::CameraService::shared()->authorizationStatus();
  if (status == svc::CameraAuthorizationStatus::Restricted || status == svc::CameraAuthorizationStatus::Denied) return;
  auto navigation = navigationController();
  if (!navigation) return;
  auto picker = std::make_shared<svc::CameraStillPickerController>();
  picker->setDelegate(weakSelf().lock());
  (void)navigation->presentViewController(picker, true);
}

void EditInfoViewController::cameraStillPicker(svc::CameraStillPickerController& picker, const gfx::ImagePtr& image) {
  auto weak = weakSelf();
  // The crop screen comes once the picker has gone: only one screen is presented at a time.
  gfx::ImagePtr upright = image ? fixOrientation(image) : nullptr;
  const bool dismissing = picker.dismissViewController(true, [weak, upright] {
    if (auto self = weak.lock()) self->showCropScreen(upright, nullptr);
  });
  // When the picker is not dismissing, its completion will not run, so the crop screen is shown
  // here instead.
  if (!dismissing) showCropScreen(upright, nullptr);
}

void EditInfoViewController::cameraStillPickerDidCancel(svc::CameraStillPickerController& picker) {
  (void)picker.dismissViewController(true);
}

void EditInfoViewController::showCropScreen(const gfx::ImagePtr& image,
                                            const std::shared_ptr<ui::NavigationController>& pushOnto) {
  if (!image) return;
  // The crop is a square as wide as the screen, for example 320 by 320.
  const double side = ui::Screen::main().bounds().width();
  auto crop = std::make_shared<CropImageController>(image, gfx::Size{side, side}, weakSelf().lock());
  if (pushOnto) {
    (void)pushOnto->pushViewController(crop, true);
    return;
  }
  auto navigation = std::make_shared<KVNavigationController>();
  navigation->setViewControllers({crop}, false);
  // After the camera there is no stack left to push onto, so a new one is presented.
  presentViewController(navigation, true);
}

void EditInfoViewController::cropViewController(CropImageController&, const gfx::ImagePtr& image) {
  const Picture picture = editInfoType_;
  const int pixels = EditInfoDraft::spec(picture).pixels;
  // Avatars are scaled to 300 by 300 and covers to 640 by 640. A null image or a failed scale goes
  // straight to the dismissal.
  if (auto scaled = image ? scaleToSize(image, {double(pixels), double(pixels)}) : nullptr) {
    if (picture == Picture::Avatar) {
      // Stops any web load still running, so it cannot replace the picked picture.
      svc::cancelBackgroundImageLoad(*contentView_->avatarButton(), ui::ControlStates::Normal);
      contentView_->avatarButton()->setBackgroundImage(scaled, ui::ControlStates::Normal);
    } else if (auto cover = contentView_->coverView()) {
      svc::cancelCurrentImageLoad(*cover);
      cover->setImage(scaled);
    }
    // The new picture is shown at once, before its upload finishes.
    saveImage(scaled);
  }
  (void)dismissViewController(true);
}

void EditInfoViewController::saveImage(const gfx::ImagePtr& image) {
  const Picture picture = editInfoType_;
  showOverlay(*view(), kUploadingText);
  const auto& me = AccountManager::sharedManager()->userModel();
  // With no signed-in user, the file name is made from an empty string.
  const std::string fileName = EditInfoDraft::pictureFileName(me ? me->didudozed.value_or("") : "", picture);
  const std::filesystem::path file = fnd::Sandbox::tmp() / fileName;
  auto jpeg = image->jpegData(kJPEGQuality);
  // A failed JPEG encode becomes a failed write status, so one branch handles both failures.
  const fnd::Status written = jpeg ? fnd::files::writeAtomically(
                                         file,
                                         std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))
                                   : fnd::Status(jpeg.error());
  if (!written) {
    // Nothing to store: the overlay must not stay up over the form.
    finishOverlay(*view(), kUploadFailedText, kMessageDuration);
    return;
  }
  auto weak = weakSelf();
  UploadManager::sharedManager()->uploadPhotoFile(
      file.string(), std::string(EditInfoDraft::spec(picture).bucket), [weak, picture, fileName](bool success) {
        auto self = weak.lock();
        if (!self) return;
        // The address is built from the same file name that was uploaded. A failure clears only
        // this picture's earlier address.
        self->draft_.pictureUploaded(picture, success, EditInfoDraft::publicAddress(picture, fileName));
        self->showUploadAnswer(success);
      });
}

void EditInfoViewController::showUploadAnswer(bool success) {
  finishOverlay(*view(), success ? kUploadedText : kUploadFailedText, kMessageDuration);
}

// --- Fields ----------------------------------------------------------------------------------

void EditInfoViewController::writeInfoViewController(WriteInfoViewController& editor, const WriteInfoResult& info) {
  // A null profile is replaced by an empty one, so its fields can be set.
  auto shown = contentView_->userModel() ? contentView_->userModel()->copy() : std::make_shared<UserModel>();
  if (!info.status) {
    // Nothing is pending for the field any more: the form shows the account's value again.
    const auto& me = AccountManager::sharedManager()->userModel();
    // Only the name and introduction are restored; for tags, the form keeps what it showed.
    if (editor.index() == WriteInfoViewController::Name) shown->username = me ? me->username : Text();
    if (editor.index() == WriteInfoViewController::Intro) shown->desc = me ? me->desc : Text();
    contentView_->setUserModel(shown);
    return;
  }
  isNotSave_ = true;
  // Only one field is taken from each result: tags first, then name, then introduction.
  if (info.tags) {
    draft_.updateTags = *info.tags;
    shown->tags = *info.tags;
  } else if (info.username) {
    draft_.updateUsername = *info.username;
    shown->username = *info.username;
  } else if (info.desc) {
    draft_.updateDesc = *info.desc;
    shown->desc = *info.desc;
  }
  contentView_->setUserModel(shown);
}

// --- Saving ----------------------------------------------------------------------------------

void EditInfoViewController::editSaveButtonPressed() {
  // Cleared as soon as the save starts, so the leave sheet no longer appears even if the save then
  // fails.
  isNotSave_ = false;
  showOverlay(*view(), kSavingText);
  auto weak = weakSelf();
  auto account = AccountManager::sharedManager();
  // The draft's changes are laid over the account's sign-in parameters.
  const fnd::Value parameters = draft_.saveParameters(account->signInParameters());
  // The profile as the account held it when the save went out.
  auto before = account->userModel() ? account->userModel()->copy() : nullptr;
  KVHTTPRequest::manager()->postRequest(
      kSaveEndpoint, parameters,
      [weak](const AnswerObject& answer) {
        if (auto self = weak.lock()) self->saveAnswered(answerCode(answer));
      },
      [weak](const fnd::Error&) {
        // A transport error shows the generic failure text, the same as an answer with no code.
        if (auto self = weak.lock()) self->saveAnswered(std::nullopt);
      },
      // A lost answer: the profile the server holds says whether it was saved.
      {.readBack = readBackProfileUpdate(parameters, std::move(before)), .carriedOut = [weak](const fnd::Value&) {
         // A read-back showing the change was carried out counts as a success.
         if (auto self = weak.lock()) self->saveAnswered(kSavedCode);
       }});
}

void EditInfoViewController::saveAnswered(std::optional<long> code) {
  finishOverlay(*view(), EditInfoDraft::saveAnswerText(code), kMessageDuration);
  // Any other code only shows its text; the screen stays and draft_ keeps its changes.
  if (code != kSavedCode) return;
  const fnd::Value notice = draft_.noticeDictionary();
  if (const auto& me = AccountManager::sharedManager()->userModel()) {
    // The cached copies are dropped at the account's current, old addresses, before the notice
    // announces the new ones.
    if (notice.contains("icon")) dropCachedPicture(me->icon);
    if (notice.contains("background")) dropCachedPicture(me->background);
  }
  fnd::NotificationCenter::defaultCenter()->post(NotificationUpdateUserModel, notice);
  auto weak = weakSelf();
  // The pop is put off by kPopDelay after the message is shown, and is skipped if the controller
  // or its navigation is gone by then.
  fnd::RunLoop::main().postDelayed(kPopDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto navigation = self->navigationController()) (void)navigation->popViewController(true);
  });
}

}  // namespace kv
