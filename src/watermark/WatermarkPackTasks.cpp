/*
 * Runs the user's obtain and download actions on watermark packs, one run at a time per pack id.
 * begin opens a run under a fresh number, and end closes it only while that number still holds;
 * each opening and closing is posted as kPackStateChanged with the pack id. obtain posts to the
 * obtain endpoint and, once the pack is the signer's, hands the same run to downloadRun.
 * downloadRun fetches the archive into a temporary folder and gives it to WatermarkManager to
 * install. The run ends when the install's completion returns, or at the first failure.
 */
#include "watermark/WatermarkPackTasks.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "network/KVHTTPRequest.h"
#include "network/KVResponse.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"
#include "platform/net/url_error.h"
#include "services/banner/notification_banner.h"
#include "services/file_download/file_downloader.h"
#include "share/InvitePopView.h"
#include "watermark/WatermarkLibraryViewModel.h"
#include "watermark/WatermarkManager.h"

namespace kv {

namespace {

// Shows the banner over whichever view controller GlobalManager reports as current, for
// kBannerDuration.
void showBanner(const std::string& title, const std::string& subtitle, svc::NotificationBannerType type) {
  svc::NotificationBanners::shared()->showNotificationInViewController(
      GlobalManager::sharedManager()->currentViewController(), title, subtitle, type,
      WatermarkPackTasks::kBannerDuration);
}

}  // namespace

std::shared_ptr<WatermarkPackTasks> WatermarkPackTasks::shared() { return fnd::Singleton<WatermarkPackTasks>::get(); }

// The archive is downloaded here, and downloadRun removes this folder when its run ends.
std::filesystem::path WatermarkPackTasks::downloadFolder(const std::string& packId) {
  return fnd::Sandbox::tmp() / "watermark" / packId;
}

// Only URL-domain errors are told apart, several codes sharing one text; any other domain or code
// gets kDownloadFailedText.
std::string WatermarkPackTasks::downloadFailureText(const fnd::Error& error) {
  namespace code = net::urlerror;
  if (error.domain == net::kURLErrorDomain) {
    switch (error.code) {
      case code::kBadServerResponse: return kPackUnavailableText;
      case code::kTimedOut: return kTimedOutText;
      case code::kCannotConnectToHost:
      case code::kCannotFindHost:
      case code::kNetworkConnectionLost: return kNoConnectionText;
      case code::kCannotCreateFile:
      case code::kCannotWriteToFile: return kNotSavedText;
      default: break;
    }
  }
  return kDownloadFailedText;
}

bool WatermarkPackTasks::isBusy(const Text& packId) const { return packId && busy_.count(*packId); }

void WatermarkPackTasks::announce(const std::string& packId) {
  fnd::NotificationCenter::defaultCenter()->post(kPackStateChanged, packId);
}

// Returns 0 for a missing or empty id, or for a pack that already has a run, so callers read 0 as
// "do nothing". Otherwise it returns the next value of lastRun_, which starts at 1, so 0 never
// names a real run.
std::uint64_t WatermarkPackTasks::begin(const Text& packId) {
  if (!hasText(packId) || busy_.count(*packId)) return 0;
  const std::uint64_t run = ++lastRun_;
  busy_[*packId] = run;
  announce(*packId);
  return run;
}

// A stale number is ignored. If run 3 of a pack ended and run 4 began, a late end of run 3 leaves
// run 4 busy.
void WatermarkPackTasks::end(const std::string& packId, std::uint64_t run) {
  auto it = busy_.find(packId);
  if (it == busy_.end() || it->second != run) return;
  busy_.erase(it);
  announce(packId);
}

// Returns true only when the pack is bought and its folder exists, leaving the caller to act on
// it. A bought pack that isn't installed is downloaded from its listed address and an unbought one
// is obtained; both of these return false.
bool WatermarkPackTasks::performStatusAction(const std::shared_ptr<WatermarkLibraryModel>& pack) {
  if (!pack) return false;
  if (pack->buy && pack->objectId && WatermarkManager::existWithId(*pack->objectId)) return true;
  if (pack->buy) download(pack, pack->download);
  else obtain(pack);
  return false;
}

void WatermarkPackTasks::obtain(const std::shared_ptr<WatermarkLibraryModel>& pack) {
  const std::uint64_t run = pack ? begin(pack->objectId) : 0;
  if (!run) return;
  const std::string packId = *pack->objectId;
  fnd::Value parameters = AccountManager::sharedManager()->signInParameters();
  parameters["type"] = "0";
  parameters["mark"] = packId;
  if (!request_)
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kObtainEndpoint, &KVResponse::classInfo()}});

  // The answer acts on the pack it was asked for, whatever the rows show by then. An answer
  // that was lost is settled by whether the server lists the pack as the signer's, with the
  // archive's address listed with it.
  std::weak_ptr<WatermarkPackTasks> weak = weak_from_this();
  // readBack gives findObtained the settle callback. When that search settles CarriedOut,
  // carriedOut receives the address it passed.
  request_->postRequest(
      kObtainEndpoint, parameters,
      [weak, pack, packId, run](const AnswerObject& answer) {
        auto self = weak.lock();
        if (!self) return;
        auto envelope = answer.as<KVResponse>();
        if (!envelope || !envelope->status) {
          showBanner(kObtainFailedTitle, kObtainFailedSubtitle, svc::NotificationBannerType::Warning);
          return self->end(packId, run);
        }
        // This path does not end the run, because downloadRun takes it over. Data that isn't a
        // string gives an empty address, and downloadRun then ends the run without downloading,
        // though the pack stays marked bought.
        if (envelope->code == kObtainedCode) {
          const fnd::Value* data = envelope->data.json();
          const Text archive = data && data->is_string() ? Text(data->get<std::string>()) : Text();
          markObtained(*pack, archive);
          return self->downloadRun(pack, archive, run, true);
        }
        self->end(packId, run);
        // Any other code only ends the run; the too-few-points code also shows the invite popup.
        if (envelope->code == kTooFewPointsCode)
          InvitePopView::initWithFromType(InviteFromTypeDownloadWatermark)->show();
      },
      [weak, packId, run](const fnd::Error&) {
        auto self = weak.lock();
        if (!self) return;
        self->end(packId, run);
        showBanner(kObtainFailedTitle, kObtainFailedSubtitle, svc::NotificationBannerType::Warning);
      },
      {.readBack = [packId](KVHTTPRequest::Settle settle) { findObtained(packId, 1, settle); },
       .carriedOut =
           [weak, pack, run](const fnd::Value& address) {
             // Carried out: the points are taken, so the run goes on with the address the
             // server holds for the pack, as an accepted answer would have given it.
             const Text archive = address.is_string() ? Text(address.get<std::string>()) : Text();
             markObtained(*pack, archive);
             if (auto self = weak.lock()) self->downloadRun(pack, archive, run, true);
           }});
}

