// Whether a picture's newest comments, read after a comment's answer was lost, hold that comment:
// the page laid over what the comments held before the send, by author and words alone.
#include "Managers/CommentReadBack.h"

#include <gtest/gtest.h>

namespace {

using Comments = kv::CommentReadBack::Comments;

// Comments newest first, each "<author>:<words>".
Comments comments(std::initializer_list<const char*> rows) {
  // Each row is split at its first ':', so the words may hold further colons. With no ':' find
  // gives npos: the whole row becomes the author, and since npos + 1 wraps to 0, the whole row
  // becomes the words too.
  Comments out;
  for (std::string row : rows) {
    auto comment = std::make_shared<kv::CommentModel>();
    comment->user = std::make_shared<kv::UserModel>();
    comment->user->didudozed = row.substr(0, row.find(':'));
    comment->content = row.substr(row.find(':') + 1);
    out.push_back(comment);
  }
  return out;
}

TEST(CommentReadBackTest, TheCommentIsHeldWhenItIsAmongTheRowsAboveThoseKnownBefore) {
  struct Case {
    const char* what;
    Comments before, after;
    bool held;
  };
  // The rows give the rule. The newest rows above the point where the earlier page lines up with
  // the new one count as new. The comment is held only if one of them is by the sender with the
  // same words, ignoring blanks around them. When nothing from before remains on the page, every
  // row counts as new.
  const Case cases[] = {
      {"the first comment", {}, comments({"me:好看"}), true},
      {"on top of the page", comments({"a:x", "b:y"}), comments({"me:好看", "a:x", "b:y"}), true},
      {"others came after it", comments({"a:x"}), comments({"c:z", "me:好看", "a:x"}), true},
      {"the words said before, nothing new", comments({"me:好看", "a:x"}), comments({"me:好看", "a:x"}), false},
      {"the same words twice in a row", comments({"me:好看", "a:x"}), comments({"me:好看", "me:好看", "a:x"}), true},
      {"only someone else's new comment", comments({"a:x"}), comments({"c:好看", "a:x"}), false},
      {"said before, below the new rows", comments({"a:x", "me:好看"}), comments({"c:z", "a:x", "me:好看"}), false},
      {"spaces around the words", comments({"a:x"}), comments({"me: 好看\n", "a:x"}), true},
      {"everything known before pushed off the page", comments({"a:x", "b:y"}),
       comments({"c:1", "c:2", "me:好看", "c:3"}), true},
      {"the read found no comments", comments({"a:x"}), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kv::CommentReadBack::holdsNewComment(c.before, c.after, kv::Text("me"), "好看"), c.held);
  }
  // With no signed-in sender the answer is false even though a matching row sits on top.
  EXPECT_FALSE(kv::CommentReadBack::holdsNewComment({}, comments({"me:好看"}), std::nullopt, "好看"))
      << "nobody signed in sent nothing";
}

}  // namespace
