// Inviting friends for points, and the answers of the intro quiz.
#include <algorithm>
#include <optional>

#include "tools/devserver/endpoints.h"

namespace devserver {
namespace {

// The points an invitation earns once shared, by its type: a WeChat chat, WeChat moments,
// Weibo.
std::optional<int> invitationPoints(const std::string& type) {
  if (type == "0") return 10;
  if (type == "1") return 30;
  if (type == "2") return 20;
  return std::nullopt;
}

}  // namespace

namespace invites {

Answer invitationKey(Store& store, const Call& call) {
  const std::string type = call.text("type");
  if (!invitationPoints(type)) return refusal("不支持的邀请方式");
  const Invitation& invitation = store.addInvitation(call.signer->id, type, call.now);
  return answer({{"i_key", invitation.key}});
}

Answer confirmAction(Store& store, const Call& call) {
  const std::string type = call.text("type");
  const auto points = invitationPoints(type);
  if (!points) return refusal("不支持的操作");
  auto& invitations = store.invitations();
  auto pending = std::find_if(invitations.begin(), invitations.end(), [&](const Invitation& i) {
    return i.user == call.signer->id && i.type == type && !i.confirmed;
  });
  if (pending == invitations.end()) return refusal("没有待确认的邀请");
  pending->confirmed = true;
  User* me = store.user(call.signer->id);
  me->points += *points;
  store.touch();
  return answer({{"point", me->points}}, "获得" + std::to_string(*points) + "积分");
}

}  // namespace invites

namespace game {

Answer submitAnswers(Store& store, const Call& call) {
  const User* player = store.user(call.text("didudozed"));
  if (!player) return refusal("用户不存在");
  const GameAnswer& kept = store.addGameAnswer(
      {.user = player->id, .questions = call.text("questions"), .options = call.text("options"), .at = call.now});
  Answer reply = answer({{"post_hash", kept.hash}}, "答案已保存");
  reply.envelope["code"] = kGameAnswerKept;
  return reply;
}

}  // namespace game
}  // namespace devserver
