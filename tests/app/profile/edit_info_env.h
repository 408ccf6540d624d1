#pragma once
// What the profile editor's tests share: the publishing world (the development server with the
// sample community and its own images, standing in for the object store, 林小满 signed in, the
// app's tab bar in a window), every request the app sends recorded, and the editor opened from
// the own profile's edit item.
#include <httplib.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/action_sheet.h"
#include "profile/EditInfoViewController.h"
#include "profile/ProfileViewController.h"
#include "profile/WriteInfoViewController.h"
#include "services/album_picker/album_picker.h"
#include "services/hud/progress_hud.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/publish/publish_test_env.h"

namespace kvtest {

class EditInfoTestEnvironment : public PublishTestEnvironment {
 protected:
  std::filesystem::path imagesDir() override { return devServerImages(); }
  std::function<void(const devserver::ObservedRequest&)> requestObserver() override {
    return [recorded = recorded_](const devserver::ObservedRequest& r) {
      std::lock_guard lock(recorded->mutex);
      recorded->list.push_back(r);
    };
  }

  // The requests to `path` since the last observed() without a path (which forgets them all).
  std::vector<devserver::ObservedRequest> observed(const std::string& path = "") {
    std::lock_guard lock(recorded_->mutex);
    std::vector<devserver::ObservedRequest> out;
    if (path.empty()) {
      recorded_->list.clear();
      return out;
    }
    for (const auto& r : recorded_->list)
      if (r.path == path) out.push_back(r);
    return out;
  }
  static std::string param(const devserver::ObservedRequest& r, const std::string& key) {
    auto it = r.parameters.find(key);
    return it == r.parameters.end() ? "<none>" : it->second;
  }

  std::shared_ptr<ui::NavigationController> profileTab() {
    return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->viewControllers().at(4));
  }
  // The own profile's edit item, pressed; the editor once it is on top.
  std::shared_ptr<kv::EditInfoViewController> openEditor() {
    delegate->tabBarController()->tapTab(4);
    loop.runFor(1.5);
    auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(profileTab()->viewControllers().front());
    if (!profile) return nullptr;
    if (profileTab()->viewControllers().size() > 1) (void)profileTab()->popToRootViewController(false);
    loop.runFor(1);
    tap(profile->contentView()->headerView()->editButton());
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    return std::dynamic_pointer_cast<kv::EditInfoViewController>(profileTab()->topViewController());
  }

  // The text of the editor's overlay while one is up; "" when none.
  static std::string overlayText(kv::EditInfoViewController& editor) {
    auto hud = svc::ProgressHUD::HUDForView(*editor.view());
    return hud ? hud->labelText() : "";
  }

  std::shared_ptr<ui::ActionSheet> findSheet() { return findViewOfClass<ui::ActionSheet>(window); }
  // Taps the shown sheet's button `title` (or its cancel button when `choose` is false); false
  // when no sheet is up or it has no such button.
  bool takeSheet(bool choose, const std::string& title = "") {
    auto sheet = findSheet();
    if (!sheet || !sheet->isVisible()) return false;
    int index = sheet->cancelButtonIndex();
    if (choose) {
      index = -1;
      for (int i = 0; i < sheet->numberOfButtons(); ++i)
        if (sheet->buttonTitleAtIndex(i) == title) index = i;
    }
    if (index < 0) return false;
    sheet->clickButtonAtIndex(index);
    loop.runFor(0.5);
    return true;
  }

  // A photo of the album: 1200 x 900, orange with a blue band at its top.
  void writeAlbumPhoto() {
    auto bitmap = gfx::BitmapContext::create({1200, 900}, 1, true);
    ASSERT_TRUE(bitmap.ok());
    bitmap->context().setFillColor(gfx::Color::rgb(220, 130, 40));
    bitmap->context().fillRect({0, 0, 1200, 900});
    bitmap->context().setFillColor(gfx::Color::rgb(20, 30, 200));
    bitmap->context().fillRect({0, 0, 1200, 200});
    const auto folder = home() / "PhotoAlbum";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(bitmap->image()->writePNG(folder / "IMG_0001.PNG").ok());
  }
  static gfx::ImagePtr photo() { return gfx::Image::withColor(gfx::Color::rgb(90, 140, 200), {500, 500}); }
  static std::pair<int, int> pixels(const gfx::ImagePtr& image) {
    return image ? std::make_pair(image->pixelWidth(), image->pixelHeight()) : std::make_pair(0, 0);
  }

