/*
 * Holds the editor's pending edits and turns them into the save request and the update notice.
 * Picture addresses enter only through pictureUploaded. noticeDictionary supplies the changed
 * keys, and saveParameters lays them over the sign-in parameters.
 */
#include "profile/EditInfoDraft.h"

#include "base/LoadFailure.h"
#include "platform/foundation/digest.h"
#include "publish/SendPhotoViewController.h"
#include "services/storage/storage_uploader.h"

namespace kv {

const EditInfoDraft::PictureSpec& EditInfoDraft::spec(Picture picture) {
  static const PictureSpec cover{"bg", "kavelin-bg", "background", 640};
  static const PictureSpec avatar{"ic", "kavelin-ic", "icon", 300};
  // Any value other than Avatar gets the cover spec.
  return picture == Picture::Avatar ? avatar : cover;
}

std::string EditInfoDraft::pictureFileName(const std::string& didudozed, Picture picture) {
  return fnd::md5Hex(didudozed + "-" + SendPhotoViewController::photoId()) + "-" + spec(picture).suffix + ".jpg";
}

std::string EditInfoDraft::publicAddress(Picture picture, const std::string& fileName) {
  return svc::StorageUploader::publicAddress(spec(picture).bucket) + "/" + fileName;
}

void EditInfoDraft::pictureUploaded(Picture picture, bool success, const std::string& address) {
  // Binds to the kept address of the chosen picture only, so the other picture's address is never
  // touched.
  auto& kept = picture == Picture::Avatar ? avatarUrlString_ : coverUrlString_;
  if (success) {
    kept = address;
  } else {
    kept.reset();
  }
}

const std::optional<std::string>& EditInfoDraft::uploadedAddress(Picture picture) const {
  return picture == Picture::Avatar ? avatarUrlString_ : coverUrlString_;
}

fnd::Value EditInfoDraft::saveParameters(const fnd::Value& signInParameters) const {
  // A sign-in value that is not an object is replaced by an empty object, so the keys below can
  // always be set.
  fnd::Value parameters = signInParameters.is_object() ? signInParameters : fnd::Value::object();
  fnd::Value changes = noticeDictionary();
  for (const auto& [key, value] : changes.items()) parameters[key] = value;
  if (updateTags) {
    std::string ids;
    for (const auto& tag : *updateTags) {
      if (!tag) continue;
      if (!ids.empty()) ids += ",";
      ids += tag->tid.value_or("");
    }
    // This replaces the tag array copied from the notice with a list of ids. Null tags are
    // skipped, and a tag without an id leaves an empty slot: ids "3", none and "7" give "3,,7".
    parameters["tags"] = ids;
  }
  return parameters;
}

fnd::Value EditInfoDraft::noticeDictionary() const {
  fnd::Value notice = fnd::Value::object();
  for (Picture picture : {Picture::Avatar, Picture::Cover}) {
    const auto& address = uploadedAddress(picture);
    // Addresses made by publicAddress end in ".jpg". A failed upload has reset the address, so
    // that picture is left out.
    if (address && address->ends_with("jpg")) notice[spec(picture).key] = *address;
  }
  if (updateUsername) notice["username"] = *updateUsername;
  if (updateDesc) notice["desc"] = *updateDesc;
  if (updateTags) {
    fnd::Value tags = fnd::Value::array();
    for (const auto& tag : *updateTags)
      if (tag) tags.push_back(tag->toJSON());
    notice["tags"] = std::move(tags);
  }
  return notice;
}

std::string EditInfoDraft::saveAnswerText(std::optional<long> code) {
  // Any other code, or no code at all, gets the generic server failure text.
  if (code == 3) return "修改资料成功";
  if (code == 5) return "修改资料失败，用户名已存在";
  if (code == 6) return "修改资料失败，用户名不能为空";
  return kServerFailureText;
}

}  // namespace kv
