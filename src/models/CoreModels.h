#pragma once
// The core server records the others are built from: users, pictures, topics, comments,
// goods and tags. Members keep the server's names; the key tables in CoreModels.cpp list the
// few that travel under another JSON key.
#include "models/Model.h"

namespace kv {

struct UserModel;
struct PictureModel;
struct TopicModel;
struct CommentModel;
struct GoodsModel;
struct TagModel;

// A user's profile and, for the signed-in user, the account's identities.
struct UserModel : ModelBase<UserModel> {
  Text wechat_unionid;
  Text username;
  Text qq_id;
  Text didudozed;  // the user's id
  Text sina_id;
  std::int64_t point = 0;
  Text location;
  Text gender;
  Text desc;
  Text icon;
  Text background;
  Text following;  // counts arrive as decimal text
  Text latitude;
  Text longitude;
  Text followers;
  Text device;
  Text post;
  std::int64_t relationship = 0;
  Text token;
  bool followed = false;
  bool bothway = false;
  Text remark;
  Text create_theme_cost;
  std::int64_t like = 0;  // the one numeric property where null maps to 0
  ModelList<TagModel> tags;
  Text distance;
  ModelList<PictureModel> pictures;
  std::int64_t relationship_type = 0;

  static const ModelClass& classInfo();
};

// A published photo with its counts, owner, topic, comments, likers, tags and pinned goods.
struct PictureModel : ModelBase<PictureModel> {
  std::int64_t tagCount = 0;      // "tag_count"
  std::int64_t commentCount = 0;  // "comment"
  std::int64_t likeCount = 0;     // "like"
  Text src;
  std::int64_t category = 0;  // negative when the owner chose no goods kind
  Text title;
  Text buy_src;
  Text share;
  Text longitude;
  Text picid;
  Text create_time;
  Text location;
  Text latitude;
  Text view;
  Text desc;
  std::shared_ptr<UserModel> owner;
  ModelList<UserModel> like_user_list;
  bool has_liked = false;
  std::shared_ptr<TopicModel> theme;
  ModelList<CommentModel> comment_list;
  bool has_collected = false;
  ModelList<TagModel> tags;
  std::int64_t can_tag_count = 0;
  std::int64_t canPin = 0;  // "can_pin": 2 open for guesses, 1 awaiting review, 0 closed
  ModelList<GoodsModel> goods_list;
  Text editor_title;
  Text editor_desc;

  static const ModelClass& classInfo();
};

// A topic ("theme" on the wire).
struct TopicModel : ModelBase<TopicModel> {
  Text tid;  // "id"
  Text theme_name;
  Text cover;
  ModelList<UserModel> actor;
  Text desc;
  Text create_time;
  std::int64_t unread = 0;
  ModelList<PictureModel> pictures;
  bool followed = false;
  bool official = false;
  std::shared_ptr<UserModel> owner;
  bool can_join = false;
  Text theme_pic_src;

  static const ModelClass& classInfo();
};

// A comment or a reply.
struct CommentModel : ModelBase<CommentModel> {
  Text content;
  Text picid;
  Text create_time;
  std::shared_ptr<UserModel> to_user;  // none for a plain comment
  std::shared_ptr<UserModel> user;

  static const ModelClass& classInfo();
};

// A goods item, pinned on a picture or found by the goods search.
struct GoodsModel : ModelBase<GoodsModel> {
  Text title;
  Text buy_src;
  Text longitude;
  Text latitude;
  Text origin_picture;
  Text desc;
  Text gid;  // "id"
  Text type;
  Text source;
  Text picture_src;
  bool effective = false;
  double position_x = 0;  // fractions 0 to 1 of the square photo's side
  double position_y = 0;
  Text picid;

  static const ModelClass& classInfo();
};

// An attitude tag of a picture or a personal tag of a user.
struct TagModel : ModelBase<TagModel> {
  Text tid;               // "id"
  Text name;              // "tag_name"
  std::int64_t type = 0;  // "tag_type"
  std::int64_t count = 0;

  static const ModelClass& classInfo();
};

}  // namespace kv
