/*
 * Builds the publish form's content: a top panel with the photo's thumbnail and a text view, and
 * an options panel with a goods row, a topic row unless a topic is being created, and share
 * toggles. Taps on rows and toggles go through sendPhotoButtonPressed, which ends editing and
 * later dispatches by the control's tag to actOn. Picking goods or a topic from the lazily made
 * search panels updates the row titles and saves state to user defaults; share choices collect in
 * sharePlatforms_. Objects must come from create, since build and every callback rely on weakSelf,
 * which needs shared ownership.
 */
#include "publish/SendPhotoContentView.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/ImageHelpers.h"
#include "base/ScreenSize.h"
#include "pin/GoodsKind.h"
#include "pin/GoodsSearchView.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "publish/TopicSearchView.h"
#include "services/installed_apps/installed_apps.h"
#include "services/social/social_service.h"

namespace kv {

namespace {

constexpr double kTopPanelHeight = 140;
constexpr double kSmallTopPanelHeight = 70;
constexpr double kPanelGap = 20;
constexpr double kToggleWidth = 80;
constexpr gfx::Size kThumbnailPixels{100, 100};

// True when the form is used to create a topic; this drops the topic row and switches the
// placeholder.
bool createsTopic() { return fnd::UserDefaults::standard()->boolForKey(UDKeyNameCreateTopic); }

// The "name" of the topic the camera was opened for, when one is kept.
std::optional<std::string> keptTopicName() {
  auto topic = fnd::UserDefaults::standard()->dictionaryForKey(UDKeyNameTopicData);
  if (!topic) return std::nullopt;
  auto name = topic->find("name");
  if (name == topic->end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

// The item of `rows` at `indexPath` as an `M`, or null.
template <class M>
std::shared_ptr<M> rowAt(const std::optional<ui::IndexPath>& indexPath, const std::optional<RowList>& rows) {
  // Null on a missing path or list, a negative or past-the-end row, or a row of another type.
  if (!indexPath || !rows || indexPath->row < 0 || indexPath->row >= static_cast<int>(rows->size())) return nullptr;
  return std::dynamic_pointer_cast<M>((*rows)[indexPath->row]);
}

}  // namespace

std::shared_ptr<SendPhotoContentView> SendPhotoContentView::create(const gfx::Rect& frame, Text photoTitle,
                                                                   Text pinText, gfx::ImagePtr image, long goodsType) {
  std::shared_ptr<SendPhotoContentView> view(
      new SendPhotoContentView(frame, std::move(photoTitle), std::move(pinText), std::move(image), goodsType));
  // build runs only after the shared_ptr owns the view, because weakSelf calls shared_from_this,
  // which would fail inside the constructor.
  view->build();
  return view;
}

SendPhotoContentView::SendPhotoContentView(const gfx::Rect& frame, Text photoTitle, Text pinText, gfx::ImagePtr image,
                                           long goodsType)
    : ui::View(frame),
      photoTitle_(std::move(photoTitle)),
      pinText_(std::move(pinText)),
      image_(std::move(image)),
      goodsType_(goodsType) {}

SendPhotoContentView::~SendPhotoContentView() {
  // The search panels are made lazily, so either may be null; each one's subviews and the panel
  // itself are taken out of their superviews.
  for (const std::shared_ptr<ui::View>& panel :
       {std::static_pointer_cast<ui::View>(goodsSearchView_), std::static_pointer_cast<ui::View>(topicSearchView_)}) {
    if (!panel) continue;
    const auto subviews = panel->subviews();
    for (const auto& subview : subviews) subview->removeFromSuperview();
    panel->removeFromSuperview();
  }
}

std::weak_ptr<SendPhotoContentView> SendPhotoContentView::weakSelf() {
  return std::static_pointer_cast<SendPhotoContentView>(shared_from_this());
}

void SendPhotoContentView::build() {
  const double width = bounds().width();
  const bool topic = createsTopic();

  // Small screens get a 70-point top panel, others 140; the options panel below follows it.
  const double topHeight = isSmallScreen() ? kSmallTopPanelHeight : kTopPanelHeight;
  topPanel_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, topHeight});
  topPanel_->setBackgroundColor(gfx::Color::whiteColor());
  addSubview(topPanel_);

  imageView_ = std::make_shared<ui::ImageView>(gfx::Rect{10, 10, 50, 50});
  imageView_->setImage(image_ ? scaleToSize(image_, kThumbnailPixels) : nullptr);
  topPanel_->addSubview(imageView_);

