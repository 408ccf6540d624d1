#pragma once
// What the profile editor holds between edits and "保存修改": the pending name, introduction
// and tags, and each picture's own upload result, with the save request and the notice built
// from them. Kept apart from the screen so the save road can be checked without one.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/CoreModels.h"
#include "platform/foundation/value.h"

namespace kv {

class EditInfoDraft {
 public:
  // Which picture a pick is for (the editor's `editInfoType`).
  enum class Picture { Cover = 0, Avatar = 1 };

  struct PictureSpec {
    const char* suffix;  // of the file name
    const char* bucket;  // of the object store
    const char* key;     // of the save request and the notice
    int pixels;          // side of the square JPEG
  };
  static const PictureSpec& spec(Picture picture);

  // "<md5(didudozed-photoId)>-<suffix>.jpg" with a fresh picture id.
  static std::string pictureFileName(const std::string& didudozed, Picture picture);
  // "http://" + bucket + "." + the storage public domain + "/" + file name.
  static std::string publicAddress(Picture picture, const std::string& fileName);

  // One upload's result: a success keeps that picture's address for saving, a failure drops
  // only that picture's earlier address, never the other picture's.
  void pictureUploaded(Picture picture, bool success, const std::string& address);
  const std::optional<std::string>& uploadedAddress(Picture picture) const;

  std::optional<std::string> updateUsername;
  std::optional<std::string> updateDesc;
  std::optional<std::vector<std::shared_ptr<TagModel>>> updateTags;

  // The sign-in parameters plus every pending change ("icon", "background", "username", "desc",
  // "tags" as ids joined by ",").
  fnd::Value saveParameters(const fnd::Value& signInParameters) const;
  // The changed fields under the user record's keys, "tags" in their server form.
  fnd::Value noticeDictionary() const;
  // The overlay text for a "user_update" answer's code, or for no answer.
  static std::string saveAnswerText(std::optional<long> code);

 private:
  std::optional<std::string> avatarUrlString_;
  std::optional<std::string> coverUrlString_;
};

}  // namespace kv
