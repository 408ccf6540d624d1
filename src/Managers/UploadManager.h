#pragma once
// The app's one publishing pipeline. The publish form hands it the photo's JPEG file, the
// picture record, the goods item and the platforms to post to, and closes; a run then asks the
// server for a storage token, puts the file into the object store, submits the picture record
// ("upload_pic") and, once the record is accepted, posts to the platforms and submits the goods
// item ("add_goods") to the picture the server made. A run has ended well only once the server
// has accepted every step; a refused or failed step ends it as failed, and its retry sends only
// what is missing. The feed screens install the completion handler, read the picture of the
// run to put it into their lists, and retry a failed run from their upload banner; the success
// card reads the run's share card. The profile editor stores avatars and covers with the
// single-file step alone.
//
// One run is followed at a time: a new publish takes the place of the one before, which still
// ends with its own data (its file, record, posts and goods) but reports nothing; the picture,
// the share card and a retry are always the newest run's. Main thread only; every handler runs
// there.
//
// A publish is kept on disk (PendingPublishStore, in "StorageUploadData" of the caches) from
// the moment it is handed over until every step is accepted or the user gives it up, with the
// steps accepted so far, so one the program (or the session) did not live to finish can be
// offered again once its account is known, at the next launch or sign-in, and retried from
// where it stopped: with the same picid (the server answers a picid its owner sends again as
// it did the first time), and once the record was accepted, with the goods item alone. The
// handed file is the pipeline's from then on: it goes as soon as the kept copy is written (or,
// when it could not be, with the run).
//
// A run belongs to the session it was started in: a logout lets the newest run go (it is no
// longer followed or retried, and its kept publish waits for its account), and a run of an ended
// session sends nothing more.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Managers/PendingPublishStore.h"
#include "models/CoreModels.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/value.h"
#include "platform/graphics/image.h"
#include "services/storage/storage_uploader.h"

namespace kv {

class KVHTTPRequest;
struct KVResponse;

class UploadManager : public std::enable_shared_from_this<UploadManager> {
 public:
  // Told once per run (and once per retried run) whether it ended well.
  using CompletedHandler = std::function<void(bool success)>;
  // Told how far a run has come: 0 at its start, the storage put's fraction (0.9 for the whole
  // file), 1 once the record is accepted.
  using ProgressHandler = std::function<void(float progress)>;
  // Whether one file was stored.
  using FileCompletion = std::function<void(bool success)>;

  // The bucket of the pictures (avatars and covers have their own).
  static constexpr char kPicturesBucket[] = "kavelin";
  // The storage token request's timeout in seconds.
  static constexpr double kTokenTimeout = 10.0;
  // The code of an accepted "upload_pic" of a photo that creates a topic, and those of its
  // refusals that name their reason.
  static constexpr std::int64_t kTopicCreatedCode = 8;
  static constexpr std::int64_t kTooFewPointsCode = 2;
  static constexpr std::int64_t kTooOftenCode = 16;
  // The refused topic photo's warning banner: its title, its subtitles by code, its time.
  static constexpr char kTopicFailedTitle[] = "创建话题失败";
  static constexpr char kTooFewPointsText[] = "积分不足";
  static constexpr char kTooOftenText[] = "创建话题过于频繁";
  static constexpr double kTopicFailedDuration = 1.5;
  // The tag of posts outside a topic, and how long a post's text and tag may be together.
  static constexpr char kAppTag[] = "@Zadareduvu";
  static constexpr size_t kPostTextUnits = 130;

  // The one manager of the current environment, made on first use.
  static std::shared_ptr<UploadManager> sharedManager();

  // Makes the storage client and the store of kept publishes, both over the folder
  // "StorageUploadData" in the caches.
  UploadManager();
  UploadManager(const UploadManager&) = delete;
  UploadManager& operator=(const UploadManager&) = delete;
  virtual ~UploadManager();

  // The one handler slot: each install replaces the one before; it is not cleared by a call.
  const CompletedHandler& uploadCompeletedHandler() const { return completedHandler_; }
  void setUploadCompeletedHandler(CompletedHandler handler) { completedHandler_ = std::move(handler); }
  const ProgressHandler& uploadProgressHandler() const { return progressHandler_; }
  void setUploadProgressHandler(ProgressHandler handler) { progressHandler_ = std::move(handler); }

  // Stores the file at `filePath` in `bucketName` (the pictures' bucket when none or empty)
  // under its file name: a token from "upload_token" (signed in; never from the answer cache),
  // then the put. `completion` gets YES when the store kept the file, NO when the token request
  // failed, brought no token, or the put ended with a status other than 200. The publish run's
  // state is left alone.
  void uploadPhotoFile(const std::string& filePath, const std::optional<std::string>& bucketName,
                       FileCompletion completion);