  // The text view fills the panel inside 10-point margins, starting right of the 50-point
  // thumbnail: with a 140-point panel it is 120 high, with 70 it is 50.
  textView_ = std::make_shared<ui::PlaceholderTextView>(gfx::Rect{65, 10, width - 75, topHeight - 20});
  textView_->setTextContainerInset({0, 0, 0, 0});
  textView_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textView_->setTextColor(kTextColor);
  textView_->setPlaceholder(topic ? kTopicPlaceholder : kPlaceholder);
  textView_->setReturnKeyType(ui::ReturnKeyType::Done);
  textView_->setDelegate(weakSelf());
  // Text kept under UDKeyNameSendText, as goodsPicked saves it, is restored.
  if (auto kept = fnd::UserDefaults::standard()->stringForKey(UDKeyNameSendText)) textView_->setText(*kept);
  topPanel_->addSubview(textView_);

  // Creating a topic leaves two rows (goods, share); otherwise there are three (goods, topic,
  // share).
  const double optionsHeight = topic ? 2 * kRowHeight : 3 * kRowHeight;
  optionsPanel_ = std::make_shared<ui::View>(gfx::Rect{0, topPanel_->frame().maxY() + kPanelGap, width, optionsHeight});
  optionsPanel_->setBackgroundColor(gfx::Color::whiteColor());
  addSubview(optionsPanel_);

  // The pin text wins when given; otherwise the dining hint for kGoodsKindDining and the general
  // goods hint for any other kind.
  std::string goodsTitle = pinText_ ? *pinText_ : goodsType_ == kGoodsKindDining ? kDiningHint : kGoodsHint;
  pinButton_ = makeRow("send_photo_pin", goodsTitle, kGoodsTag, 0);
  // The topic row's title is the kept topic's name, or the default title when none is kept.
  if (!topic)
    topicButton_ = makeRow("send_photo_topic", keptTopicName().value_or(kTopicRowTitle), kTopicTag, kRowHeight);

  // The share row is always the panel's last: it starts at 2 × kRowHeight with three rows, at
  // kRowHeight with two.
  const double shareTop = optionsHeight - kRowHeight;
  shareLabel_ = std::make_shared<ui::Label>();
  shareLabel_->setText(kShareLabel);
  shareLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  shareLabel_->setTextColor(kRowTextColor);
  shareLabel_->sizeToFit();
  const gfx::Size labelSize = shareLabel_->frame().size;
  shareLabel_->setFrame({10, shareTop + (kRowHeight - labelSize.height) / 2, labelSize.width, labelSize.height});
  optionsPanel_->addSubview(shareLabel_);

  weiboButton_ = makeToggle("新浪微博", "send_photo_weibo", kWeiboTag);
  // Toggles follow the label left to right, 10 points after it and 20 apart, each kToggleWidth
  // (80) wide.
  weiboButton_->setFrame({shareLabel_->frame().maxX() + 10, shareTop, kToggleWidth, kRowHeight});
  qzoneButton_ = makeToggle("QQ空间", "send_photo_qzone", kQzoneTag);
  qzoneButton_->setFrame({weiboButton_->frame().maxX() + 20, shareTop, kToggleWidth, kRowHeight});
  // The qzone toggle shows only when the installed-app check for "qq" is true.
  qzoneButton_->setHidden(!svc::isAppInstalledOnDevice("qq"));

  // Platforms the account is already bound to start selected and recorded.
  auto account = AccountManager::sharedManager();
  if (account->hasBindedWithPlatform(svc::kPlatformSina)) {
    weiboButton_->setSelected(true);
    setPlatform(svc::kPlatformSina, true);
  }
  if (account->hasBindedWithPlatform(svc::kPlatformQQ)) {
    qzoneButton_->setSelected(true);
    setPlatform(svc::kPlatformQzone, true);
  }

