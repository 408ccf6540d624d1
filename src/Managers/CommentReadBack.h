#pragma once
// Settles a comment or reply whose answer was lost by what the server holds, never by a clock:
// the picture's newest comments read after the loss are laid over the ones known before the
// send, and the send counts as carried out when a comment above those is the signed-in user's
// with the text sent. A phone's clock and zone differ from the server's, and the user may have
// sent the same words before, so neither a time nor the text alone can tell. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"

namespace kv {

class CommentReadBack {
 public:
  // A picture's comments, newest first, as the server holds them (or as a screen shows them:
  // the user's own sent comments may be local rows with the phone's time).
  using Comments = std::vector<std::shared_ptr<CommentModel>>;

  // Reads page 1 of `picid`'s comments now, past the answer cache, as the signed-in user sees
  // them; `read` gets them, or none when the read failed.
  static void readFirstPage(const std::string& picid, std::function<void(std::optional<Comments>)> read);

  // `known` when there is one, else page 1 read now: what a send is judged against.
  static void before(const std::string& picid, std::optional<Comments> known,
                     std::function<void(std::optional<Comments>)> ready);

  // The read-back of the signed-in user's comment `text` on `picid`, sent when its comments were
  // `before`: reads page 1 and settles carried out when it holds that comment above the ones
  // `before` held, unread when the read failed. Null without `before`: a send is then not made
  // (the loss could not be settled). May run more than once, also for a later send of the same
  // words.
  static std::function<void(KVHTTPRequest::Settle)> readBack(std::string picid, std::string text,
                                                             std::optional<Comments> before);

  // Whether `after` (page 1, newest first) holds a comment by `author` with `text` (both
  // trimmed) among the comments above those of `before`: `after` is laid over `before` at the
  // first place from the top where the rows that overlap agree (by author and text), and the
  // rows above that place are the new ones; where none agrees, every row is new.
  static bool holdsNewComment(const Comments& before, const Comments& after, const Text& author,
                              const std::string& text);
};

}  // namespace kv
