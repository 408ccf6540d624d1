/*
 * Builds the share sheet from one fixed table that maps each item title to its tag and bundle
 * image. The constructor makes the full-screen backdrop and parks the panel just below the screen.
 * setupContentView fills the panel's rows and sets its final height, and it must run before show,
 * because show slides the panel up by that height. Every way out goes through cancelSheet, which
 * animates the panel down and removes the sheet. shareItemPressed either starts an account binding
 * or closes the sheet and hands the item's tag to the owner's block.
 */
#include "share/ShareActionSheet.h"

#include <cmath>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareTypes.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/core/layer.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/analytics/analytics_reporter.h"
#include "services/qq/qq_client.h"
#include "services/social/social_service.h"

namespace kv {
namespace {

// The grey shared by every item title and the cancel title.
const gfx::Color kTitleColor = style::kSecondaryText;

struct Item {
  const char* title;
  std::int64_t tag;
  const char* image;
};

// Titles are the lookup key. The first four entries form the first row in this order, and the
// fourth, QZone, must stay last of them because setupContentView drops it with pop_back when QQ is
// absent.
constexpr Item kItems[] = {
    {"分享到微博", ShareItemTypeWeibo, "share_sheet_weibo"},
    {"分享到朋友圈", ShareItemTypeWechatTimeline, "share_sheet_wechat_timeline"},
    {"分享到微信", ShareItemTypeWechatSession, "share_sheet_wechat_session"},
    {"分享到QQ空间", ShareItemTypeQzone, "share_sheet_qzone"},
    {"下载", ShareItemTypeSave, "share_sheet_save"},
    {"收藏", ShareItemTypeCollect, "share_sheet_collect"},
    {"举报", ShareItemTypeReport, "share_sheet_report"},
    {"删除", ShareItemTypeDelete, "share_sheet_delete"},
};

// Linear search by exact title, so the first match wins; an unknown title gives null, which
// becomes tag 0 and no image.
const Item* itemOf(const std::string& title) {
  for (const Item& item : kItems)
    if (title == item.title) return &item;
  return nullptr;
}

// A line of the sheet's grey as a layer.
std::shared_ptr<ui::Layer> lineLayer(const gfx::Rect& frame) {
  auto line = ui::Layer::create();
  line->setFrame(frame);
  line->setBackgroundColor(ShareActionSheet::kLineColor);
  return line;
}

void moveTo(ui::View& view, double y) {
  gfx::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

}  // namespace

const std::vector<std::string>& ShareActionSheet::shareItemTitles() {
  // Built once, on the first call, from the first four table entries.
  static const std::vector<std::string> titles = {kItems[0].title, kItems[1].title, kItems[2].title, kItems[3].title};
  return titles;
}

std::int64_t ShareActionSheet::ShareSheetItemTag(const std::string& title) {
  const Item* item = itemOf(title);
  return item ? item->tag : 0;
}

gfx::ImagePtr ShareActionSheet::ShareSheetItemImageName(const std::string& title) {
  const Item* item = itemOf(title);
  return item ? gfx::Image::named(item->image) : nullptr;
}

// For example, tag 3 gives "share.item.3".
std::string ShareActionSheet::itemIdentifier(std::int64_t tag) { return "share.item." + std::to_string(tag); }

std::shared_ptr<ShareActionSheet> ShareActionSheet::initWithOtherlItem(std::vector<std::string> otherItems) {
  auto sheet = std::make_shared<ShareActionSheet>(std::move(otherItems));
  sheet->setupContentView();
  return sheet;
}

ShareActionSheet::ShareActionSheet(std::vector<std::string> otherItems)
    : View(ui::Screen::main().bounds()), otherItemTitles_(std::move(otherItems)) {
  setBackgroundColor(gfx::Color::clear());
  // The backdrop: a tap anywhere outside the panel takes the sheet away.
  auto backdrop = std::make_shared<ui::Control>(bounds());
  // Added before the panel, so the panel lies above it and only taps outside the panel reach this
  // control.
  backdrop->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { cancelSheet(); });
  addSubview(backdrop);
  const gfx::Rect screen = bounds();
  // Starts at y equal to the screen height, just off-screen; the height here is temporary until
  // setupContentView sets the real one.
  contentView_ = std::make_shared<ui::View>(gfx::Rect(0, screen.height(), screen.width(), kItemHeight));
  contentView_->setBackgroundColor(gfx::Color::whiteColor().withAlpha(0.95));
  addSubview(contentView_);
}

void ShareActionSheet::setupContentView() {
  std::vector<std::string> first = shareItemTitles();
  // Removes QZone, the last of the four, so that row holds three items.
  if (!svc::QQClient::shared()->isQQInstalled()) first.pop_back();
  addRow(first, 0);
  const double width = contentView_->bounds().width();
  // A 0.5-point divider under the first row, at y 106.
  contentView_->layer().addSublayer(lineLayer({0, kItemHeight, width, 0.5}));
  if (!otherItemTitles_.empty()) {
    // The extra row sits at y 106, with its own divider at 212.
    addRow(otherItemTitles_, kItemHeight);
    contentView_->layer().addSublayer(lineLayer({0, 2 * kItemHeight, width, 0.5}));
  }
  gfx::Rect panel = contentView_->frame();
  // 150 is one 106-point row plus the 44-point cancel; 256 is two rows (212) plus 44.
  panel.size.height = otherItemTitles_.empty() ? kPanelHeight : kPanelHeightWithExtras;
  contentView_->setFrame(panel);

  // Bottom-aligned, so it lands right under the last row: y 106 in a 150 panel, or 212 in a 256
  // panel.
  auto cancel = std::make_shared<ui::Button>(gfx::Rect(0, panel.height() - kCancelHeight, width, kCancelHeight));
  cancel->titleLabel()->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  cancel->setTitleColor(kTitleColor, ui::ControlStates::Normal);
  cancel->setTitle("取消", ui::ControlStates::Normal);
  cancel->setAccessibilityIdentifier(kCancelIdentifier);
  cancel->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { cancelSheet(); });
  contentView_->addSubview(cancel);
}