// Reads one page of the purchased list (type 1). It settles Unread when the page can't be read,
// CarriedOut with the pack's address when the pack is listed as bought, and NotCarriedOut when no
// page is left. Otherwise it calls itself for the next page.
void WatermarkPackTasks::findObtained(const std::string& packId, long page, KVHTTPRequest::Settle settle) {
  fnd::Value query = AccountManager::sharedManager()->signInParameters();
  query["type"] = 1;
  query["page"] = page;
  KVHTTPRequest::readCurrent<WatermarkLibraryDataModel>(
      kObtainedListEndpoint, query, [packId, page, settle](const std::shared_ptr<WatermarkLibraryDataModel>& list) {
        using Outcome = KVHTTPRequest::WriteOutcome;
        if (!list) return settle(Outcome::Unread);
        for (const auto& pack : list->data) {
          if (pack && pack->objectId == packId && pack->buy)
            return settle(Outcome::CarriedOut, pack->download ? fnd::Value(*pack->download) : fnd::Value());
        }
        // The answer's count is how many packs the signer holds: read on while the pages so
        // far have not listed them all.
        const bool more = list->data.size() >= kObtainedListPage &&
                          page * static_cast<std::int64_t>(kObtainedListPage) < list->count;
        // Example with a page size of 20 and a count of 45: pages 1 and 2 are full, and 20 and 40
        // are below 45, so page 3 is read. Its 5 packs don't fill a page, so the search ends as
        // NotCarriedOut.
        if (!more) return settle(Outcome::NotCarriedOut);
        findObtained(packId, page + 1, settle);
      });
}

