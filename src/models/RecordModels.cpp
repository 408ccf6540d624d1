#include "models/RecordModels.h"

namespace kv {

namespace {

// A row that takes only JSON text (or null): a number where a secret belongs is a bad answer,
// not a secret to be spelt out as its digits.
Field textOnly(Field row) {
  row.read = [read = std::move(row.read)](const Field& self, Model& model, const fnd::Value& v, int depth) {
    if (!v.is_string() && !v.is_null())
      return fnd::Status(fnd::Error{kModelErrorDomain, static_cast<long>(ModelError::WrongType),
                                    std::string("expected a text, found ") + v.type_name()});
    return read(self, model, v, depth);
  };
  return row;
}

}  // namespace

// One field a line, as written (the formatter would pack the lists into paragraphs).
// clang-format off
KV_DEFINE_MODEL(ArticleModel,
    KV_FIELD_KEY(articleId, "id"),
    KV_FIELD(title),
    KV_FIELD(desc),
    KV_FIELD(type),
    KV_FIELD(cover),
    KV_FIELD(create_time),
    KV_FIELD(users),
    KV_FIELD(pictures),
    KV_FIELD(goods_list))

KV_DEFINE_MODEL(FeatureDetailModel,
    KV_FIELD(article))

KV_DEFINE_MODEL(RecommendModel,
    KV_FIELD(has_more),
    KV_FIELD(type),
    KV_FIELD(keyword),
    KV_FIELD(title),
    KV_FIELD(users),
    KV_FIELD_KEY(topics, "themes"),
    KV_FIELD(pictures),
    KV_FIELD(tag_type))
// clang-format on

std::shared_ptr<RecommendModel> RecommendModelWithTag(const TagModel& tag) {
  fnd::Value json = {{"type", "5"}, {"keyword", nullptr}, {"title", nullptr}, {"tag_type", tag.type}};
  if (tag.tid) json["keyword"] = *tag.tid;
  if (tag.name) json["title"] = *tag.name;
  auto recommend = RecommendModel::fromJSON(json);
  return recommend ? recommend.value() : nullptr;
}

// One field a line, as written (the formatter would pack the lists into paragraphs).
// clang-format off
KV_DEFINE_MODEL(MessageModel,
    KV_FIELD(to_user),
    KV_FIELD(user),
    KV_FIELD(content),
    KV_FIELD(create_time),
    KV_FIELD(read_status),
    KV_FIELD(pic),
    KV_FIELD(event_type),
    KV_FIELD(theme),
    KV_FIELD(title),
    KV_FIELD(pin),
    KV_FIELD(tags))

KV_DEFINE_MODEL(PinModel,
    KV_FIELD_KEY(pinId, "id"),
    KV_FIELD(type),
    KV_FIELD(title))

KV_DEFINE_MODEL(ProfilePinModel,
    KV_FIELD(user),
    KV_FIELD(to_user),
    KV_FIELD(picture),
    KV_FIELD(goods))

KV_DEFINE_MODEL(TagDataModel,
    KV_FIELD_KEY(pictureTagsGroup, "picture_tags"),
    KV_FIELD_KEY(userTagsGroup, "user_tags"))

KV_DEFINE_MODEL(TagGroupModel,
    KV_FIELD_KEY(groupName, "group_name"),
    KV_FIELD(tags))

KV_DEFINE_MODEL(AccountBindModel,
    KV_FIELD(accounts))

KV_DEFINE_MODEL(AccountModel,
    KV_FIELD(account_id),
    KV_FIELD(account_type),
    KV_FIELD(is_main),
    KV_FIELD(has_binded))

KV_DEFINE_MODEL(UploadTokenModel,
    textOnly(KV_FIELD(token)))
// clang-format on

}  // namespace kv