  // Carried out once the form is in a window.
  textView_->becomeFirstResponder();
}

std::shared_ptr<ui::Button> SendPhotoContentView::makeRow(const std::string& image, const std::string& title, int tag,
                                                          double top) {
  const double width = optionsPanel_->bounds().width();
  auto row = std::make_shared<ui::Button>(gfx::Rect{0, top, width, kRowHeight});
  row->setTag(tag);
  row->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  row->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  row->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  row->setTitleColor(kRowTextColor, ui::ControlStates::Normal);
  row->setTitle(title, ui::ControlStates::Normal);
  const gfx::ImagePtr icon = gfx::Image::named(image);
  row->setImage(icon, ui::ControlStates::Normal);
  row->setImageEdgeInsets({0, 10, 0, 0});
  // The title starts after the icon's width and stops 50 points short of the right for the
  // indicator; with no icon it starts at the left.
  row->setTitleEdgeInsets({0, icon ? icon->size().width : 0, 0, 50});

  auto line = std::make_shared<ui::View>(gfx::Rect{0, kRowHeight - 0.5, width, 0.5});
  line->setBackgroundColor(kLineColor);
  row->addSubview(line);
  const gfx::ImagePtr indicatorImage = gfx::Image::named("cell_accessory_indicator");
  const gfx::Size indicatorSize = indicatorImage ? indicatorImage->size() : gfx::Size{};
  auto indicator = std::make_shared<ui::ImageView>(gfx::Rect{width - 10 - indicatorSize.height,
                                                             (kRowHeight - indicatorSize.height) / 2,
                                                             indicatorSize.width, indicatorSize.height});
  indicator->setImage(indicatorImage);
  row->addSubview(indicator);

  auto weak = weakSelf();
  // The action holds the view weakly, so the row does not keep the view alive; once the view is
  // gone a tap does nothing.
  row->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
    if (auto self = weak.lock()) self->sendPhotoButtonPressed(sender);
  });
  optionsPanel_->addSubview(row);
  return row;
}

std::shared_ptr<ui::Button> SendPhotoContentView::makeToggle(const std::string& title, const std::string& image,
                                                             int tag) {
  auto toggle = std::make_shared<ui::Button>();
  toggle->setTag(tag);
  toggle->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  toggle->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  toggle->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  toggle->setTitle(title, ui::ControlStates::Normal);
  // Unselected toggles show a line-coloured title and the plain image; selected ones show the row
  // text colour and the image named with "_selected".
  toggle->setTitleColor(kLineColor, ui::ControlStates::Normal);
  toggle->setTitleColor(kRowTextColor, ui::ControlStates::Selected);
  toggle->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
  toggle->setImage(gfx::Image::named(image + "_selected"), ui::ControlStates::Selected);
  toggle->setTitleEdgeInsets({0, 5, 0, 0});
  auto weak = weakSelf();
  toggle->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
    if (auto self = weak.lock()) self->sendPhotoButtonPressed(sender);
  });
  optionsPanel_->addSubview(toggle);
  return toggle;
}

void SendPhotoContentView::setSelectedGoodsModel(std::shared_ptr<GoodsModel> goods) {
  selectedGoodsModel_ = std::move(goods);
  // A null model is stored but leaves the row title as it was.
  if (selectedGoodsModel_) pinButton_->setTitle(selectedGoodsModel_->title, ui::ControlStates::Normal);
}

void SendPhotoContentView::overlayPressed() { endEditing(true); }

void SendPhotoContentView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
  // Any touch on the form's background closes the keyboard before normal touch handling.
  endEditing(true);
  ui::View::touchesBegan(touches, event);
}

bool SendPhotoContentView::textViewShouldChangeText(ui::TextView& view, ui::Utf16Range, const std::string& text) {
  // One key that makes a new line is the Done key; a pasted text keeps its line breaks.
  const bool oneCharacter = text == "\n" || text == "\r" || text == "\r\n";
  // Typing return resigns and inserts nothing; pasting "a\nb" is more than one line break and goes
  // in whole.
  if (!oneCharacter) return true;
  view.resignFirstResponder();
  return false;
}

void SendPhotoContentView::sendPhotoButtonPressed(ui::Control& sender) {
  // Read before endEditing, which ends the editing it reports.
  const bool wasEditing = textView_->isEditing();
  endEditing(true);
  const int tag = sender.tag();
  auto weak = weakSelf();
  auto act = [weak, tag] {
    if (auto self = weak.lock()) self->actOn(tag);
  };
  // After editing, the action waits kEndEditingDelay so the keyboard can finish leaving; otherwise
  // it still waits for the next main-queue turn. Only the tag is captured, not the sender.
  if (wasEditing) fnd::DispatchQueue::main().after(kEndEditingDelay, act);
  else fnd::DispatchQueue::main().async(act);
}

void SendPhotoContentView::actOn(int tag) {
  switch (tag) {
    case kGoodsTag: goodsSearchView()->setHidden(false); break;
    case kTopicTag: showTopicPicker(); break;
    // The weibo toggle binds and records the same platform; the qzone toggle binds kPlatformQQ but
    // records kPlatformQzone.
    case kWeiboTag: toggleSharePlatform(*weiboButton_, svc::kPlatformSina, svc::kPlatformSina); break;
    case kQzoneTag: toggleSharePlatform(*qzoneButton_, svc::kPlatformQQ, svc::kPlatformQzone); break;
    default: break;
  }
}

