#pragma once
// The wrappers of the server's list answers: one page of records plus "has_more".
//
// A wrapper whose list comes from the key "data" takes both answer shapes: when the answer's
// "data" is an array, the envelope maps the whole answer into the wrapper (the list from
// "data", "has_more" from the top level); when "data" is an object, that object is mapped and
// carries both itself.
#include "models/RecordModels.h"

namespace kv {

struct ActivityModel;
struct TopicDataModel;

// A page of pictures of a feed or a topic ("timeline", "theme_detail", "user_timeline").
struct TimelineModel : ModelBase<TimelineModel> {
  ModelList<PictureModel> pictures;
  std::shared_ptr<TopicModel> theme;  // a topic page's header data
  bool has_more = false;

  static const ModelClass& classInfo();
};

// A page of the friends' activity feed ("friend_event_list").
struct HomeActivityModel : ModelBase<HomeActivityModel> {
  ModelList<ActivityModel> event_list;
  bool has_more = false;

  static const ModelClass& classInfo();
};

// One activity of a followed user.
struct ActivityModel : ModelBase<ActivityModel> {
  std::int64_t event_type = 0;
  Text create_time;
  std::shared_ptr<UserModel> user;
  std::shared_ptr<TopicModel> theme;
  ModelList<PictureModel> pictures;
  ModelList<TagModel> tags;
  std::shared_ptr<GoodsModel> goods;

  static const ModelClass& classInfo();
};

// The home screen's three topic groups ("topic_list").
struct HomeTopicModel : ModelBase<HomeTopicModel> {
  std::shared_ptr<TopicDataModel> featured;
  std::shared_ptr<TopicDataModel> followed;
  std::shared_ptr<TopicDataModel> recommend;

  static const ModelClass& classInfo();
};

// A page of topics ("theme_list", and each group of HomeTopicModel).
struct TopicDataModel : ModelBase<TopicDataModel> {
  ModelList<TopicModel> theme_list;
  bool has_more = false;

  static const ModelClass& classInfo();
};

// A page of users ("recommend", "rank_list", "user_fdlist").
struct DiscoverDataModel : ModelBase<DiscoverDataModel> {
  ModelList<UserModel> data;
  bool has_more = false;

  static const ModelClass& classInfo();
};

// A page of feature articles ("article_list").
struct FeatureDataModel : ModelBase<FeatureDataModel> {
  ModelList<ArticleModel> articles;
  bool has_more = false;

  static const ModelClass& classInfo();
};

// A page of a picture's likers ("like_user_list").
struct LikeUsersDataModel : ModelBase<LikeUsersDataModel> {
  ModelList<UserModel> data;  // "like_user_list"
  bool has_more = false;

  static const ModelClass& classInfo();
};

// A page of the signed-in user's favourite pictures (GET "collect/picture").
struct FavoriteModel : ModelBase<FavoriteModel> {
  bool has_more = false;
  ModelList<PictureModel> pictures;

  static const ModelClass& classInfo();
};

// A page of the signed-in user's messages ("user_event_list").
struct MessageDataModel : ModelBase<MessageDataModel> {
  ModelList<MessageModel> data;
  bool has_more = false;

  static const ModelClass& classInfo();
};

// A page of a profile's pinned goods ("user_pin_list").
struct ProfilePinDataModel : ModelBase<ProfilePinDataModel> {
  bool has_more = false;
  ModelList<ProfilePinModel> pins;

  static const ModelClass& classInfo();
};

// One goods item with its pictures ("goods_detail"), or a page of goods ("kavelin_search").
struct GoodsDataModel : ModelBase<GoodsDataModel> {
  ModelList<GoodsModel> data;
  bool has_more = false;
  std::shared_ptr<GoodsModel> goods;
  ModelList<PictureModel> pictures;

  static const ModelClass& classInfo();
};

// A picture's page ("comment_list").
struct PictureDetailModel : ModelBase<PictureDetailModel> {
  bool has_more = false;
  std::shared_ptr<PictureModel> pictureModel;  // "pic_data"
  ModelList<CommentModel> comments;            // "comment_list"
  ModelList<RecommendModel> recommends;

  static const ModelClass& classInfo();
};

// Search results ("search"); each holds one list fed from "data".
struct SearchResultTopicModel : ModelBase<SearchResultTopicModel> {
  ModelList<TopicModel> topics;

  static const ModelClass& classInfo();
};

struct SearchResultPictureModel : ModelBase<SearchResultPictureModel> {
  ModelList<PictureModel> pictures;

  static const ModelClass& classInfo();
};

struct SearchResultUserModel : ModelBase<SearchResultUserModel> {
  ModelList<UserModel> users;

  static const ModelClass& classInfo();
};

}  // namespace kv
