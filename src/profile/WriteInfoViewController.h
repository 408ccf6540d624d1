#pragma once
// The field editor: one field of the signed-in user's profile (0 name, 1 introduction,
// 2 personal tags). It sends nothing: "完成" hands the result to its delegate and pops; the
// profile editor keeps the change until it saves. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/BaseViewController.h"
#include "base/Style.h"
#include "base/TagItemButton.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/value.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "tags/KVTagBoardView.h"

namespace kv {

class WriteInfoViewController;

// What "完成" hands back. `status` false carries nothing else; true carries exactly the field of
// the editor's index.
struct WriteInfoResult {
  bool status = false;
  std::optional<std::string> username;                         // index 0
  std::optional<std::string> desc;                             // index 1
  std::optional<std::vector<std::shared_ptr<TagModel>>> tags;  // index 2
};

class WriteInfoViewControllerDelegate {
 public:
  virtual ~WriteInfoViewControllerDelegate() = default;
  // writeInfoViewController:updateInfo:
  virtual void writeInfoViewController(WriteInfoViewController& editor, const WriteInfoResult& info) = 0;
};

class WriteInfoViewController : public BaseViewController {
 public:
  enum Index { Name = 0, Intro = 1, Tags = 2 };

  static constexpr size_t kMaxTags = 5;
  static constexpr double kInputFontSize = style::kBodyTextSize;
  static constexpr double kDoneFontSize = style::kFieldTextSize;
  static constexpr double kHintGap = 10;  // between the chip container and the hint
  // The bars' height, as the view is before it shrinks under them.
  static constexpr double kBoardBottomGap = style::kTopBarsHeight;
  static constexpr double kOverlayDuration = 1.5;
  static constexpr double kSaveOverlayDuration = 2;
  static constexpr gfx::Color kDoneColor = style::kText;
  static constexpr gfx::Color kInputColor = style::kSecondaryText;
  static constexpr gfx::Color kHintColor = style::kBorder;
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kHintText = "最多只能添加5枚个性标签";
  static constexpr const char* kLimitTitle = "提示";
  static constexpr const char* kLimitButton = "确定";
  static constexpr const char* kDuplicateText = "标签已添加";
  static constexpr const char* kEmptyTagsText = "至少要添加1枚个性标签";
  static constexpr const char* kSavedText = "修改成功";
  static constexpr const char* kUpdateEndpoint = "user_update";

  // initWithIndex:userModel: — keeps copies of the user's name, introduction and tags.
  WriteInfoViewController(int index, const std::shared_ptr<UserModel>& userModel);
  std::string className() const override { return "WriteInfoViewController"; }

  void setDelegate(const std::weak_ptr<WriteInfoViewControllerDelegate>& delegate) { delegate_ = delegate; }
  int index() const { return index_; }

  // Builds the title, the "完成" item and the editor of the index (none for another index).
  void viewDidLoad() override;
  // Ends editing: the keyboard goes.
  void viewWillDisappear(bool animated) override;

  // Whether the name (index 0) or the introduction (index 1) differs from the signed-in
  // account's; an empty name counts as unchanged, an absent input too.
  bool isNotSave() const;
  // "完成": the tags (refused while there are none), or the name or introduction as
  // isNotSave finds it, to the delegate; then pops.
  void doneBarButtonItemPressed();

  // What a tap on the board does with `tag`: refused at five tags and for a tag already
  // chosen; otherwise appended and the chips laid out again.
  void tagItemSelected(const std::shared_ptr<TagModel>& tag);
  // Removes the tag of the chip at `position` and lays the chips out again.
  void clickTagItemDelete(size_t position);

  // Saves `parameters` on its own: POST "user_update" under a window overlay; on code 3 (or a
  // lost answer after which the server's profile holds the changes) the notice goes out; in
  // every case the navigation stack closes. No screen calls it.
  void sendUpdateRequsetWith(const fnd::Value& parameters);

  const Text& originalName() const { return originalName_; }
  const Text& originalDesc() const { return originalDesc_; }
  const ModelList<TagModel>& originalTags() const { return originalTags_; }
  const ModelList<TagModel>& tagsArray() const { return tagsArray_; }
  const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }
  const std::shared_ptr<ui::TextField>& textfield() const { return textfield_; }
  const std::shared_ptr<ui::PlaceholderTextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::View>& tagContainer() const { return tagContainer_; }
  const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }
  const std::shared_ptr<KVTagBoardView>& tagBoardView() const { return tagBoardView_; }
  // The chips in the container, in the order of tagsArray.
  const std::vector<std::shared_ptr<TagItemButton>>& chips() const { return chips_; }

 private:
  void setupEditNameView();
  void setupEditIntroView();
  void setupEditTagsView();
  // Lays out the chips of the first five tags in the container.
  void createMyTagItemWithView(ui::View& container);
  void removeChips();
  void closeNavigationStack();
  std::shared_ptr<WriteInfoViewController> self();

  std::weak_ptr<WriteInfoViewControllerDelegate> delegate_;
  int index_ = 0;
  Text originalName_;
  Text originalDesc_;
  ModelList<TagModel> originalTags_;
  ModelList<TagModel> tagsArray_;
  std::shared_ptr<ui::Button> doneButton_;
  std::shared_ptr<ui::TextField> textfield_;
  std::shared_ptr<ui::PlaceholderTextView> textView_;
  std::shared_ptr<ui::View> tagContainer_;
  std::shared_ptr<ui::Label> tipLabel_;
  std::shared_ptr<KVTagBoardView> tagBoardView_;
  std::vector<std::shared_ptr<TagItemButton>> chips_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
