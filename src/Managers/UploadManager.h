#pragma once
// The app's one publishing pipeline. The feed screens that follow a publish install their
// completion handler here, read the picture of the run to put it into their lists, and retry
// a failed run from their upload banner; the success card reads the run's share card.
//
// The pipeline itself (storage token, file upload, picture and goods records) is not built
// yet: no publish run is ever stored, so there is no picture or share card to read and a retry
// has nothing to repeat. Main thread only.
#include <functional>
#include <memory>

#include "models/CoreModels.h"
#include "platform/graphics/image.h"

namespace kv {

class UploadManager {
 public:
  // Told once per run (and once per retried run) whether it ended well.
  using CompletedHandler = std::function<void(bool success)>;

  // The one manager of the current environment, made on first use.
  static std::shared_ptr<UploadManager> sharedManager();

  UploadManager() = default;
  UploadManager(const UploadManager&) = delete;
  UploadManager& operator=(const UploadManager&) = delete;
  virtual ~UploadManager() = default;

  // The one handler slot: each install replaces the one before; it is not cleared by a call.
  const CompletedHandler& uploadCompeletedHandler() const { return completedHandler_; }
  void setUploadCompeletedHandler(CompletedHandler handler) { completedHandler_ = std::move(handler); }

  // Repeats the failed part of the stored run; nothing while no run is stored.
  virtual void resumeUpload() {}
  // A new record of the stored run's picture on every read; none while no run is stored.
  virtual std::shared_ptr<PictureModel> pictureModel() const { return nullptr; }
  // The stored run's share card; none while no run is stored.
  virtual gfx::ImagePtr shareImage() { return nullptr; }

 private:
  CompletedHandler completedHandler_;
};

}  // namespace kv
