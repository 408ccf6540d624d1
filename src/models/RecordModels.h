#pragma once
// The remaining server records: feature articles, related-content blocks, messages and their
// pins, profile pin events, the tag catalogue, bound social accounts and the upload token.
#include "models/CoreModels.h"

namespace kv {

struct PinModel;
struct TagGroupModel;
struct AccountModel;

// A feature article with the users, pictures and goods it presents.
struct ArticleModel : ModelBase<ArticleModel> {
  Text articleId;  // "id"
  Text title;
  Text desc;
  std::int64_t type = 0;  // 1 an interview feature, other values a ranking feature
  Text cover;
  Text create_time;
  ModelList<UserModel> users;
  ModelList<PictureModel> pictures;
  ModelList<GoodsModel> goods_list;

  static const ModelClass& classInfo();
};

// The answer of "article_detail".
struct FeatureDetailModel : ModelBase<FeatureDetailModel> {
  std::shared_ptr<ArticleModel> article;

  static const ModelClass& classInfo();
};

// A related-content block for a keyword (a tag, topic or goods word).
struct RecommendModel : ModelBase<RecommendModel> {
  bool has_more = false;
  std::int64_t type = 0;  // 0 a topic's block, 2 no title line, other values a keyword's
  Text keyword;
  Text title;
  // None when the block names no users or topics (a later page that brings no others).
  std::optional<ModelList<UserModel>> users;
  std::optional<ModelList<TopicModel>> topics;  // "themes"
  ModelList<PictureModel> pictures;
  Text tag_type;

  static const ModelClass& classInfo();
};

// The related-content block of a tag, as the screens that open one for a tapped tag map it:
// {"type": "5", "keyword": its id, "title": its name, "tag_type": its type}; null when that
// does not map.
std::shared_ptr<RecommendModel> RecommendModelWithTag(const TagModel& tag);

// One entry of the signed-in user's message list.
struct MessageModel : ModelBase<MessageModel> {
  std::shared_ptr<UserModel> to_user;
  std::shared_ptr<UserModel> user;
  Text content;
  Text create_time;
  bool read_status = false;
  std::shared_ptr<PictureModel> pic;
  std::int64_t event_type = 0;
  std::shared_ptr<TopicModel> theme;
  Text title;
  std::shared_ptr<PinModel> pin;
  ModelList<TagModel> tags;

  static const ModelClass& classInfo();
};

// The pin a message refers to.
struct PinModel : ModelBase<PinModel> {
  Text pinId;  // "id"
  std::int64_t type = 0;
  Text title;

  static const ModelClass& classInfo();
};

// One pin event on a profile: who pinned which goods on whose picture.
struct ProfilePinModel : ModelBase<ProfilePinModel> {
  std::shared_ptr<UserModel> user;
  std::shared_ptr<UserModel> to_user;
  std::shared_ptr<PictureModel> picture;
  std::shared_ptr<GoodsModel> goods;

  static const ModelClass& classInfo();
};

// The tag catalogue, the answer of "tag_list".
struct TagDataModel : ModelBase<TagDataModel> {
  ModelList<TagGroupModel> pictureTagsGroup;  // "picture_tags"
  ModelList<TagGroupModel> userTagsGroup;     // "user_tags"

  static const ModelClass& classInfo();
};

// A named group of tags.
struct TagGroupModel : ModelBase<TagGroupModel> {
  Text groupName;  // "group_name"
  ModelList<TagModel> tags;

  static const ModelClass& classInfo();
};

// The answer of "account_status": one entry per social platform, in the server's order.
struct AccountBindModel : ModelBase<AccountBindModel> {
  ModelList<AccountModel> accounts;

  static const ModelClass& classInfo();
};

// One social platform of the signed-in account.
struct AccountModel : ModelBase<AccountModel> {
  Text account_id;
  std::int64_t account_type = 0;  // 0 Weibo, 1 QQ, 2 WeChat
  bool is_main = false;
  bool has_binded = false;

  static const ModelClass& classInfo();
};

// The answer of "upload_token".
struct UploadTokenModel : ModelBase<UploadTokenModel> {
  Text token;

  static const ModelClass& classInfo();
};

}  // namespace kv
