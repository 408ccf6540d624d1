#include "Managers/UploadManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareCard.h"
#include "Managers/ShareContents.h"
#include "base/TextHelpers.h"
#include "models/RecordModels.h"
#include "network/KVHTTPRequest.h"
#include "network/KVResponse.h"
#include "platform/foundation/date.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/text_input.h"
#include "services/banner/notification_banner.h"
#include "services/social/social_service.h"

namespace kv {

namespace {

constexpr char kTokenEndpoint[] = "upload_token";
constexpr char kPictureEndpoint[] = "upload_pic";
constexpr char kGoodsEndpoint[] = "add_goods";

std::string stringField(const fnd::Value& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool createsTopic(const fnd::Value& photoData) {
  auto type = photoData.find("type");
  if (type == photoData.end()) return false;
  return (type->is_number() && type->get<double>() == 1) || (type->is_string() && type->get<std::string>() == "1");
}

// The name of the topic the camera was opened for, when one was.
std::optional<std::string> chosenTopicName() {
  auto topic = fnd::UserDefaults::standard()->dictionaryForKey(UDKeyNameTopicData);
  if (!topic) return std::nullopt;
  auto name = topic->find("name");
  if (name == topic->end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

}  // namespace

// One publish: what it was started with, and how far it got.
struct UploadManager::Run {
  enum class Stage {
    Storing,
    StorageFailed,
    Submitting,
    RecordFailed,
    SubmittingGoods,
    GoodsFailed,
    Accepted,
    GivenUp
  };

  std::string filePath;
  fnd::Value photoData;
  std::optional<fnd::Value> goodsData;
  std::vector<std::string> sharePlatforms;
  // The topic named in the posts, as it was when the photo was handed over.
  std::optional<std::string> topicName;
  Stage stage = Stage::Storing;
  // How its last attempt ended; none while one is on its way.
  std::optional<bool> ended;
  // The picture the server made of the record, once it accepted it: the goods item goes to it.
  std::optional<std::string> recordedPicid;
  bool posted = false;
  gfx::ImagePtr shareImage;
  // The publish as it is kept on disk; none once published or given up (or when it could not
  // be kept).
  std::optional<PendingPublish> kept;
  // The photo, read before its kept file went, for a share card drawn later.
  gfx::ImagePtr photo;
  // Its files (the kept folder, or the handed file when it could not be kept) are gone.
  bool filesGone = false;
  // The session it was started or taken up in (UploadManager::session_): once that has ended it
  // sends nothing more in anybody's name.
  std::uint64_t session = 0;
};

std::shared_ptr<UploadManager> UploadManager::sharedManager() { return fnd::Singleton<UploadManager>::get(); }

UploadManager::UploadManager()
    : uploader_(fnd::Sandbox::caches() / "StorageUploadData"), keptPublishes_(uploader_.recorderFolder()) {
  logoutObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      notificationLogoutSuccess, [this](const fnd::Notification&) { sessionEnded(); });
}

UploadManager::~UploadManager() = default;

const std::shared_ptr<KVHTTPRequest>& UploadManager::request() {
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kTokenEndpoint, &UploadTokenModel::classInfo()},
                                                               {kPictureEndpoint, &PictureModel::classInfo()}});
    request_->setTimeoutInterval(kTokenTimeout);
    // A token is a write permission for one file: it never goes to disk, and a stale one is
    // never handed out in place of a failed request.
    request_->setUsesAnswerCache(false);
  }
  return request_;
}

void UploadManager::progress(float value) {
  if (auto handler = progressHandler_) handler(value);
}

void UploadManager::uploadPhotoFile(const std::string& filePath, const std::optional<std::string>& bucketName,
                                    FileCompletion completion) {
  putFile(filePath, bucketName && !bucketName->empty() ? *bucketName : kPicturesBucket, std::move(completion));
}

void UploadManager::putFile(const std::string& filePath, const std::string& bucket, FileCompletion completion) {
  const std::string key = std::filesystem::path(filePath).filename().string();
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["bucket_name"] = bucket;
  parameters["key"] = key;
  std::weak_ptr<UploadManager> weak = weak_from_this();
  auto fail = [completion](const fnd::Error&) {
    if (completion) completion(false);
  };
  request()->getRequest(
      kTokenEndpoint, parameters,
      [weak, filePath, key, completion](const AnswerObject& answer) {
        auto self = weak.lock();
        auto model = answer.as<UploadTokenModel>();
        if (!self || !model || !model->token || model->token->empty()) {
          if (completion) completion(false);
          return;
        }
        self->uploader_.putFile(
            filePath, key, *model->token,
            [weak](const std::string&, double percent) {
              // The whole file is not the whole run: the record is still to come, so the file fills
              // the first nine tenths (scaled, so the bar never moves back as the file ends).
              if (auto self = weak.lock()) self->progress(static_cast<float>(std::clamp(percent, 0.0, 1.0) * 0.9));
            },
            [completion](const svc::StorageResponseInfo& info, const std::string&, const fnd::Value&) {
              if (completion) completion(info.isOK());
            });
      },
      fail);
}