// Marks the shared record itself, so every holder of this object sees it bought. An empty address
// keeps the address already listed.
void WatermarkPackTasks::markObtained(WatermarkLibraryModel& pack, const Text& address) {
  pack.buy = true;
  if (hasText(address)) pack.download = address;
  // Without this, either library list could show the pack as unbought again from a stored page.
  WatermarkLibraryViewModel::forgetStoredPages();
  if (pack.objectId) announce(*pack.objectId);
}

// When justObtained is set, kObtainedKeptText is appended after a "。".
std::string WatermarkPackTasks::downloadFailureText(const fnd::Error& error, bool justObtained) {
  std::string text = downloadFailureText(error);
  if (justObtained) text += std::string("。") + kObtainedKeptText;
  return text;
}

void WatermarkPackTasks::download(const std::shared_ptr<WatermarkLibraryModel>& pack, const Text& address) {
  if (const std::uint64_t run = pack ? begin(pack->objectId) : 0) downloadRun(pack, address, run);
}

// begin only opens a run for a set id, so objectId is present here. A missing or unparsable
// address, or an id the store would refuse, ends the run without a banner.
void WatermarkPackTasks::downloadRun(const std::shared_ptr<WatermarkLibraryModel>& pack, const Text& address,
                                     std::uint64_t run, bool justObtained) {
  const std::string packId = *pack->objectId;
  auto url = hasText(address) ? fnd::URL::parse(*address)
                              : fnd::Result<fnd::URL>(fnd::Error{"watermark", 1, "no address"});
  // The id names the pack's folders: one the store would refuse is never downloaded.
  if (!url || !WatermarkManager::isPackId(packId)) return end(packId, run);

  std::weak_ptr<WatermarkPackTasks> weak = weak_from_this();
  svc::FileDownloader::sharedDownloader()->startDownload(
      *url, downloadFolder(packId), nullptr,
      [weak, packId, run, justObtained](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self) return;
        // The downloader has already removed what it had written.
        self->end(packId, run);
        showBanner(kDownloadFailedTitle, downloadFailureText(error, justObtained), svc::NotificationBannerType::Error);
      },
      [weak, pack, packId, run](bool finished, const std::filesystem::path& file) {
        // The archive is only the way to the installed folder: it goes once the run is over,
        // whatever became of it.
        auto dropArchive = [packId] { (void)fnd::files::remove(downloadFolder(packId)); };
        auto self = weak.lock();
        // A callback with finished false, or a task object that is gone, drops the archive. The
        // run is ended only while the task object exists.
        if (!self || !finished) {
          dropArchive();
          if (self) self->end(packId, run);
          return;
        }
        // The pack is marked bought and announced before installing, so rows change while the
        // archive unzips.
        pack->buy = true;
        announce(packId);
        // The install's result is not read, since WatermarkManager shows its own alerts. Either
        // way the archive is dropped and the run ended, also when the install refuses at once.
        WatermarkManager::sharedManager()->updateWatermarkWithFilePath(file, packId, pack->title.value_or(""),
                                                                       [weak, packId, run, dropArchive](bool) {
                                                                         dropArchive();
                                                                         if (auto self = weak.lock())
                                                                           self->end(packId, run);
                                                                       });
      });
}

}  // namespace kv
