#pragma once
// The signed-in user's profile editor, "修改个人资料": cover and avatar picked from the album or
// taken with the camera, cut square, scaled, written as JPEG into the temporary folder and
// stored at once; name, introduction and tags changed on the field editor. Nothing reaches the
// server before "保存修改", which sends every pending change in one "user_update" and, when it
// is accepted, posts the changed fields with NotificationUpdateUserModel and leaves. Leaving with
// a field change not yet saved asks first. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "base/BaseViewController.h"
#include "camera/CropImageController.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/button.h"
#include "profile/EditInfoContentView.h"
#include "profile/EditInfoDraft.h"
#include "profile/WriteInfoViewController.h"
#include "services/album_picker/album_picker.h"
#include "services/camera_picker/camera_still_picker.h"

namespace kv {

class EditInfoViewController : public BaseViewController,
                               public svc::AlbumPickerDelegate,
                               public svc::CameraStillPickerDelegate,
                               public CropImageControllerDelegate,
                               public WriteInfoViewControllerDelegate {
 public:
  static constexpr char kTitle[] = "修改个人资料";
  static constexpr char kSaveTitle[] = "保存修改";
  static constexpr char kCoverSheetTitle[] = "更换背景图";
  static constexpr char kAvatarSheetTitle[] = "更换头像";
  static constexpr char kAlbumTitle[] = "从相册选择";
  static constexpr char kCameraTitle[] = "拍照";
  static constexpr char kCancelTitle[] = "取消";
  static constexpr char kLeaveTitle[] = "不保存";
  static constexpr char kUploadingText[] = "图片上传中...";
  static constexpr char kUploadedText[] = "图片上传成功";
  static constexpr char kUploadFailedText[] = "图片上传失败";
  static constexpr char kSavingText[] = "保存中...";
  static constexpr char kNoCameraTitle[] = "提示";
  static constexpr char kNoCameraMessage[] = "您的设备不支持摄像功能";
  static constexpr char kNoCameraButton[] = "确定";
  static constexpr double kMessageDuration = 2;
  static constexpr double kPopDelay = 1;
  static constexpr double kJPEGQuality = 0.7;
  static constexpr char kSaveEndpoint[] = "user_update";
  static constexpr long kSavedCode = 3;
  static constexpr double kSaveButtonHeight = 44;

  // init: the editor of the signed-in user.
  EditInfoViewController();
  ~EditInfoViewController() override;
  std::string className() const override { return "EditInfoViewController"; }

  void viewDidLoad() override;
  // Asks before leaving while a field change is unsaved; otherwise leaves as every screen does.
  void backItemPressed(ui::Control* sender) override;

  const std::shared_ptr<EditInfoContentView>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::Button>& saveButton() const { return saveButton_; }
  // Which picture the current pick is for.
  EditInfoDraft::Picture editInfoType() const { return editInfoType_; }
  // A field editor reported a change not saved yet.
  bool isNotSave() const { return isNotSave_; }
  // The pending changes and each picture's stored address.
  const EditInfoDraft& draft() const { return draft_; }

  // Installs the form's item action (holding the screen weakly).
  void handleEditInfoItemAction();
  // What a tap on a part of the form does (items of EditInfoContentView).
  void editInfoItemAction(long item);
  // The picture sheet titled `title`: "取消", "从相册选择", "拍照".
  void showSelectPhotoSheetWithTitle(const std::string& title);
  // The sheets' one handler, by the tapped button's title.
  void actionSheetClickedButtonWithTitle(const std::string& title);

  // The album road: nothing while the library is closed to the app, else the picker.
  void selectPhotoFromAlbum();
  void albumPickerDidSelectAsset(svc::AlbumPickerController& picker, const svc::PhotoAssetPtr& asset) override;
  void albumPickerDidCancel(svc::AlbumPickerController& picker) override;

  // The camera road: the alert on a phone without a camera, nothing while the camera is closed
  // to the app, else the still picker over the navigation controller.
  void takePhotoWithCamera();
  // The accepted still, upright: the picker goes, then the crop screen comes as the root of a
  // navigation controller of its own.
  void cameraStillPicker(svc::CameraStillPickerController& picker, const gfx::ImagePtr& image) override;
  void cameraStillPickerDidCancel(svc::CameraStillPickerController& picker) override;

  // The cut square: scaled for its picture, shown on the form, written and stored.
  void cropViewController(CropImageController& controller, const gfx::ImagePtr& image) override;
  // Writes `image` as JPEG into the temporary folder and stores it in its picture's bucket.
  void saveImage(const gfx::ImagePtr& image);

  // A field editor's result.
  void writeInfoViewController(WriteInfoViewController& editor, const WriteInfoResult& info) override;

  // "保存修改". When its answer is lost, the signed-in user's profile is read back first: saved
  // when the server holds the changes.
  void editSaveButtonPressed();

 private:
  std::weak_ptr<EditInfoViewController> weakSelf();
  void showCropScreen(const gfx::ImagePtr& image, const std::shared_ptr<ui::NavigationController>& pushOnto);
  void pushWriteInfo(int index);
  void showUploadAnswer(bool success);
  void saveAnswered(std::optional<long> code);

  std::shared_ptr<EditInfoContentView> contentView_;
  std::shared_ptr<ui::Button> saveButton_;
  EditInfoDraft::Picture editInfoType_ = EditInfoDraft::Picture::Cover;
  bool isNotSave_ = false;
  EditInfoDraft draft_;
  // The album picker while it reads its groups (nothing else holds it before it is shown).
  std::shared_ptr<svc::AlbumPickerController> loadingPicker_;
};

}  // namespace kv