  // Starts a publish run of the photo file with its record (`photoData`, an object), its goods
  // item (none: no goods) and the platforms to post to; returns at once. The file is taken
  // over: the caller must not read it afterwards.
  void uploadSendPhotoFile(const std::string& filePath, fnd::Value photoData, std::optional<fnd::Value> goodsData,
                           std::vector<std::string> sharePlatforms);

  // Repeats the failed part of the newest run: the whole run when its file was not stored, the
  // record (with the same picid) and then the goods when the record was not accepted, else the
  // goods item alone. Nothing while no run failed, or one is on its way.
  virtual void resumeUpload();
  // The user gives the newest run up (the banner's cancel): when it failed and is not on its
  // way again, its kept files go and a retry does nothing more.
  void cancelUpload();

  // Once an account is known (at launch, or signed in during the run), while this session has
  // no run: takes up the newest kept publish of the signed-in user (one handed over and not
  // finished, in an earlier launch or session) as the newest run, ended as failed at the step
  // it had reached, for the feeds to offer with its retry. Whether there was one.
  bool restoreKeptPublish();
  // A new record of the newest run's picture on every read: its record without "theme", with
  // "src" the file's public address, "create_time" now and the signed-in user as "owner";
  // none while no run was started.
  virtual std::shared_ptr<PictureModel> pictureModel() const;
  // The newest run's share card, drawn on the first read and kept for the run; none while no
  // run was started.
  virtual gfx::ImagePtr shareImage();

  // How the newest run (or its retry) ended: none while it is on its way or before the first
  // run. A feed that starts following after the camera has closed reads it, as a run may end
  // before then.
  std::optional<bool> runEnded() const;
  // Which run is the newest: a new number for each run started or taken up at launch (a retry
  // keeps its run's), 0 before the first. A follower tells by it that its run was replaced, as
  // the handler it installed hears the newest run's end whoever installed it.
  std::uint64_t runNumber() const { return runNumber_; }

  // The newest run's file, record, goods item and platforms; none before the first run.
  std::optional<std::string> filePath() const;
  std::optional<fnd::Value> photoData() const;
  std::optional<fnd::Value> goodsData() const;
  std::vector<std::string> sharePlatforms() const;
  // YES when the newest run's token request or put failed (a retry then starts over).
  bool uploadStorageFailure() const { return uploadStorageFailure_; }

  // The text posted to the platforms for a photo described by `desc`: the description cut (on
  // a character boundary) to fit beside the tag in kPostTextUnits UTF-16 units, with "..." when
  // cut; then the tag ("#<topic>#", or kAppTag without a topic) and `link`.
  static std::string postContent(const std::string& desc, const std::optional<std::string>& topicName,
                                 const std::string& link);

 private:
  struct Run;

  const std::shared_ptr<KVHTTPRequest>& request();
  bool isNewest(const std::shared_ptr<Run>& run) const { return run == run_; }
  // Token and put, reporting to `completion`.
  void putFile(const std::string& filePath, const std::string& bucket, FileCompletion completion);
  void storeFile(const std::shared_ptr<Run>& run);
  void submitPhotoData(const std::shared_ptr<Run>& run);
  // The goods item to the recorded picture; the run ends once it is accepted (at once without
  // one).
  void submitGoodsData(const std::shared_ptr<Run>& run);
  void finish(const std::shared_ptr<Run>& run);
  void recordAnswered(const std::shared_ptr<Run>& run, const std::shared_ptr<KVResponse>& answer);
  void shareImageWithUploadSuccess(const std::shared_ptr<Run>& run);
  gfx::ImagePtr shareImageOf(Run& run) const;
  void report(const std::shared_ptr<Run>& run, bool success);
  void progress(float value);
  // Keeps the run's publish on disk; its file is then the kept copy.
  void keep(Run& run);
  // The run's files go: its kept publish, or the handed file when it could not be kept.
  void forget(Run& run);
  // Writes the steps the server has accepted into the run's kept publish.
  void keepProgress(Run& run);
  static void removeFile(const std::string& path);
  // A logout: the newest run is let go now when it has ended, else as it ends, and no run of
  // the session sends another step (its next one fails), so nothing of one account goes out in
  // the name of the next.
  void sessionEnded();
  bool sessionGone(const Run& run) const;
  // The newest run is no longer followed or retried; its kept publish waits on disk.
  void letGo();

  svc::StorageUploader uploader_;
  PendingPublishStore keptPublishes_;
  std::shared_ptr<KVHTTPRequest> request_;
  std::shared_ptr<Run> run_;
  bool uploadStorageFailure_ = false;
  std::uint64_t runNumber_ = 0;
  // One more at each logout.
  std::uint64_t session_ = 0;
  fnd::ObserverToken logoutObserver_;
  CompletedHandler completedHandler_;
  ProgressHandler progressHandler_;
};

}  // namespace kv