void SendPhotoContentView::setPlatform(const std::string& entry, bool on) {
  auto it = std::find(sharePlatforms_.begin(), sharePlatforms_.end(), entry);
  // Adds only when absent and removes only when present, so sharePlatforms_ holds each entry at
  // most once.
  if (on && it == sharePlatforms_.end()) sharePlatforms_.push_back(entry);
  if (!on && it != sharePlatforms_.end()) sharePlatforms_.erase(it);
}

void SendPhotoContentView::toggleSharePlatform(ui::Button& toggle, const std::string& bindPlatform,
                                               const std::string& entry) {
  // Nothing happens unless the login check passes.
  if (!AccountManager::checkForLoginWithSheet()) return;
  auto account = AccountManager::sharedManager();
  if (account->hasBindedWithPlatform(bindPlatform)) {
    // For a bound platform a tap just flips the toggle, and the recorded entry with it.
    toggle.setSelected(!toggle.isSelected());
    setPlatform(entry, toggle.isSelected());
    return;
  }
  auto weak = weakSelf();
  const int tag = toggle.tag();
  // Unbound: binding starts, and only a successful bind selects the toggle, found again by tag
  // since the button itself is not captured.
  account->setAccountBindCompletionBlock([weak, tag, entry](bool success, const std::optional<fnd::Error>&) {
    auto self = weak.lock();
    if (!self || !success) return;
    auto bound = tag == kWeiboTag ? self->weiboButton_ : self->qzoneButton_;
    bound->setSelected(true);
    self->setPlatform(entry, true);
  });
  account->accountBindWithPlatform(bindPlatform, GlobalManager::sharedManager()->currentViewController());
}

std::shared_ptr<GoodsSearchView> SendPhotoContentView::goodsSearchView() {
  // Made on first use with the form's photo and goods kind; later calls return the same panel.
  if (!goodsSearchView_) {
    goodsSearchView_ = GoodsSearchView::create(image_, goodsType_);
    auto weak = weakSelf();
    goodsSearchView_->setDidSelectCellAction(
        [weak](const std::optional<ui::IndexPath>& indexPath, const std::optional<RowList>& rows) {
          if (auto self = weak.lock()) self->goodsPicked(indexPath, rows);
        });
  }
  return goodsSearchView_;
}

void SendPhotoContentView::goodsPicked(const std::optional<ui::IndexPath>& indexPath,
                                       const std::optional<RowList>& rows) {
  auto goods = rowAt<GoodsModel>(indexPath, rows);
  // A pick that resolves to no GoodsModel leaves everything unchanged.
  if (!goods) return;
  setSelectedGoodsModel(goods);
  goodsSearchView_->setHidden(true);
  // Non-empty text is saved so the form can restore it; empty text leaves any earlier save in
  // place.
  if (!textView_->text().empty()) fnd::UserDefaults::standard()->setObject(UDKeyNameSendText, textView_->text());
  fnd::NotificationCenter::defaultCenter()->post(NotifitionSendUpdateGoods, goods);
  // The notification is posted before the form's own callback runs.
  if (auto action = goodsChangedAction_) action(goods);
}

std::shared_ptr<TopicSearchView> SendPhotoContentView::topicSearchView() {
  if (!topicSearchView_) {
    topicSearchView_ = TopicSearchView::create();
    auto weak = weakSelf();
    topicSearchView_->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& rows) {
      if (auto self = weak.lock()) self->topicPicked(indexPath, rows);
    });
  }
  return topicSearchView_;
}

void SendPhotoContentView::showTopicPicker() {
  auto picker = topicSearchView();
  picker->setHidden(false);
  // The picker is shown before its list is requested.
  picker->requestWithKeywords("");
}

void SendPhotoContentView::topicPicked(const std::optional<ui::IndexPath>& indexPath,
                                       const std::optional<RowList>& rows) {
  auto topic = rowAt<TopicModel>(indexPath, rows);
  if (!topic) return;
  topicSearchView_->setHidden(true);
  // topicButton_ is null when a topic is being created, so then only the saved topic changes.
  if (topicButton_) topicButton_->setTitle(topic->theme_name, ui::ControlStates::Normal);
  fnd::Value chosen = fnd::Value::object();
  // A missing id or name is stored as a null value; keptTopicName ignores a null name, and the row
  // falls back to its default title next time.
  chosen["id"] = topic->tid ? fnd::Value(*topic->tid) : fnd::Value();
  chosen["name"] = topic->theme_name ? fnd::Value(*topic->theme_name) : fnd::Value();
  fnd::UserDefaults::standard()->setObject(UDKeyNameTopicData, chosen);
}

}  // namespace kv
