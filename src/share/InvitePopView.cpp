/*
 * Builds and runs the card that offers points for inviting friends when the user lacks points to
 * create a topic or download a watermark. The card is made by initWithFromType, which stores the
 * reason and then lays out a title, a message, a divider, one button per entry of kChoices and a
 * footer, pulling the upper parts up when the text overflows. A press fades the card, asks the
 * server for an invitation key, and shares a link built from the production site root, the user's
 * id and that key. A successful share credits the points locally and reports the action to the
 * server.
 */
#include "share/InvitePopView.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/ShareManager.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "network/KVHTTPRequest.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/url.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "services/social/social_service.h"
#include "services/web_image/image_cache.h"

namespace kv {
namespace {

// The least room between the last button and the footer, and the most each gap above the
// buttons gives up for it.
constexpr double kMinFooterGap = 10;
// For example, an overflow of 40 gives a cut of 10 per gap, while an overflow of 100 is capped at
// 17, so the buttons rise 68.
constexpr double kMinGapCut = 17;

// The choices in the order laid out: title, points text, image, tag (the points), background.
struct Choice {
  const char* title;
  const char* points;
  const char* image;
  // The tag doubles as the points, and inviteTypeForTag maps 10, 30 and any other value back to
  // the three types, so the tags must stay distinct.
  std::int64_t tag;
  gfx::Color background;
};
constexpr Choice kChoices[] = {
    {"分享到微信好友", "10积分", "invite_share_session", 10, style::kGreen},
    {"分享到微信朋友圈", "30积分", "invite_share_timeline", 30, style::kCategoryOther},
    {"分享到新浪微博", "20积分", "invite_share_weibo", 20, style::kAccent},
};

// Centred paragraphs of `font` in the secondary grey, lines 8 points apart.
gfx::AttributedString centredText(const std::string& text, double size) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(size);
  attributes.foregroundColor = style::kSecondaryText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.alignment = gfx::TextAlignment::Center, .lineSpacing = 8};
  return gfx::AttributedString(text, attributes);
}

void placeCentred(ui::View& view, double width, double y) {
  // The view is centred by its current width, so sizeToFit must run before this call; y is used as
  // given.
  view.setFrame({{(width - view.frame().width()) / 2, y}, view.frame().size});
}

// The sign-in parameters copied into a request's own, with "type".
fnd::Value parametersWithType(fnd::Value type) {
  const auto& userData = AccountManager::sharedManager()->userData();
  // Copying the account data leaves the stored data unchanged; if that data is absent or not an
  // object, the parameters hold only "type".
  fnd::Value parameters = userData && userData->is_object() ? *userData : fnd::Value::object();
  parameters["type"] = std::move(type);
  return parameters;
}

// The key of an "invitation_key" answer: "i_key" inside "data" as text; none without one.
Text invitationKeyOf(const fnd::Value& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return std::nullopt;
  auto key = data->find("i_key");
  // A missing or null key gives none, and the link is then built without "?i_key=".
  if (key == data->end() || key->is_null()) return std::nullopt;
  return fnd::queryValueText(*key);
}

}  // namespace

std::shared_ptr<InvitePopView> InvitePopView::initWithFromType(std::int64_t fromType) {
  auto card = std::make_shared<InvitePopView>();
  // fromType must be set before setupContentView, because the message text depends on it.
  card->fromType_ = fromType;
  card->setupContentView();
  return card;
}

InvitePopView::InvitePopView() = default;

std::string InvitePopView::messageText(std::int64_t fromType) {
  // InviteFromTypeCreateTopic picks the topic wording; any other value picks the watermark
  // wording.
  return std::string("积分不足，未能") + (fromType == InviteFromTypeCreateTopic ? "创建话题" : "下载水印") +
         "。推荐朋友加入「Kavelin」可更快获取积分";
}

std::int64_t InvitePopView::inviteTypeForTag(std::int64_t tag) {
  // Tag 10 gives session and 30 gives timeline; any other tag gives Weibo, and pointsForType maps
  // any type other than the first two to 20.
  return tag == 10 ? InviteTypeWechatSession : tag == 30 ? InviteTypeWechatTimeline : InviteTypeWeibo;
}

