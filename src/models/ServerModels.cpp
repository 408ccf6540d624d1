/*
 * Gathers the class description of every server record type into one list, grouped as core
 * records, lists and feeds, articles and accounts, message counts and location, and the watermark
 * library. The list is built on the first call, and each later call returns that same vector.
 */
#include "models/ServerModels.h"

namespace kv {

// A new server model class stays out of this list until a line for it is added below.
const std::vector<const ModelClass*>& serverModelClasses() {
  // As a function-local static, C++ initialises this once and thread-safely on first use, so
  // concurrent first calls all see one fully built list.
  static const std::vector<const ModelClass*> classes = {
      // Core records.
      &UserModel::classInfo(),
      &PictureModel::classInfo(),
      &TopicModel::classInfo(),
      &CommentModel::classInfo(),
      &GoodsModel::classInfo(),
      &TagModel::classInfo(),
      // Lists and feeds.
      &TimelineModel::classInfo(),
      &HomeActivityModel::classInfo(),
      &ActivityModel::classInfo(),
      &HomeTopicModel::classInfo(),
      &TopicDataModel::classInfo(),
      &DiscoverDataModel::classInfo(),
      &FeatureDataModel::classInfo(),
      &LikeUsersDataModel::classInfo(),
      &FavoriteModel::classInfo(),
      &MessageDataModel::classInfo(),
      &ProfilePinDataModel::classInfo(),
      &GoodsDataModel::classInfo(),
      &PictureDetailModel::classInfo(),
      &SearchResultTopicModel::classInfo(),
      &SearchResultPictureModel::classInfo(),
      &SearchResultUserModel::classInfo(),
      // Articles, recommendations, messages, tags and accounts.
      &ArticleModel::classInfo(),
      &FeatureDetailModel::classInfo(),
      &RecommendModel::classInfo(),
      &MessageModel::classInfo(),
      &PinModel::classInfo(),
      &ProfilePinModel::classInfo(),
      &TagDataModel::classInfo(),
      &TagGroupModel::classInfo(),
      &AccountBindModel::classInfo(),
      &AccountModel::classInfo(),
      &UploadTokenModel::classInfo(),
      // Message counts and location.
      &MessageNewCountModel::classInfo(),
      &LocationModel::classInfo(),
      &AddressComponent::classInfo(),
      // The watermark library.
      &WatermarkLibraryDataModel::classInfo(),
      &WatermarkLibraryModel::classInfo(),
  };
  // Returned by const reference, so callers share the one static vector instead of copying it.
  return classes;
}

}  // namespace kv
