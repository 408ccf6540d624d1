#pragma once
// The overlay in which a signed-in user gives a picture up to five attitude tags. It lies over
// the screen below the navigation bar: at the bottom a tag board with the selected group's tags
// from the catalogue, above it a bar of group titles, and above that a white input box in which
// the chosen tags show as deletable chips, with a send button. On send it works the choice into
// the picture's tag list (raising the counts of tags the picture has, adding new ones, keeping
// the list at five) and hands the ids and the list to its owner, then closes. A touch that ends
// on the overlay outside the box, the bar and the board closes it too. It may open with tags
// already chosen (those of a send that failed). It talks to no server. Made with create(); main
// thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Style.h"
#include "base/TagItemButton.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "services/segmented_control/segmented_control.h"
#include "tags/KVTagBoardView.h"

namespace kv {

class TagInputView : public ui::View {
 public:
  // The joined ids of the tags given and the picture's updated tag list.
  using SendTagActionBlock = std::function<void(const std::string& ids, const ModelList<TagModel>& tags)>;
  using WillDismissBlock = std::function<void()>;
  // Group name -> its tags, in the catalogue's order of the groups.
  using SectionTags = std::vector<std::pair<std::string, ModelList<TagModel>>>;

  static constexpr int kMaxSelectedTags = 5;
  static constexpr double kNavigationBarBottom = style::kTopBarsHeight;
  static constexpr double kBarHeight = 35;
  static constexpr double kBoxHeight = 35;  // one row of chips, or none
  static constexpr double kChipHeight = 20;
  static constexpr double kChipFontSize = style::kBodyTextSize;
  static constexpr double kChipMargin = 5;  // left of the first chip and between chips
  static constexpr double kChipTop = 7.5;   // above the first row and below the last
  static constexpr double kRowPitch = 25;
  static constexpr double kSendRoom = 75;  // kept free for the send button on the right
  static constexpr double kShowDuration = 0.35;
  static constexpr double kExitDuration = 0.3;
  static constexpr double kHintDuration = 1.5;
  static constexpr gfx::Color kHintColor = gfx::Color::rgb(176, 176, 176);
  static constexpr gfx::Color kSendColor = style::kSendButton;
  static constexpr gfx::Color kGroupTitleColor = style::kSecondaryText;
  static constexpr gfx::Color kSelectedGroupTitleColor = style::kText;
  static constexpr gfx::Color kStripeColor = style::kAccent;
  static constexpr gfx::Color kHairlineColor = style::kBackground;
  static constexpr const char* kPlaceholderText = "发表态度(最多选5个)";
  static constexpr const char* kSendTitle = "发送";
  static constexpr const char* kLimitText = "你最多只能在照片上打5个标签哦";

  // The overlay for a picture whose tag list is `pictureTags` (its own records), with the
  // picture-tag groups of the catalogue held now, and `chosen` (the first five) as chips in the
  // box. Not yet on screen.
  static std::shared_ptr<TagInputView> create(ModelList<TagModel> pictureTags, ModelList<TagModel> chosen = {});

  std::string className() const override { return "TagInputView"; }

  // Adds the overlay to `view` (the application's window) and animates it in.
  void showInView(ui::View& view);
  // Closes the overlay: the will-dismiss block, then the box shrinks out while the bar and the
  // board slide down; when they are down the overlay leaves its superview. Once only.
  void dismiss();

  void setSendTagActionBlock(SendTagActionBlock block) { sendTagActionBlock_ = std::move(block); }
  void setWillDismissBlock(WillDismissBlock block) { willDismissBlock_ = std::move(block); }

  const SectionTags& sectionTagsData() const { return sectionTagsData_; }
  const std::shared_ptr<svc::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<KVTagBoardView>& tagBoardView() const { return tagBoardView_; }
  const std::shared_ptr<ui::View>& tagContentView() const { return tagContentView_; }
  const std::shared_ptr<ui::Label>& placeholderLabel() const { return placeholderLabel_; }
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
  // The chosen tags in tap order (the catalogue's records; a tag may stand more than once).
  const ModelList<TagModel>& selectedTags() const { return selectedTags_; }
  const ModelList<TagModel>& pictureTags() const { return pictureTags_; }
  // The chips in the box, in the order of selectedTags.
  const std::vector<std::shared_ptr<TagItemButton>>& chips() const { return chips_; }

  // The group bar's and the board's frames while the overlay is open, and while it is not.
  gfx::Rect barFrame(bool shown) const;
  gfx::Rect boardFrame(bool shown) const;

  void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

 private:
  explicit TagInputView(ModelList<TagModel> pictureTags);
  void commonInit();
  void tagSegmentedControlValueChanged();
  void handleSelectTagEvent(const std::shared_ptr<TagModel>& tag);
  void clickTagItemDelete(const std::shared_ptr<TagModel>& tag);
  void handleSendTagEvent();
  void loadInputTags();
  void showTagInputWithAnimation();
  void exitTagInputWithAnimation();

  SendTagActionBlock sendTagActionBlock_;
  WillDismissBlock willDismissBlock_;
  SectionTags sectionTagsData_;
  std::shared_ptr<svc::SegmentedControl> segmentedControl_;
  std::shared_ptr<KVTagBoardView> tagBoardView_;
  std::shared_ptr<ui::View> tagContentView_;
  std::shared_ptr<ui::Label> placeholderLabel_;
  std::shared_ptr<ui::Button> sendButton_;
  std::vector<std::shared_ptr<TagItemButton>> chips_;
  ModelList<TagModel> selectedTags_;
  ModelList<TagModel> pictureTags_;
  bool dismissing_ = false;
};

}  // namespace kv