std::int64_t InvitePopView::pointsForType(std::int64_t type) {
  return type == InviteTypeWechatSession ? 10 : type == InviteTypeWechatTimeline ? 30 : 20;
}

std::string InvitePopView::inviteLink(const std::string& siteRoot, const Text& userId, const Text& invitationKey) {
  const auto& allowed = fnd::URLCharacterSet::queryValueAllowed();
  // Both parts are percent-encoded as query values, so "&" or "?" inside them cannot split the
  // link; a missing user id leaves the path ending in "/invite/".
  std::string link = siteRoot + "/invite/" + fnd::percentEncode(userId.value_or(""), allowed);
  if (invitationKey) link += "?i_key=" + fnd::percentEncode(*invitationKey, allowed);
  return link;
}

std::string InvitePopView::buttonIdentifier(std::int64_t type) { return "invite." + std::to_string(type); }

// Built once owned, so the buttons can hold the card weakly.
void InvitePopView::setupContentView() {
  const auto& content = contentView();
  const double width = content->bounds().width(), height = content->bounds().height();

  auto title = std::make_shared<ui::Label>();
  title->setText(kTitle);
  title->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  title->setTextColor(style::kAccent);
  title->sizeToFit();
  // Layout chain: the title sits at y 30, with 30 points down to the message and again to the
  // divider, 25 to the first button, and 10 between buttons.
  placeCentred(*title, width, 30);
  content->addSubview(title);

  // The message starts at the card width less 30 and zero height; with unlimited lines, sizeToFit
  // then grows it to the wrapped text's height.
  auto message = std::make_shared<ui::Label>(gfx::Rect{0, 0, width - 30, 0});
  message->setNumberOfLines(0);
  message->setTextAlignment(gfx::TextAlignment::Center);
  message->setAttributedText(centredText(messageText(fromType_), 15));
  message->sizeToFit();
  placeCentred(*message, width, title->frame().maxY() + 30);
  content->addSubview(message);

  auto line = std::make_shared<ui::ImageView>(gfx::Image::named("scorecharts_intro_line"));
  line->sizeToFit();
  placeCentred(*line, width, message->frame().maxY() + 30);
  content->addSubview(line);

  double top = line->frame().maxY() + 25;
  for (const Choice& choice : kChoices) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{20, top, width - 40, 35});
    button->setTag(choice.tag);
    button->setBackgroundColor(choice.background);
    addRoundedCorners(*button, 4);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
    button->setTitle(std::string(choice.title), ui::ControlStates::Normal);
    button->setImage(gfx::Image::named(choice.image), ui::ControlStates::Normal);
    button->setImageEdgeInsets({0, 5, 0, 0});
    button->setTitleEdgeInsets({0, 10, 0, 0});
    button->setAccessibilityIdentifier(buttonIdentifier(inviteTypeForTag(choice.tag)));
    button->addAction(this, ui::ControlEvent::TouchUpInside,
                      fnd::weakBind(this, [](InvitePopView& self, ui::Control& sender) {
                        // The sender is cast to Button here, which is sound because this action is
                        // only added to these buttons.
                        self.inviteButtonPressed(static_cast<ui::Button&>(sender));
                      }));
    auto points = std::make_shared<ui::Label>();
    points->setText(choice.points);
    points->setFont(gfx::Font::systemFont(style::kSmallTextSize));
    points->setTextColor(gfx::Color::whiteColor());
    points->sizeToFit();
    const gfx::Size size = points->frame().size;
    // The points label sits 10 points inside the button's right edge and is centred vertically.
    points->setFrame(
        {{button->bounds().width() - 10 - size.width, (button->bounds().height() - size.height) / 2}, size});
    button->addSubview(points);
    content->addSubview(button);
    inviteButtons_.push_back(button);
    top = button->frame().maxY() + 10;
  }

  auto footer = std::make_shared<ui::Label>();
  footer->setNumberOfLines(0);
  footer->setTextAlignment(gfx::TextAlignment::Center);
  footer->setAttributedText(centredText(kFooter, 13));
  footer->sizeToFit();
  // The footer is pinned 25 points above the card's bottom regardless of the buttons, so the two
  // can collide; the check below handles that.
  placeCentred(*footer, width, height - 25 - footer->frame().height());
  content->addSubview(footer);

  // Where the texts take more lines than the card was drawn for (fonts differ in width), the
  // four gaps above the buttons give up what the buttons need to stay clear of the footer.
  const double overflow = inviteButtons_.back()->frame().maxY() + kMinFooterGap - footer->frame().minY();
  if (overflow <= 0) return;
  const double cut = std::min(overflow / 4, kMinGapCut);
  const std::vector<ui::ViewPtr> above = {title, message, line};
  for (size_t i = 0; i < above.size(); ++i) {
    gfx::Rect frame = above[i]->frame();
    // The title moves one cut, the message two and the divider three; with the buttons moving
    // four, each of the four gaps down to the buttons shrinks by exactly one cut.
    frame.origin.y -= cut * double(i + 1);
    above[i]->setFrame(frame);
  }
  for (const auto& button : inviteButtons_) {
    gfx::Rect frame = button->frame();
    frame.origin.y -= 4 * cut;
    button->setFrame(frame);
  }
}

