// Inviting friends for points, and the answers of the intro quiz.
#include <algorithm>
#include <optional>

#include "tools/devserver/endpoints.h"

namespace devserver {
namespace {

// The points an invitation earns once shared, by its type: a WeChat chat, WeChat moments,
// Weibo.
std::optional<int> invitationPoints(const std::string& type) {
  // This checks "type" and also gives the reward; any other value, including an absent one,
  // returns none, and both callers refuse it.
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
  // Each call stores a new unconfirmed invitation. The endpoint is marked as needing a signer, so
  // call.signer is set here.
  const Invitation& invitation = store.addInvitation(call.signer->id, type, call.now);
  return answer({{"i_key", invitation.key}});
}

Answer confirmAction(Store& store, const Call& call) {
  const std::string type = call.text("type");
  const auto points = invitationPoints(type);
  if (!points) return refusal("不支持的操作");
  auto& invitations = store.invitations();
  // Takes the first unconfirmed invitation of this signer and type, in the store's order. Each
  // confirmation uses up one key, so the points are paid once per key issued.
  auto pending = std::find_if(invitations.begin(), invitations.end(), [&](const Invitation& i) {
    return i.user == call.signer->id && i.type == type && !i.confirmed;
  });
  if (pending == invitations.end()) return refusal("没有待确认的邀请");
  // Marking it confirmed stops a repeated confirm from paying out for the same key again.
  pending->confirmed = true;
  User* me = store.user(call.signer->id);
  me->points += *points;
  store.touch();
  // For "type" "1" the message is "获得30积分", and "point" carries the new total.
  return answer({{"point", me->points}}, "获得" + std::to_string(*points) + "积分");
}

}  // namespace invites

namespace game {

Answer submitAnswers(Store& store, const Call& call) {
  const User* player = store.user(call.text("didudozed"));
  if (!player) return refusal("用户不存在");
  const std::string picid = call.text("picid");
  const Picture* picture = nullptr;
  if (!picid.empty()) {
    // A play of a picture's game tells its owner who played: only the player may say so.
    if (call.signer != player) return refusal("请先登录");
    picture = store.picture(picid);
    if (!picture || picture->hidden) return refusal("图片不存在");
  }
  // For a quiz answer with no "picid", the picture field stays empty. Questions and options are
  // kept as the raw text sent.
  const GameAnswer& kept = store.addGameAnswer({.user = player->id,
                                                .picture = picid,
                                                .questions = call.text("questions"),
                                                .options = call.text("options"),
                                                .at = call.now});
  // A player who plays their own picture's game gets no message.
  if (picture && picture->owner != player->id)
    store.addEvent({.kind = "game", .actor = player->id, .target = picture->owner, .picture = picid, .at = call.now});
  Answer reply = answer({{"post_hash", kept.hash}}, "答案已保存");
  reply.envelope["code"] = kGameAnswerKept;
  return reply;
}

Answer result(Store& store, const Call& call) {
  const Picture* picture = store.picture(call.text("picid"));
  if (!picture || picture->hidden) return refusal("图片不存在");
  const std::string player = call.text("player");
  const auto& plays = store.gameAnswers();
  // The latest play: plays are kept oldest first.
  auto play = std::find_if(plays.rbegin(), plays.rend(), [&](const GameAnswer& a) {
    return a.picture == picture->id && (player.empty() || a.user == player);
  });
  // The endpoint is marked as needing a signer, so the dereference relies on that. Anyone other
  // than the owner or the player gets the same refusal as for a missing play.
  const bool mayRead = play != plays.rend() && (call.signer->id == picture->owner || call.signer->id == play->user);
  if (!mayRead) return refusal("没有找到这次游戏的结果");
  const User* who = store.user(play->user);
  // Sent as the app sent them: the page reads JSON arrays.
  auto listOrText = [](const std::string& text) {
    fnd::Value parsed = fnd::Value::parse(text, nullptr, false);
    // Only an array is sent parsed. Any other text, including valid JSON that is not an array, is
    // sent as the original string.
    return parsed.is_array() ? parsed : fnd::Value(text);
  };
  View view = call.view(store);
  return answer({{"pic", devserver::picture(view, *picture, {.likers = 0, .comments = 0})},
                 {"user", userBrief(view, *who)},
                 {"questions", listOrText(play->questions)},
                 {"options", listOrText(play->options)},
                 {"play_time", view.zone.format(play->at)}});
}

}  // namespace game
}  // namespace devserver
