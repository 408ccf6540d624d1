/*
 * Builds the name-to-handler table the server dispatches on, a separate lookup for the one site
 * path kept outside it, and the Call accessors and answer and paging helpers that handlers share.
 * Parameters are read through text(), which number() parses strictly and page() clamps. plainPage
 * and timePage turn these into a half-open row range [begin, end) with hasMore. Handlers call them
 * on a list they have already filtered and ordered newest first, then serialize rows begin to
 * end-1.
 */
#include "tools/devserver/endpoints.h"

#include <algorithm>
#include <charconv>

namespace devserver {

using Method = Endpoint::Method;

const std::vector<Endpoint>& endpoints() {
  // Built once on first call and never changed, so the pointers findEndpoint hands out stay valid.
  // Names must be distinct: lookup stops at the first match, so a later duplicate would never be
  // reached.
  static const std::vector<Endpoint> table = {
      // name               method          signer  handler
      {"timeline", Method::Get, false, feeds::timeline},
      {"comment_list", Method::Get, false, pictures::commentList},
      {"add_user_event", Method::Post, true, pictures::addUserEvent},
      {"collect/picture", Method::Both, true, pictures::collectPicture},
      {"hide_picture", Method::Post, true, pictures::hidePicture},
      {"like_user_list", Method::Get, false, pictures::likeUserList},
      {"goods_detail", Method::Get, false, goodspage::detail},
      {"user_data", Method::Both, false, users::userData},
      {"user_timeline", Method::Get, false, users::pictures},
      {"user_pin_list", Method::Get, false, users::pins},
      {"rs_action", Method::Post, true, users::relationship},
      {"user_update", Method::Post, true, users::updateProfile},
      {"user_fdlist", Method::Get, false, users::followList},
      {"rank_list", Method::Get, false, users::rankList},
      {"account_status", Method::Get, true, users::accountStatus},
      {"account_action", Method::Post, true, users::accountAction},
      {"theme_action", Method::Post, true, topics::topicAction},
      {"topic_list", Method::Get, false, topics::topicList},
      {"theme_detail", Method::Get, false, topics::topicDetail},
      {"theme_list", Method::Get, false, topics::latestTopics},
      {"user_msg_notify", Method::Get, false, messages::newCounts},
      {"user_event_list", Method::Get, true, messages::eventList},
      {"check_pin", Method::Post, true, messages::checkPin},
      {"tag_list", Method::Get, false, tags::catalogue},
      {"tag/picture", Method::Post, true, tags::tagPicture},
      {"search", Method::Get, false, search::search},
      {"recommend", Method::Get, false, search::recommend},
      {"kavelin_search", Method::Get, false, search::goods},
      {"friend_event_list", Method::Get, false, activity::friendEvents},
      {"invitation_key", Method::Post, true, invites::invitationKey},
      {"confirm_action", Method::Post, true, invites::confirmAction},
      {"article_detail", Method::Get, false, articles::detail},
      {"article_list", Method::Get, false, articles::list},
      {"related_pics", Method::Get, false, related::relatedPictures},
      {"watermark_list", Method::Get, false, watermarks::library},
      {"mark_event", Method::Post, true, watermarks::obtain},
      {"upload_token", Method::Get, true, publishing::uploadToken},
      {"upload_pic", Method::Post, true, publishing::uploadPicture},
      {"add_goods", Method::Post, true, publishing::addGoods},
      {"game_result", Method::Get, true, game::result},
  };
  return table;
}

const Endpoint* findSiteEndpoint(const std::string& path) {
  // Matched on the full path with its leading slash, not by name through the table. needsSigner is
  // false because submitAnswers itself demands the player's session, and only when "picid" is
  // sent.
  static const Endpoint answers{"game/answer", Method::Post, false, game::submitAnswers};
  return path == "/game/answer" ? &answers : nullptr;
}

const Endpoint* findEndpoint(const std::string& name) {
  // A linear scan over the table, returning nullptr for a name it does not hold.
  for (const Endpoint& e : endpoints())
    if (e.name == name) return &e;
  return nullptr;
}

std::string Call::text(const std::string& name) const {
  auto it = parameters.find(name);
  // An absent parameter and an empty one read the same here; use has() to tell them apart.
  return it == parameters.end() ? "" : it->second;
}

std::optional<long> Call::number(const std::string& name) const {
  std::string value = text(name);
  long n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // The end check rejects trailing text: "12" gives 12, but "12abc", "" and values outside long's
  // range give none. A leading '-' is accepted, so "-3" gives -3 and callers must clamp.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return n;
}

size_t Call::page() const {
  auto n = number("page");
  // Far beyond any list; keeps the offset arithmetic from overflowing.
  return n && *n >= 1 ? static_cast<size_t>(std::min(*n, 1'000'000L)) : 1;
}

size_t rowPictureCount(const Call& call) {
  // "-4" gives 0, "50" gives kMostRowPictures (20), and an absent value gives 0.
  return static_cast<size_t>(std::clamp(call.number("pic_count").value_or(0), 0L, kMostRowPictures));
}

// A refusal is still HTTP 200; only the envelope marks the failure.
Answer refusal(const std::string& message) { return {200, failureEnvelope(message)}; }

Answer answer(fnd::Value data, const std::string& message) { return {200, success(std::move(data), message)}; }

Answer withCode(Answer answer, int code) {
  // Overwrites whatever code the envelope already carried.
  answer.envelope["code"] = code;
  return answer;
}

PageRange plainPage(const Call& call, size_t count, size_t pageSize) {
  // With page 3, pageSize 20 and count 45: begin = min(45, 40) = 40, end = 45, hasMore false. Page
  // 5 gives begin = end = 45, an empty page.
  size_t begin = std::min(count, (call.page() - 1) * pageSize);
  size_t end = std::min(count, begin + pageSize);
  return {begin, end, end < count};
}

PageRange timePage(const Call& call, size_t count, const std::function<Time(size_t)>& timeOf) {
  std::string pull = call.text("pull_type");
  std::optional<Time> parsed = call.zone.parse(call.text("time"));
  // Without a parseable "time", or with any pull_type other than "0" or "1", this falls back to
  // page paging of kPageSize.
  if (!parsed || (pull != "0" && pull != "1")) return plainPage(call, count);
  const Time time = *parsed;
  if (pull == "1") {
    // Older than the list's last row.
    size_t begin = 0;
    while (begin < count && timeOf(begin) >= time) ++begin;
    size_t end = std::min(count, begin + kPageSize);
    return {begin, end, end < count};
  }
  // Newer than the list's first row: the newest page of those. Older records remain below
  // the rows the list already holds, so it may still load more.
  size_t newer = 0;
  while (newer < count && timeOf(newer) > time) ++newer;
  // With times 50, 40, 40, 30 and time 40, newer is 1, so the range is [0, 1) with hasMore true.
  return {0, std::min(newer, kPageSize), newer < count};
}

}  // namespace devserver