  // The album picker the editor presented, on its grid; null when none.
  static std::shared_ptr<svc::AlbumPickerController> albumPicker(
      const std::shared_ptr<kv::EditInfoViewController>& editor) {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(editor->presentedViewController());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<svc::AlbumPickerController>(navigation->viewControllers().front());
  }
  // Form item `item`, its sheet's "从相册选择", the album's first photo: the crop screen pushed
  // onto the picker's stack.
  std::shared_ptr<kv::CropImageController> cropFromAlbum(const std::shared_ptr<kv::EditInfoViewController>& editor,
                                                         long item, const std::string& sheetTitle) {
    editor->editInfoItemAction(item);
    auto sheet = findSheet();
    EXPECT_TRUE(sheet && sheet->title() == sheetTitle);
    if (!takeSheet(true, "从相册选择")) return nullptr;
    loop.runFor(1);
    auto picker = albumPicker(editor);
    if (!picker || picker->groups().empty() || picker->groups().front()->assets.empty()) return nullptr;
    picker->selectAsset(picker->groups().front()->assets.front());
    loop.runFor(1);
    return std::dynamic_pointer_cast<kv::CropImageController>(picker->navigationController()->topViewController());
  }
  // A cut square handed to the editor as the crop screen hands it for `picture`, stored (or
  // not) by the time this returns.
  void uploadPicture(const std::shared_ptr<kv::EditInfoViewController>& editor, kv::EditInfoDraft::Picture picture) {
    editor->editInfoItemAction(picture == kv::EditInfoDraft::Picture::Avatar ? kv::EditInfoContentView::kItemAvatar
                                                                             : kv::EditInfoContentView::kItemCover);
    EXPECT_TRUE(takeSheet(false));
    auto crop = std::make_shared<kv::CropImageController>(photo(), gfx::Size{375, 375},
                                                          std::weak_ptr<kv::CropImageControllerDelegate>());
    editor->cropViewController(*crop, photo());
    // Shown on the form before the upload ends, under the overlay.
    EXPECT_EQ(overlayText(*editor), "图片上传中...");
    const gfx::ImagePtr shown = picture == kv::EditInfoDraft::Picture::Avatar
                                    ? editor->contentView()->avatarButton()->backgroundImageForState(
                                          ui::ControlStates::Normal)
                                    : editor->contentView()->coverView()->image();
    const int side = kv::EditInfoDraft::spec(picture).pixels;
    EXPECT_EQ(pixels(shown), std::make_pair(side, side));
    loop.runUntilIdle();
    loop.runFor(0.5);
  }
  void snapshotWindow(const std::string& name) {
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    snapshotImage(*shot, name);
  }
  // The field editor row `item` pushed, on top of the stack; null when another screen is.
  std::shared_ptr<kv::WriteInfoViewController> openField(const std::shared_ptr<kv::EditInfoViewController>& editor,
                                                         long item) {
    editor->editInfoItemAction(item);
    loop.runFor(1);
    return std::dynamic_pointer_cast<kv::WriteInfoViewController>(profileTab()->topViewController());
  }
  // "完成" on the field editor, which hands its result to the profile editor and goes.
  void finishField(const std::shared_ptr<kv::WriteInfoViewController>& field) {
    field->doneBarButtonItemPressed();
    loop.runFor(1);
  }
  // The profile editor saved, the answer in, the overlay showing it.
  void save(const std::shared_ptr<kv::EditInfoViewController>& editor) {
    editor->saveButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runUntilIdle();
  }
  // The same world again with the phone's camera described as `camera` ("device.camera").
  void restartWithCamera(const fnd::Value& camera) {
    auto text = fnd::files::read(home() / "settings.json");
    ASSERT_TRUE(text.ok());
    fnd::Value settings = fnd::Value::parse(*text);
    settings["device"]["camera"] = camera;
    ASSERT_TRUE(fnd::files::writeAtomically(home() / "settings.json", settings.dump()).ok());
    window.reset();
    restart();
    signIn();
    showTabs();
    loop.runUntilIdle();
  }
  static std::shared_ptr<kv::TagModel> tag(const std::string& id, const std::string& name) {
    auto t = std::make_shared<kv::TagModel>();
    t->tid = id;
    t->name = name;
    return t;
  }

  // Whether the store serves `key` from `bucket` at its public address.
  bool storedIn(const std::string& bucket, const std::string& key) {
    httplib::Client client("127.0.0.1", server->port());
    auto res = client.Get(("/" + key).c_str(), {{"Host", bucket + ".localhost:" + std::to_string(server->port())}});
    return res && res->status == 200;
  }

 private:
  struct Recorded {
    std::mutex mutex;
    std::vector<devserver::ObservedRequest> list;
  };
  std::shared_ptr<Recorded> recorded_ = std::make_shared<Recorded>();
};

}  // namespace kvtest