void UploadManager::uploadSendPhotoFile(const std::string& filePath, fnd::Value photoData,
                                        std::optional<fnd::Value> goodsData, std::vector<std::string> sharePlatforms) {
  auto run = std::make_shared<Run>();
  run->filePath = filePath;
  run->photoData = photoData.is_object() ? std::move(photoData) : fnd::Value::object();
  run->goodsData = std::move(goodsData);
  run->sharePlatforms = std::move(sharePlatforms);
  run->topicName = chosenTopicName();
  run->session = session_;
  keep(*run);
  run_ = run;
  ++runNumber_;
  storeFile(run);
}

void UploadManager::keep(Run& run) {
  PendingPublish publish;
  publish.fileName = std::filesystem::path(run.filePath).filename().string();
  const auto& user = AccountManager::sharedManager()->userModel();
  publish.owner = user && user->didudozed ? *user->didudozed : std::string();
  publish.photoData = run.photoData;
  publish.goodsData = run.goodsData;
  publish.sharePlatforms = run.sharePlatforms;
  publish.topicName = run.topicName;
  publish.keptAt = fnd::Date::now().timeIntervalSince1970();
  auto copy = keptPublishes_.keep(publish, run.filePath);
  if (!copy) {
    // The run goes on from the handed file, which goes with the run; only a launch after the
    // program ended would not see it.
    std::fprintf(stderr, "UploadManager: the publish of %s is not kept: %s\n", publish.fileName.c_str(),
                 copy.error().message.c_str());
    return;
  }
  // The handed file (the form's, in the temporary folder) has served: the run reads its copy.
  if (*copy != std::filesystem::path(run.filePath)) removeFile(run.filePath);
  run.filePath = copy->string();
  run.kept = std::move(publish);
}

void UploadManager::removeFile(const std::string& path) {
  if (auto removed = fnd::files::remove(path); !removed)
    std::fprintf(stderr, "UploadManager: %s\n", removed.error().message.c_str());
}

void UploadManager::forget(Run& run) {
  if (run.filesGone) return;
  run.filesGone = true;
  if (!run.shareImage && !run.photo) {
    auto photo = gfx::Image::fromFile(run.filePath);
    if (photo) run.photo = *photo;
  }
  if (!run.kept) {
    removeFile(run.filePath);
    return;
  }
  keptPublishes_.remove(run.kept->fileName);
  run.kept.reset();
}

void UploadManager::keepProgress(Run& run) {
  if (!run.kept) return;
  if (auto updated = keptPublishes_.update(*run.kept); !updated)
    std::fprintf(stderr, "UploadManager: %s\n", updated.error().message.c_str());
}

void UploadManager::storeFile(const std::shared_ptr<Run>& run) {
  run->stage = Run::Stage::Storing;
  run->ended.reset();
  progress(0);
  std::weak_ptr<UploadManager> weak = weak_from_this();
  putFile(run->filePath, kPicturesBucket, [weak, run](bool stored) {
    auto self = weak.lock();
    if (!self) return;
    run->stage = stored ? Run::Stage::Submitting : Run::Stage::StorageFailed;
    if (self->isNewest(run)) self->uploadStorageFailure_ = !stored;
    if (stored && run->kept && !run->kept->stored) {
      // A retry after the next launch sends the record only.
      run->kept->stored = true;
      self->keepProgress(*run);
    }
    if (!stored) {
      self->report(run, false);
      return;
    }
    self->submitPhotoData(run);
  });
}

void UploadManager::submitPhotoData(const std::shared_ptr<Run>& run) {
  run->stage = Run::Stage::Submitting;
  run->ended.reset();
  if (sessionGone(*run)) {
    run->stage = Run::Stage::RecordFailed;
    report(run, false);
    return;
  }
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  for (const auto& [name, value] : run->photoData.items()) parameters[name] = value;
  std::weak_ptr<UploadManager> weak = weak_from_this();
  request()->postRequest(
      kPictureEndpoint, parameters,
      [weak, run](const AnswerObject& answer) {
        if (auto self = weak.lock()) self->recordAnswered(run, answer.as<KVResponse>());
      },
      [weak, run](const fnd::Error&) {
        auto self = weak.lock();
        if (!self) return;
        run->stage = Run::Stage::RecordFailed;
        self->report(run, false);
      });
}

