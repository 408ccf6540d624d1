#pragma once
// The card offered when the signed-in user lacks the points to create a topic or to obtain a
// watermark pack: three ways to invite friends, each worth points (a WeChat chat message 10, a
// WeChat moments post 30, a Weibo post 20). A choice closes the card, asks the server for an
// invitation key, shares the user's invitation link with it and, when the platform reports
// success, credits the points locally and confirms the share to the server (which keeps its
// own account). The request and the share keep the card alive until the credit has run. Main
// thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/PopView.h"
#include "models/Model.h"

namespace kv {

// Why the card is shown.
enum InviteFromType : std::int64_t {
  InviteFromTypeCreateTopic = 0,        // too few points to create a topic
  InviteFromTypeDownloadWatermark = 1,  // too few points to obtain a watermark pack
};

// How an invitation goes out: the value the server receives as "type".
enum InviteType : std::int64_t {
  InviteTypeWechatSession = 0,
  InviteTypeWechatTimeline = 1,
  InviteTypeWeibo = 2,
};

class InvitePopView : public PopView {
 public:
  static constexpr const char kTitle[] = "积分不足";
  static constexpr const char kFooter[] = "若朋友成功下载\n可额外再获得50积分哦";
  static constexpr const char kShareText[] = "我在@Zadareduvu 上分享了我的私家好物，小伙伴来看看吧";
  static constexpr double kExitDuration = 0.3;

  // The card for `fromType`, laid out; the caller shows it.
  static std::shared_ptr<InvitePopView> initWithFromType(std::int64_t fromType);
  InvitePopView();  // use initWithFromType
  std::string className() const override { return "InvitePopView"; }

  std::int64_t fromType() const { return fromType_; }
  // The card's message: "创建话题" for InviteFromTypeCreateTopic, "下载水印" for any other value.
  static std::string messageText(std::int64_t fromType);
  // The invite type of a button's tag (its points): 0 for 10, 1 for 30, 2 for anything else.
  static std::int64_t inviteTypeForTag(std::int64_t tag);
  // The points an invite type earns: 10, 30, 20.
  static std::int64_t pointsForType(std::int64_t type);
  // The invitation link: `siteRoot` + "/invite/" + the user's id, with "?i_key=" and the key
  // (escaped) when there is one.
  static std::string inviteLink(const std::string& siteRoot, const Text& userId, const Text& invitationKey);
  // The accessibility identifier of the button of an invite type ("invite.<type>").
  static std::string buttonIdentifier(std::int64_t type);

  // A button: closes the card, asks "invitation_key" for its type, then shares (with no key
  // when the request failed or the answer has none).
  void inviteButtonPressed(const ui::Button& button);
  // Shares the link of the production site (whatever server is selected) with the user's
  // cached avatar: Weibo through the login and sharing service with no presenting screen, WeChat
  // through the share manager as ShareSheetTypeOther; success credits (inviteFinish).
  void handleShareWithType(std::int64_t type, const Text& invitationKey);
  // The signed-in user's points grow by the type's; "confirm_action" is told the type as text.
  void inviteFinish(std::int64_t type);
  // Over kExitDuration the card fades; then the card and the overlay are taken away.
  void exitAnimation();

  // The three invite buttons in the order laid out.
  const std::vector<std::shared_ptr<ui::Button>>& inviteButtons() const { return inviteButtons_; }

 private:
  void setupContentView();

  std::int64_t fromType_ = InviteFromTypeCreateTopic;
  std::vector<std::shared_ptr<ui::Button>> inviteButtons_;
};

}  // namespace kv
