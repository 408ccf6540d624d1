#pragma once
// The publish form's content: the photo's thumbnail beside the description, then the goods row,
// the topic row (not when the photo creates a topic) and the platforms to post to. The rows
// open the goods search and the topic picker; the toggles choose the platforms, binding a
// platform's account first when it is not bound yet. Made with create(); main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/BaseViewModel.h"
#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/core/view.h"

namespace kv {

class GoodsSearchView;
class TopicSearchView;

class SendPhotoContentView : public ui::View, public ui::TextViewDelegate {
 public:
  // The tags of the rows and toggles, told apart by sendPhotoButtonPressed.
  enum Tag : int { kGoodsTag = 1000, kTopicTag = 1001, kWeiboTag = 1002, kQzoneTag = 1003 };

  static constexpr gfx::Color kLineColor = style::kBackground;
  static constexpr gfx::Color kRowTextColor = style::kSecondaryText;
  static constexpr gfx::Color kTextColor = style::kText;
  static constexpr double kRowHeight = 44;
  // How long an action waits for the keyboard to start closing when it was open.
  static constexpr double kEndEditingDelay = 0.3;
  static constexpr char kPlaceholder[] = "记录消费心得";
  static constexpr char kTopicPlaceholder[] = "添加话题描述...";
  static constexpr char kDiningHint[] = "告诉大家你在哪吃的";
  static constexpr char kGoodsHint[] = "告诉大家你用的是什么";
  static constexpr char kTopicRowTitle[] = "选择要参与的话题";
  static constexpr char kShareLabel[] = "同步到:";

  // Told the goods item picked in the form's goods search, after it was shown and kept.
  using GoodsChangedAction = std::function<void(const std::shared_ptr<GoodsModel>& goods)>;

  // The form over `frame` for the photo, its watermark text, the goods search words and the
  // goods kind. Its description starts with the text kept under "UDKeyNameSendText" and takes
  // the keyboard once the form is in a window.
  static std::shared_ptr<SendPhotoContentView> create(const gfx::Rect& frame, Text photoTitle, Text pinText,
                                                      gfx::ImagePtr image, long goodsType);
  // Takes the goods search and the topic picker out of the window.
  ~SendPhotoContentView() override;
  std::string className() const override { return "SendPhotoContentView"; }

  // The description as typed.
  std::string photoDesc() const { return textView_->text(); }
  // The platforms to post to ("sina", "qzone"), in the order chosen.
  const std::vector<std::string>& sharePlatforms() const { return sharePlatforms_; }
  const Text& photoTitle() const { return photoTitle_; }
  const Text& pinText() const { return pinText_; }
  long goodsType() const { return goodsType_; }
  const gfx::ImagePtr& image() const { return image_; }

  // The goods item shown on the goods row; setting one shows its title there.
  const std::shared_ptr<GoodsModel>& selectedGoodsModel() const { return selectedGoodsModel_; }
  void setSelectedGoodsModel(std::shared_ptr<GoodsModel> goods);
  void setGoodsChangedAction(GoodsChangedAction action) { goodsChangedAction_ = std::move(action); }

  const std::shared_ptr<ui::View>& topPanel() const { return topPanel_; }
  const std::shared_ptr<ui::View>& optionsPanel() const { return optionsPanel_; }
  const std::shared_ptr<ui::PlaceholderTextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Button>& pinButton() const { return pinButton_; }
  // Null when the photo creates a topic.
  const std::shared_ptr<ui::Button>& topicButton() const { return topicButton_; }
  const std::shared_ptr<ui::Button>& weiboButton() const { return weiboButton_; }
  const std::shared_ptr<ui::Button>& qzoneButton() const { return qzoneButton_; }
  // Made on first use.
  std::shared_ptr<GoodsSearchView> goodsSearchView();
  std::shared_ptr<TopicSearchView> topicSearchView();

  // The rows' and toggles' action: ends editing, then (0.3 s later when the keyboard was open)
  // acts by the sender's tag.
  void sendPhotoButtonPressed(ui::Control& sender);
  // Ends editing.
  void overlayPressed();

  // A single typed character holding a line break closes the keyboard instead (the Done key).
  bool textViewShouldChangeText(ui::TextView& view, ui::Utf16Range range, const std::string& text) override;
  // A touch on the form outside the description ends editing.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

 private:
  SendPhotoContentView(const gfx::Rect& frame, Text photoTitle, Text pinText, gfx::ImagePtr image, long goodsType);
  void build();
  std::shared_ptr<ui::Button> makeRow(const std::string& image, const std::string& title, int tag, double top);
  std::shared_ptr<ui::Button> makeToggle(const std::string& title, const std::string& image, int tag);
  void actOn(int tag);
  void toggleSharePlatform(ui::Button& toggle, const std::string& bindPlatform, const std::string& entry);
  void setPlatform(const std::string& entry, bool on);
  void showTopicPicker();
  void goodsPicked(const std::optional<ui::IndexPath>& indexPath, const std::optional<RowList>& rows);
  void topicPicked(const std::optional<ui::IndexPath>& indexPath, const std::optional<RowList>& rows);
  std::weak_ptr<SendPhotoContentView> weakSelf();

  Text photoTitle_;
  Text pinText_;
  gfx::ImagePtr image_;
  long goodsType_;
  std::vector<std::string> sharePlatforms_;
  std::shared_ptr<GoodsModel> selectedGoodsModel_;
  GoodsChangedAction goodsChangedAction_;

  std::shared_ptr<ui::View> topPanel_;
  std::shared_ptr<ui::View> optionsPanel_;
  std::shared_ptr<ui::PlaceholderTextView> textView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Button> pinButton_;
  std::shared_ptr<ui::Button> topicButton_;
  std::shared_ptr<ui::Label> shareLabel_;
  std::shared_ptr<ui::Button> weiboButton_;
  std::shared_ptr<ui::Button> qzoneButton_;
  std::shared_ptr<GoodsSearchView> goodsSearchView_;
  std::shared_ptr<TopicSearchView> topicSearchView_;
};

}  // namespace kv