void UploadManager::recordAnswered(const std::shared_ptr<Run>& run, const std::shared_ptr<KVResponse>& answer) {
  const bool topic = createsTopic(run->photoData);
  const bool accepted = answer && answer->status && (!topic || answer->code == kTopicCreatedCode);
  if (!accepted) {
    run->stage = Run::Stage::RecordFailed;
    if (!isNewest(run)) return;
    report(run, false);
    if (topic) {
      const std::int64_t code = answer ? answer->code : 0;
      std::optional<std::string> reason;
      if (code == kTooFewPointsCode) reason = kTooFewPointsText;
      else if (code == kTooOftenCode) reason = kTooOftenText;
      svc::NotificationBanners::shared()->showNotificationWithTitle(
          kTopicFailedTitle, reason, svc::NotificationBannerType::Warning, kTopicFailedDuration);
    }
    return;
  }
  // The picture the server made: the goods go to it, and a retry never sends a second one.
  auto made = answer->data.as<PictureModel>();
  run->recordedPicid = made && made->picid && !made->picid->empty() ? *made->picid
                                                                    : stringField(run->photoData, "picid");
  if (isNewest(run)) progress(1);
  // Posting goes through the platforms' grants, which are no longer its account's.
  if (!sessionGone(*run)) shareImageWithUploadSuccess(run);
  submitGoodsData(run);
}

void UploadManager::submitGoodsData(const std::shared_ptr<Run>& run) {
  if (!run->goodsData) {
    finish(run);
    return;
  }
  run->stage = Run::Stage::SubmittingGoods;
  run->ended.reset();
  if (run->kept && run->kept->recordedPicid != run->recordedPicid) {
    // A retry after the next launch sends the goods only.
    run->kept->recordedPicid = run->recordedPicid;
    keepProgress(*run);
  }
  if (sessionGone(*run)) {
    run->stage = Run::Stage::GoodsFailed;
    report(run, false);
    return;
  }
  fnd::Value parameters = fnd::Value::object();
  if (run->goodsData->is_object())
    for (const auto& [name, value] : run->goodsData->items())
      if (!value.is_null()) parameters[name] = value;
  if (run->recordedPicid) parameters["picid"] = *run->recordedPicid;
  const fnd::Value signIn = AccountManager::sharedManager()->signInParameters();
  for (const auto& [name, value] : signIn.items()) parameters[name] = value;
  std::weak_ptr<UploadManager> weak = weak_from_this();
  auto failed = [weak, run] {
    auto self = weak.lock();
    if (!self) return;
    run->stage = Run::Stage::GoodsFailed;
    self->report(run, false);
  };
  KVHTTPRequest::manager()->postRequest(
      kGoodsEndpoint, parameters,
      [weak, run, failed](const AnswerObject& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (KVResponse::answerStatus(answer).value_or(false)) self->finish(run);
        else failed();
      },
      [failed](const fnd::Error&) { failed(); });
}

void UploadManager::finish(const std::shared_ptr<Run>& run) {
  run->stage = Run::Stage::Accepted;
  forget(*run);
  report(run, true);
}

void UploadManager::report(const std::shared_ptr<Run>& run, bool success) {
  run->ended = success;
  if (!isNewest(run)) return;
  // A copy: the handler may install another while it runs.
  if (auto handler = completedHandler_) handler(success);
  if (isNewest(run) && sessionGone(*run)) letGo();
}

void UploadManager::sessionEnded() {
  ++session_;
  // A run on its way is let go as it ends.
  if (run_ && run_->ended) letGo();
}

bool UploadManager::sessionGone(const Run& run) const { return run.session != session_; }

void UploadManager::letGo() {
  // What was not accepted stays kept on disk, for its account's next sign-in.
  run_ = nullptr;
  uploadStorageFailure_ = false;
}

void UploadManager::cancelUpload() {
  auto run = run_;
  if (!run || run->ended != false) return;
  if (run->stage != Run::Stage::StorageFailed && run->stage != Run::Stage::RecordFailed &&
      run->stage != Run::Stage::GoodsFailed)
    return;
  forget(*run);
  run->stage = Run::Stage::GivenUp;
}

