#pragma once
// The still-photo filter: the pipeline's filter with six inputs, the photo (input 0) and up to
// five lookup pictures (inputs 1 to 5), running the bundle program <name>.fsh of its filter.
// It draws once the first "count" inputs have each delivered a frame since the last draw (or
// at once for a moving frame among stills); the drawn picture has the photo's size, the lookup
// pictures stretched over it. Built and connected on the main queue; its hooks run on the
// pipeline's processing queue. Made with create().
#include <array>
#include <memory>
#include <string>

#include "services/image_pipeline/pipeline_filter.h"

namespace kv {

class ImageFilter : public svc::PipelineFilter {
 public:
  static constexpr int kInputCount = 6;

  // initWithFragmentShaderFromFile:disableFrameCheckCout:. The filter of the bundle program
  // <resourceName>.fsh that waits for `count` inputs. A program that is missing or does not read
  // gives a filter that never draws (its frames stop here), never a failure.
  static std::shared_ptr<ImageFilter> create(const std::string& resourceName, int count);

  // For std::make_shared only.
  struct Passkey {};
  ImageFilter(Passkey, std::optional<std::string> program, int count);
  ~ImageFilter() override;

  // The count of inputs to wait for.
  int disableFrameCheckCout() const { return disableFrameCheckCout_; }
  void setDisableFrameCheckCout(int count) { disableFrameCheckCout_ = count; }
  // disableFrameCheckCout:: for n from 1 to 6 lets inputs 0 to n - 1 count as received whenever
  // another input delivers a frame; other values do nothing.
  void disableFrameCheckCout(int n);
  // disableFrameCheck1 ... disableFrameCheck6, by input (0 to 5).
  void disableFrameCheck(int input);

  // What each input holds (input 0 to 5), for looking at. Processing-queue state: read it
  // from there or when nothing is being processed.
  bool hasSetTexture(int input) const;
  bool hasReceivedFrame(int input) const;
  bool frameCheckDisabled(int input) const;
  svc::FrameTime frameTime(int input) const;
  svc::RotationMode inputRotation(int input) const;
  std::shared_ptr<svc::Framebuffer> inputFramebuffer(int input) const;

  // The hooks of the pipeline's filter, by input.
  int nextAvailableTextureIndex() override;
  void setInputFramebuffer(const std::shared_ptr<svc::Framebuffer>& framebuffer, int index) override;
  void setInputSize(gfx::Size size, int index) override;
  void setInputRotation(svc::RotationMode mode, int index) override;
  gfx::Size rotatedSize(gfx::Size size, int index) const override;
  void newFrameReadyAtTime(svc::FrameTime time, int index) override;

 private:
  // Inputs 1 to 5 (index 0 of these arrays is input 1).
  std::array<std::shared_ptr<svc::Framebuffer>, 5> extraFramebuffers_;
  std::array<svc::RotationMode, 5> extraRotations_{};
  // Per input 0 to 5; there is no texture flag for input 5.
  std::array<svc::FrameTime, kInputCount> frameTimes_{};
  std::array<bool, 5> hasSetTexture_{};
  std::array<bool, kInputCount> hasReceivedFrame_{};
  std::array<bool, kInputCount> frameWasVideo_{};
  std::array<bool, kInputCount> frameCheckDisabled_{};
  int disableFrameCheckCout_ = 0;
};

}  // namespace kv