void ShareActionSheet::addRow(const std::vector<std::string>& titles, double y) {
  // Four equal slots per row whatever the title count; a 375-point panel gives 93.75 each.
  const double itemWidth = contentView_->bounds().width() / 4;
  for (size_t i = 0; i < titles.size(); ++i) {
    auto button = shareButtonWithFrame({double(i) * itemWidth, y, itemWidth, kItemHeight}, titles[i],
                                       ShareSheetItemImageName(titles[i]));
    const std::int64_t tag = ShareSheetItemTag(titles[i]);
    // The view tag is what shareItemPressed reads back to pick the platform and report the item.
    button->setTag(static_cast<int>(tag));
    button->setAccessibilityIdentifier(itemIdentifier(tag));
    button->addAction(this, ui::ControlEvent::TouchUpInside,
                      [this](ui::Control& control) { shareItemPressed(static_cast<ui::Button&>(control)); });
    // Items 0 to 2 of a row carry the line on their right.
    if (i < 3) button->layer().addSublayer(lineLayer({itemWidth - 0.5, 0, 0.5, kItemHeight}));
    contentView_->addSubview(button);
  }
}

std::shared_ptr<ui::Button> ShareActionSheet::shareButtonWithFrame(const gfx::Rect& frame, const std::string& title,
                                                                   const gfx::ImagePtr& image) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  const gfx::Font font = gfx::Font::systemFont(style::kSmallTextSize);
  button->titleLabel()->setFont(font);
  button->setTitleColor(kTitleColor, ui::ControlStates::Normal);
  button->setImage(image, ui::ControlStates::Normal);
  button->setTitle(title, ui::ControlStates::Normal);
  // The button lays the image and the title side by side; the insets stack them, centred.
  const gfx::Size imageSize = image ? image->size() : gfx::Size();
  gfx::TextAttributes attributes;
  attributes.font = font;
  const double titleWidth = std::ceil(gfx::singleLineWidth(gfx::AttributedString(title, attributes)));
  button->setImageEdgeInsets({30, (frame.width() - imageSize.width) / 2, 0, 0});
  // The title is pushed below the image (image height + 38). Its left inset subtracts the image
  // width because the button places the title after the image. Example: slot 93.75, image 40,
  // title 48 gives (93.75 − 48) / 2 − 40 = −17.125.
  button->setTitleEdgeInsets({imageSize.height + 30 + 8, (frame.width() - titleWidth) / 2 - imageSize.width, 0, 0});
  return button;
}

void ShareActionSheet::show() {
  auto window = GlobalManager::appWindow();
  // Without a window nothing is added and no event is reported.
  if (!window) return;
  window->addSubview(shared_from_this());
  svc::AnalyticsReporter::shared()->event("featureButton");
  // The animation holds the sheet through this pointer until it finishes.
  auto self = std::static_pointer_cast<ShareActionSheet>(shared_from_this());
  ui::View::animate(kAnimationDuration, [self] {
    // Aligns the panel's bottom with the screen's; on a 667-point screen a 150 panel ends at y
    // 517.
    moveTo(*self->contentView_, self->bounds().height() - self->contentView_->frame().height());
    self->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
  });
}

void ShareActionSheet::cancelSheet() {
  // Reached from the backdrop, the cancel button or a chosen item; the completion keeps the sheet
  // alive until removal.
  auto self = std::static_pointer_cast<ShareActionSheet>(shared_from_this());
  ui::View::animate(
      kAnimationDuration,
      [self] {
        moveTo(*self->contentView_, self->bounds().height());
        self->setBackgroundColor(gfx::Color::clear());
      },
      [self](bool) {
        // Copied first, because removing views changes the list being walked; after this the
        // window no longer holds the sheet.
        auto subviews = self->subviews();
        for (const auto& view : subviews) view->removeFromSuperview();
        self->removeFromSuperview();
      });
}

void ShareActionSheet::shareItemPressed(ui::Button& button) {
  const std::int64_t tag = button.tag();
  // Only Weibo and QZone need a bound account; every other tag maps to no platform and goes
  // straight through.
  const char* platform = tag == ShareItemTypeWeibo   ? svc::kPlatformSina
                         : tag == ShareItemTypeQzone ? svc::kPlatformQQ
                                                     : nullptr;
  auto account = AccountManager::sharedManager();
  if (platform && !account->hasBindedWithPlatform(platform)) {
    // Bound first; the person picks the item again once the account is bound.
    account->accountBindWithPlatform(platform, GlobalManager::sharedManager()->currentViewController());
    // The completion does nothing, so after binding the sheet neither closes nor reports the item.
    account->setAccountBindCompletionBlock([](bool, const std::optional<fnd::Error>&) {});
    return;
  }
  // The sheet is taken away before the owner hears of the tag; without a block the tap only closes
  // it.
  cancelSheet();
  if (itemSelectedBlock_) itemSelectedBlock_(tag);
}

}  // namespace kv
