#include "models/ListModels.h"

namespace kv {

// One field a line, as written (the formatter would pack the lists into paragraphs).
// clang-format off
KV_DEFINE_MODEL(TimelineModel,
    KV_FIELD(pictures),
    KV_FIELD(theme),
    KV_FIELD(has_more))

KV_DEFINE_MODEL(HomeActivityModel,
    KV_FIELD(event_list),
    KV_FIELD(has_more))

KV_DEFINE_MODEL(ActivityModel,
    KV_FIELD(event_type),
    KV_FIELD(create_time),
    KV_FIELD(user),
    KV_FIELD(theme),
    KV_FIELD(pictures),
    KV_FIELD(tags),
    KV_FIELD(goods))

KV_DEFINE_MODEL(HomeTopicModel,
    KV_FIELD(featured),
    KV_FIELD(followed),
    KV_FIELD(recommend))

KV_DEFINE_MODEL(TopicDataModel,
    KV_FIELD(theme_list),
    KV_FIELD(has_more))

KV_DEFINE_MODEL(DiscoverDataModel,
    KV_FIELD(data),
    KV_FIELD(has_more))

KV_DEFINE_MODEL(FeatureDataModel,
    KV_FIELD(articles),
    KV_FIELD(has_more))

KV_DEFINE_MODEL(LikeUsersDataModel,
    KV_FIELD_KEY(data, "like_user_list"),
    KV_FIELD(has_more))

KV_DEFINE_MODEL(FavoriteModel,
    KV_FIELD(has_more),
    KV_FIELD(pictures))

KV_DEFINE_MODEL(MessageDataModel,
    KV_FIELD(data),
    KV_FIELD(has_more))

KV_DEFINE_MODEL(ProfilePinDataModel,
    KV_FIELD(has_more),
    KV_FIELD(pins))

KV_DEFINE_MODEL(GoodsDataModel,
    KV_FIELD(data),
    KV_FIELD(has_more),
    KV_FIELD(goods),
    KV_FIELD(pictures))

KV_DEFINE_MODEL(PictureDetailModel,
    KV_FIELD(has_more),
    KV_FIELD_KEY(pictureModel, "pic_data"),
    KV_FIELD_KEY(comments, "comment_list"),
    KV_FIELD(recommends))

KV_DEFINE_MODEL(SearchResultTopicModel,
    KV_FIELD_KEY(topics, "data"))

KV_DEFINE_MODEL(SearchResultPictureModel,
    KV_FIELD_KEY(pictures, "data"))

KV_DEFINE_MODEL(SearchResultUserModel,
    KV_FIELD_KEY(users, "data"))
// clang-format on

}  // namespace kv