void InvitePopView::inviteButtonPressed(const ui::Button& button) {
  const std::int64_t type = inviteTypeForTag(button.tag());
  // The card fades before the request is sent, so the share UI appears while the card is already
  // leaving.
  exitAnimation();
  // Both callbacks hold the card strongly, so it lives until the request answers even after it has
  // faded.
  auto self = std::static_pointer_cast<InvitePopView>(shared_from_this());
  KVHTTPRequest::manager()->postRequest(
      "invitation_key", parametersWithType(type),
      [self, type](const AnswerObject& answer) {
        // A "none" answer ends the flow with no share, whereas a failure still shares, only
        // without a key.
        if (answer.isNone()) return;
        self->handleShareWithType(type, answer.json() ? invitationKeyOf(*answer.json()) : std::nullopt);
      },
      [self, type](const fnd::Error&) { self->handleShareWithType(type, std::nullopt); });
}

void InvitePopView::handleShareWithType(std::int64_t type, const Text& invitationKey) {
  auto user = AccountManager::sharedManager()->userModel();
  const std::string link = inviteLink(KVNetworkConfigManager::sharedManager()->productionURLString(),
                                      user ? user->didudozed : Text(), invitationKey);
  gfx::ImagePtr image;
  // The avatar is used only if it is already in the disk cache; otherwise the share goes out with
  // no image and nothing is downloaded.
  if (auto avatar = user ? imageURLWithAddress(user->icon) : std::nullopt)
    image = svc::ImageCache::sharedImageCache()->imageFromDiskCacheForKey(avatar->absoluteString());
  auto self = std::static_pointer_cast<InvitePopView>(shared_from_this());
  // Weibo posts the text and link through the social service; the two WeChat types share through
  // the share manager with the link.
  if (type == InviteTypeWeibo) {
    svc::SocialService::shared()->post({svc::kPlatformSina}, std::string(kShareText) + "！" + link, image, nullptr,
                                       [self](const svc::SocialResponse& response) {
                                         if (response.succeeded()) self->inviteFinish(InviteTypeWeibo);
                                       });
    return;
  }
  auto share = ShareManager::sharedManager();
  share->setSheetType(ShareSheetTypeOther);
  share->shareImageToWeixinWithScene(
      type == InviteTypeWechatSession ? svc::WechatSceneSession : svc::WechatSceneTimeline, std::string(kShareText),
      std::nullopt, image, std::nullopt, link, [self, type](bool success) {
        if (success) self->inviteFinish(type);
      });
}

void InvitePopView::inviteFinish(std::int64_t type) {
  // The points are credited locally at once; a timeline share, for example, adds 30. Without a
  // user model nothing is credited, but the report is still sent.
  if (auto user = AccountManager::sharedManager()->userModel()) user->point += pointsForType(type);
  // The server keeps its own account; its answer changes nothing here.
  KVHTTPRequest::manager()->postRequest("confirm_action", parametersWithType(std::to_string(type)), nullptr, nullptr);
}

void InvitePopView::exitAnimation() { fadeCardAway(shared_from_this(), backgroundView(), kExitDuration); }

}  // namespace kv
