/*
 * Builds a six-input filter on the pipeline's filter. Input 0 is handed to the base class, while
 * inputs 1 to 5 keep their framebuffers and rotations in this class's arrays. The setters only
 * record per-input state. newFrameReadyAtTime marks an input as received and, once the first
 * disableFrameCheckCout_ inputs are all marked, or a lone moving frame arrives among stills,
 * renders with all extra inputs and tells the targets. Extra framebuffers are locked while held
 * here and unlocked when replaced or when the filter is destroyed.
 */
#include "camera/ImageFilter.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"

namespace kv {

// A missing file and an unreadable one both leave std::nullopt, passed to setProgram unchanged.
std::shared_ptr<ImageFilter> ImageFilter::create(const std::string& resourceName, int count) {
  std::optional<std::string> program;
  if (auto path = fnd::Bundle::main().pathForResource(resourceName, "fsh")) {
    if (auto text = fnd::files::read(*path)) program = std::move(*text);
  }
  return std::make_shared<ImageFilter>(Passkey{}, std::move(program), count);
}

ImageFilter::ImageFilter(Passkey, std::optional<std::string> program, int count) : svc::PipelineFilter(std::nullopt) {
  // As the count is stored and its checks switched off before the base is set up, and the
  // base's set-up clears every per-input flag: after construction only the count decides.
  disableFrameCheckCout_ = count;
  disableFrameCheckCout(count);
  setProgram(program);
  extraRotations_.fill(svc::RotationMode::None);
  hasSetTexture_.fill(false);
  hasReceivedFrame_.fill(false);
  frameWasVideo_.fill(false);
  frameCheckDisabled_.fill(false);
  frameTimes_.fill(svc::FrameTime::invalid());
}

ImageFilter::~ImageFilter() {
  // Releases the lock setInputFramebuffer took on each extra input still held; input 0's
  // framebuffer belongs to the base.
  for (auto& framebuffer : extraFramebuffers_)
    if (framebuffer) framebuffer->unlock();
}

void ImageFilter::disableFrameCheckCout(int n) {
  // Counts outside 1 to 6, such as 0 or 7, change nothing; n = 3 marks inputs 0, 1 and 2.
  if (n < 1 || n > kInputCount) return;
  for (int i = 0; i < n; ++i) frameCheckDisabled_[size_t(i)] = true;
}

void ImageFilter::disableFrameCheck(int input) {
  if (input >= 0 && input < kInputCount) frameCheckDisabled_[size_t(input)] = true;
}

// Uses the literal 5, the size of hasSetTexture_, so input 5 always reports false.
bool ImageFilter::hasSetTexture(int input) const { return input >= 0 && input < 5 && hasSetTexture_[size_t(input)]; }

bool ImageFilter::hasReceivedFrame(int input) const {
  return input >= 0 && input < kInputCount && hasReceivedFrame_[size_t(input)];
}

bool ImageFilter::frameCheckDisabled(int input) const {
  return input >= 0 && input < kInputCount && frameCheckDisabled_[size_t(input)];
}

svc::FrameTime ImageFilter::frameTime(int input) const {
  return input >= 0 && input < kInputCount ? frameTimes_[size_t(input)] : svc::FrameTime::invalid();
}

svc::RotationMode ImageFilter::inputRotation(int input) const {
  if (input == 0) return inputRotation_;
  // Input k from 1 to 5 reads slot k − 1 of the extra arrays; any other value gives None.
  return input >= 1 && input < kInputCount ? extraRotations_[size_t(input - 1)] : svc::RotationMode::None;
}

std::shared_ptr<svc::Framebuffer> ImageFilter::inputFramebuffer(int input) const {
  if (input == 0) return firstInputFramebuffer_;
  return input >= 1 && input < kInputCount ? extraFramebuffers_[size_t(input - 1)] : nullptr;
}

int ImageFilter::nextAvailableTextureIndex() {
  // Scans down from the highest flag: with inputs 0 and 2 set it returns 3, not 1; with none set,
  // 0. It never exceeds 5.
  for (int i = 4; i >= 0; --i)
    if (hasSetTexture_[size_t(i)]) return i + 1;
  return 0;
}

void ImageFilter::setInputFramebuffer(const std::shared_ptr<svc::Framebuffer>& framebuffer, int index) {
  if (index == 0) {
    svc::PipelineFilter::setInputFramebuffer(framebuffer, 0);
    hasSetTexture_[0] = true;
    return;
  }
  // Inputs 1 to 4 by index; anything larger lands on input 5, so a sixth lookup replaces the
  // fifth. A framebuffer replaced is let go.
  if (index < 0) return;
  const size_t slot = size_t(std::min(index, 5) - 1);
  // The old buffer is unlocked and the new one locked only when they differ, so giving the same
  // buffer twice keeps exactly one lock.
  if (extraFramebuffers_[slot] && extraFramebuffers_[slot] != framebuffer) extraFramebuffers_[slot]->unlock();
  const bool same = extraFramebuffers_[slot] == framebuffer;
  extraFramebuffers_[slot] = framebuffer;
  if (framebuffer && !same) framebuffer->lock();
  // Index 5 and above set no texture flag.
  if (index <= 4) hasSetTexture_[size_t(index)] = true;
}

void ImageFilter::setInputSize(gfx::Size size, int index) {
  if (index == 0) svc::PipelineFilter::setInputSize(size, 0);
  // An empty size (width or height ≤ 0) clears the input's texture flag, which can lower
  // nextAvailableTextureIndex.
  if (index >= 0 && index <= 4 && (size.width <= 0 || size.height <= 0)) hasSetTexture_[size_t(index)] = false;
}

void ImageFilter::setInputRotation(svc::RotationMode mode, int index) {
  if (index < 0) return;
  if (index == 0) svc::PipelineFilter::setInputRotation(mode, 0);
  else extraRotations_[size_t(std::min(index, 5) - 1)] = mode;
}

gfx::Size ImageFilter::rotatedSize(gfx::Size size, int index) const {
  // The index is clamped to 5, so inputs past 5 use input 5's rotation; when the rotation swaps
  // axes, 640 × 480 becomes 480 × 640.
  return svc::rotationSwapsWidthAndHeight(inputRotation(std::min(index, 5))) ? gfx::Size{size.height, size.width}
                                                                             : size;
}

void ImageFilter::newFrameReadyAtTime(svc::FrameTime time, int index) {
  bool all = true;
  // When a round has marked all six inputs without drawing, further frames are dropped, because
  // the flags are cleared only after a draw.
  for (bool received : hasReceivedFrame_) all = all && received;
  if (all) return;

  bool movingAmongStills = false;
  if (index >= 0 && index < kInputCount) {
    hasReceivedFrame_[size_t(index)] = true;
    frameTimes_[size_t(index)] = time;
    // Inputs whose checks are off are marked again on every frame, so they never hold up a draw.
    for (int k = 0; k < kInputCount; ++k)
      if (frameCheckDisabled_[size_t(k)]) hasReceivedFrame_[size_t(k)] = true;
    // A definite time on this input while every other input's time is indefinite counts as a
    // moving frame among stills.
    movingAmongStills = time.isDefinite();
    for (int k = 0; k < kInputCount; ++k)
      if (k != index && !frameTimes_[size_t(k)].isIndefinite()) movingAmongStills = false;
  }

  const int n = disableFrameCheckCout_;
  bool draw = movingAmongStills;
  // Example: with count 2, inputs 0 and 1 marked is enough even if input 2 never arrives; a count
  // outside 1 to 6 leaves only the moving-frame case.
  if (n >= 1 && n <= kInputCount) {
    bool counted = true;
    for (int k = 0; k < n; ++k) counted = counted && hasReceivedFrame_[size_t(k)];
    draw = draw || counted;
  }
  if (!draw) return;

  // Passes on the first time that is not indefinite, falling back to input 5's.
  svc::FrameTime passOn = frameTimes_[kInputCount - 1];
  for (const svc::FrameTime& t : frameTimes_)
    if (!t.isIndefinite()) {
      passOn = t;
      break;
    }
  // Extras are handed over in slot order, inputs 1 to 5, each with its rotation.
  std::vector<ExtraInput> extras;
  for (size_t k = 0; k < extraFramebuffers_.size(); ++k) {
    if (extraFramebuffers_[k]) extraFramebuffers_[k]->lock();  // released by the draw, kept set here
    extras.push_back({extraFramebuffers_[k], extraRotations_[k]});
  }
  // Targets hear of the frame only when the render succeeds; the received flags are cleared either
  // way, so the next round starts empty.
  if (renderToTexture(extras)) informTargetsAboutNewFrame(passOn);
  hasReceivedFrame_.fill(false);
}

}  // namespace kv