bool UploadManager::restoreKeptPublish() {
  // The run of this session (offered already, or on its way) stays the newest.
  if (run_) return false;
  auto kept = keptPublishes_.load();
  const auto& user = AccountManager::sharedManager()->userModel();
  if (!user || !user->didudozed || user->didudozed->empty()) return false;
  // The newest of this account's; any older ones wait for a later launch. Another account's
  // photo is never published under this one.
  auto mine = std::find_if(kept.rbegin(), kept.rend(),
                           [&](const PendingPublishStore::Loaded& k) { return k.publish.owner == *user->didudozed; });
  if (mine == kept.rend()) return false;
  auto run = std::make_shared<Run>();
  run->filePath = mine->photo.string();
  run->photoData = mine->publish.photoData;
  run->goodsData = mine->publish.goodsData;
  run->sharePlatforms = mine->publish.sharePlatforms;
  run->topicName = mine->publish.topicName;
  run->recordedPicid = mine->publish.recordedPicid;
  run->stage = run->recordedPicid     ? Run::Stage::GoodsFailed
               : mine->publish.stored ? Run::Stage::RecordFailed
                                      : Run::Stage::StorageFailed;
  run->ended = false;
  run->session = session_;
  run->kept = std::move(mine->publish);
  uploadStorageFailure_ = run->stage == Run::Stage::StorageFailed;
  run_ = run;
  ++runNumber_;
  return true;
}

void UploadManager::resumeUpload() {
  auto run = run_;
  if (!run) return;
  if (run->stage == Run::Stage::StorageFailed) storeFile(run);
  else if (run->stage == Run::Stage::RecordFailed) submitPhotoData(run);
  else if (run->stage == Run::Stage::GoodsFailed) submitGoodsData(run);
}

std::string UploadManager::postContent(const std::string& desc, const std::optional<std::string>& topicName,
                                       const std::string& link) {
  const std::string tag = topicName ? "#" + *topicName + "#" : std::string(kAppTag);
  const size_t tagUnits = ui::utf16Length(tag);
  std::string text = desc;
  if (ui::utf16Length(text) + tagUnits > kPostTextUnits) {
    const size_t room = kPostTextUnits - 3 > tagUnits ? kPostTextUnits - 3 - tagUnits : 0;
    text = characterPrefix(text, room) + "...";
  }
  return text + " " + tag + " " + link;
}

void UploadManager::shareImageWithUploadSuccess(const std::shared_ptr<Run>& run) {
  if (run->posted || run->sharePlatforms.empty()) return;
  run->posted = true;
  auto global = GlobalManager::sharedManager();
  const std::string link = global->baseURLString() + "/web/detail?picid=" + stringField(run->photoData, "picid");
  auto social = svc::SocialService::shared();
  for (const std::string& platform : run->sharePlatforms)
    if (platform == svc::kPlatformQzone) social->setQzoneLink(link);
  social->post(run->sharePlatforms, postContent(stringField(run->photoData, "desc"), run->topicName, link),
               shareImageOf(*run), global->currentViewController(), nullptr);
}

gfx::ImagePtr UploadManager::shareImageOf(Run& run) const {
  if (run.shareImage) return run.shareImage;
  auto photo = run.photo ? fnd::Result<gfx::ImagePtr>(run.photo) : gfx::Image::fromFile(run.filePath);
  const std::string desc = trimming(stringField(run.photoData, "desc"));
  run.shareImage = drawShareCard(photo ? *photo : nullptr, desc.empty() ? desc : "「" + desc + "」",
                                 shareCardDateText(fnd::Date::now()), ui::Screen::main().scale(),
                                 ShareCardLayout::kPublishedTextSize);
  return run.shareImage;
}

gfx::ImagePtr UploadManager::shareImage() { return run_ ? shareImageOf(*run_) : nullptr; }

std::shared_ptr<PictureModel> UploadManager::pictureModel() const {
  if (!run_) return nullptr;
  fnd::Value json = run_->photoData;
  json.erase("theme");
  json["src"] = svc::StorageUploader::publicAddress(kPicturesBucket) + "/" +
                std::filesystem::path(run_->filePath).filename().string();
  json["create_time"] = fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").string(fnd::Date::now());
  if (const auto& user = AccountManager::sharedManager()->userModel()) json["owner"] = user->toJSON();
  auto picture = PictureModel::fromJSON(json);
  return picture ? *picture : nullptr;
}

std::optional<bool> UploadManager::runEnded() const { return run_ ? run_->ended : std::nullopt; }

std::optional<std::string> UploadManager::filePath() const {
  return run_ ? std::optional(run_->filePath) : std::nullopt;
}

std::optional<fnd::Value> UploadManager::photoData() const {
  return run_ ? std::optional(run_->photoData) : std::nullopt;
}

std::optional<fnd::Value> UploadManager::goodsData() const { return run_ ? run_->goodsData : std::nullopt; }

std::vector<std::string> UploadManager::sharePlatforms() const {
  return run_ ? run_->sharePlatforms : std::vector<std::string>();
}

}  // namespace kv
