#pragma once
// What the watermark library does for a pack: obtaining it with points ("mark_event"),
// downloading its archive with the large-file downloader and installing it through the template
// store. A run belongs to its pack, never to the row that started it: rows are reused for other
// packs while a run goes on, so the busy state is kept here, by pack id and in memory only, from
// the start of a run to its end; each change of a pack (busy, obtained, ended) is posted as
// kPackStateChanged with the pack's id as the object, and whichever row shows that pack follows
// it. One run per pack at a time. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "models/WatermarkLibraryModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/result.h"

namespace kv {

class WatermarkPackTasks : public std::enable_shared_from_this<WatermarkPackTasks> {
 public:
  // Posted on every change of a pack's run; object: the pack's id (std::string).
  static constexpr char kPackStateChanged[] = "WatermarkPackStateChanged";
  static constexpr char kObtainEndpoint[] = "mark_event";
  // Lists the packs the signer has obtained ("type" 1), each with its archive's address, in
  // pages of kObtainedListPage.
  static constexpr char kObtainedListEndpoint[] = "watermark_list";
  static constexpr size_t kObtainedListPage = 20;
  // The answer codes of an obtain with status true.
  static constexpr std::int64_t kObtainedCode = 1;
  static constexpr std::int64_t kTooFewPointsCode = 2;
  // The banners, shown over the current screen for this long.
  static constexpr char kObtainFailedTitle[] = "网络异常";
  static constexpr char kObtainFailedSubtitle[] = "购买失败，请稍后再试！";
  static constexpr char kDownloadFailedTitle[] = "下载出错";
  // The "下载出错" banner's subtitle, by what went wrong.
  static constexpr char kPackUnavailableText[] = "服务器暂时无法提供这个水印，请稍后再试";
  static constexpr char kTimedOutText[] = "网络连接超时，请稍后再试";
  static constexpr char kNoConnectionText[] = "网络连接失败，请检查网络后再试";
  static constexpr char kNotSavedText[] = "水印文件无法保存，请检查手机的存储空间";
  static constexpr char kDownloadFailedText[] = "水印下载失败，请稍后再试";
  // Added after the reason when the run had just obtained the pack: the points are spent, the
  // pack is the user's and downloading it again costs nothing.
  static constexpr char kObtainedKeptText[] = "水印已兑换，重新下载不会再扣积分";
  static constexpr double kBannerDuration = 1.5;

  // The tasks of the current environment, made on first use.
  static std::shared_ptr<WatermarkPackTasks> shared();

  // Whether a run of the pack `packId` is going on.
  bool isBusy(const Text& packId) const;

  // The status button's action for `pack`: nothing for an installed pack (returns false), a
  // download of its `download` address for one obtained, an obtain request for one not. Nothing
  // either while the pack is busy or when it has no id. Returns whether the pack was installed.
  bool performStatusAction(const std::shared_ptr<WatermarkLibraryModel>& pack);

  // Starts a run: POSTs "mark_event" ("type" "0", "mark" = the id) over the sign-in
  // parameters. Code 1 (or a lost answer the server turns out to have carried out) makes the
  // pack the user's at once (`buy`, its `download` address, the library's stored pages
  // forgotten), so a download or install that then fails leaves it obtained, not installed,
  // and a retry downloads without obtaining again; then it downloads the answer's address; code 2 shows the invite card (from-type 1)
  // and ends; any other code ends; status NO or a failed request ends with the "网络异常" banner.
  // When the answer is lost, the packs the signer holds are read (kObtainedListEndpoint): a pack
  // listed there goes on to download the address listed with it; else the run fails as above.
  void obtain(const std::shared_ptr<WatermarkLibraryModel>& pack);
  // Starts a run downloading `address` into the pack's own folder (downloadFolder); a missing or
  // unreadable address, or an id the store would refuse, ends it at once. A download error ends
  // it with the "下载出错" banner and downloadFailureText; an unfinished download ends it; a
  // finished one marks the pack obtained (`buy`) and installs the archive under the pack's id
  // and title, ending when the store has answered. The download folder goes when the run ends,
  // the archive with it, installed or not.
  void download(const std::shared_ptr<WatermarkLibraryModel>& pack, const Text& address);

  // What the "下载出错" banner says of a download that failed with `error`: the kind of failure
  // in the user's words, never the transport's own text.
  static std::string downloadFailureText(const fnd::Error& error);
  // The same, followed by kObtainedKeptText when the run had just obtained the pack.
  static std::string downloadFailureText(const fnd::Error& error, bool justObtained);

  // Where the pack `packId` downloads to: the temporary folder's "watermark/<id>", so archives of
  // two packs never overwrite each other.
  static std::filesystem::path downloadFolder(const std::string& packId);

  // The request object of the obtain requests, made on the first and kept.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

 private:
  // Marks the pack busy and returns the run's number, or 0 when it already is (or has no id).
  std::uint64_t begin(const Text& packId);
  // Ends run `run` of the pack, unless another has replaced it.
  void end(const std::string& packId, std::uint64_t run);
  // `justObtained`: the run began with an obtain the server accepted.
  void downloadRun(const std::shared_ptr<WatermarkLibraryModel>& pack, const Text& address, std::uint64_t run,
                   bool justObtained = false);
  // The server holds `pack` as the signer's: shown as hers from now on, whatever the download.
  static void markObtained(WatermarkLibraryModel& pack, const Text& address);
  // Reads the packs the signer has obtained from page `page` on, until one is `packId` (settled
  // carried out, with its archive's address found) or none is left (not carried out); a failed
  // read settles unread.
  static void findObtained(const std::string& packId, long page, KVHTTPRequest::Settle settle);
  static void announce(const std::string& packId);

  std::map<std::string, std::uint64_t> busy_;  // pack id -> its running run
  std::uint64_t lastRun_ = 0;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
