/*
 * Checks, after a comment is posted, whether the picture's first comment page now holds it.
 * `before` supplies the page as it was before sending, reusing one the caller already has.
 * `readBack` captures that page and the signed-in author. Its returned step rereads the page and
 * settles the request with whether the read worked and whether `holdsNewComment` found the comment
 * above the old page's start.
 */
#include "Managers/CommentReadBack.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/ServerReadBack.h"
#include "base/TextHelpers.h"

namespace kv {

namespace {

// Who wrote a comment and what it says: a local row of the user's own comment and the server's
// copy of it agree on these, not on the time.
struct Said {
  // Rows match only when both author and trimmed text match. An absent author equals another
  // absent author.
  Text author;
  std::string text;
  bool operator==(const Said&) const = default;
};

// A null comment gives an empty Said. A comment without a user has no author, and missing content
// counts as empty text.
Said saidOf(const std::shared_ptr<CommentModel>& comment) {
  if (!comment) return {};
  return {comment->user ? comment->user->didudozed : std::nullopt, trimming(comment->content.value_or(""))};
}

}  // namespace

void CommentReadBack::readFirstPage(const std::string& picid, std::function<void(std::optional<Comments>)> read) {
  readCurrentPicturePage(picid, [read = std::move(read)](const std::shared_ptr<PictureDetailModel>& page) {
    // A failed read reports nullopt, which is distinct from a page with no comments.
    if (!page) return read(std::nullopt);
    read(Comments(page->comments.begin(), page->comments.end()));
  });
}

void CommentReadBack::before(const std::string& picid, std::optional<Comments> known,
                             std::function<void(std::optional<Comments>)> ready) {
  if (known) return ready(std::move(known));
  readFirstPage(picid, std::move(ready));
}

std::function<void(KVHTTPRequest::Settle)> CommentReadBack::readBack(std::string picid, std::string text,
                                                                     std::optional<Comments> before) {
  // Without the page from before the send there is nothing to compare against, so no read-back
  // step is returned.
  if (!before) return nullptr;
  const auto& me = AccountManager::sharedManager()->userModel();
  Text author = me ? me->didudozed : std::nullopt;
  return [picid = std::move(picid), text = std::move(text), before = std::move(*before),
          author = std::move(author)](KVHTTPRequest::Settle settle) {
    readFirstPage(picid, [settle, text, before, author](const std::optional<Comments>& after) {
      settle(KVHTTPRequest::outcomeOf(after.has_value(), after && holdsNewComment(before, *after, author, text)));
    });
  };
}

bool CommentReadBack::holdsNewComment(const Comments& before, const Comments& after, const Text& author,
                                      const std::string& text) {
  // With no signed-in author the comment cannot be attributed, so it is never reported as found.
  if (!author) return false;
  std::vector<Said> was, now;
  for (const auto& c : before) was.push_back(saidOf(c));
  for (const auto& c : after) now.push_back(saidOf(c));
  // The first place where `after` continues with what `before` began with.
  size_t above = now.size();
  for (size_t at = 0; at < now.size() && !was.empty(); ++at) {
    const size_t overlap = std::min(now.size() - at, was.size());
    if (std::equal(was.begin(), was.begin() + static_cast<long>(overlap), now.begin() + static_cast<long>(at))) {
      above = at;
      break;
    }
  }
  const Said sent{author, trimming(text)};
  // Only rows above the continuation point are searched, so an identical older comment by the same
  // user lower down does not count.
  return std::find(now.begin(), now.begin() + static_cast<long>(above), sent) != now.begin() + static_cast<long>(above);
}

}  // namespace kv
