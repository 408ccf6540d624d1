/*
 * Runs a parsed filter program over the frame held on input 0 and writes the result into an output
 * framebuffer taken from the shared cache, then passes that output to the targets. Input
 * framebuffers are locked when set and unlocked once a draw is tried, whether or not it draws. The
 * output stays in outputFramebuffer_ until informTargetsAboutNewFrame hands it on and unlocks it.
 * Subclasses pass extra inputs to renderToTexture, and lookup tables from those inputs are kept
 * per slot in tables_ across draws.
 */
#include "services/image_pipeline/pipeline_filter.h"

namespace svc {

PipelineFilter::PipelineFilter(std::optional<std::string> program) { setProgram(program); }

void PipelineFilter::setProgram(const std::optional<std::string>& program) {
  // Clearing first means text that fails to parse leaves no program, rather than the previous one.
  program_.reset();
  if (!program) return;
  if (auto parsed = gfx::FilterProgram::parse(*program)) program_ = std::move(*parsed);
}

PipelineFilter::~PipelineFilter() {
  if (firstInputFramebuffer_) firstInputFramebuffer_->unlock();
}

gfx::Size PipelineFilter::outputFrameSize() const { return rotatedSize(inputTextureSize_, 0); }

int PipelineFilter::drawnFrameCount() const {
  int n = 0;
  // drawn_ changes only on the processing queue, so it is read there, and the call waits for that
  // read.
  ProcessingQueue::runSynchronously([&] { n = drawn_; });
  return n;
}

void PipelineFilter::setInputFramebuffer(const std::shared_ptr<Framebuffer>& framebuffer, int) {
  // Only one input lock is held at a time: the old framebuffer is released before the new one is
  // locked.
  if (firstInputFramebuffer_) firstInputFramebuffer_->unlock();
  firstInputFramebuffer_ = framebuffer;
  if (framebuffer) framebuffer->lock();
}

void PipelineFilter::setInputSize(gfx::Size size, int index) {
  if (index == 0) inputTextureSize_ = size;
}

void PipelineFilter::setInputRotation(RotationMode mode, int index) {
  if (index == 0) inputRotation_ = mode;
}

gfx::Size PipelineFilter::rotatedSize(gfx::Size size, int) const {
  return rotationSwapsWidthAndHeight(inputRotation_) ? gfx::Size{size.height, size.width} : size;
}

void PipelineFilter::newFrameReadyAtTime(FrameTime time, int) {
  if (renderToTexture({})) informTargetsAboutNewFrame(time);
}

bool PipelineFilter::renderToTexture(const std::vector<ExtraInput>& extras) {
  auto releaseInputs = [&] {
    if (firstInputFramebuffer_) firstInputFramebuffer_->unlock();
    firstInputFramebuffer_.reset();
    for (const ExtraInput& extra : extras)
      if (extra.framebuffer) extra.framebuffer->unlock();
  };
  // Every early return releases all inputs, so no lock taken on them is left held.
  if (preventRendering_ || !program_ || !firstInputFramebuffer_) {
    releaseInputs();
    return false;
  }
  const gfx::Size size = outputFrameSize();
  auto output = FramebufferCache::shared()->fetch(int(size.width), int(size.height));
  // Input 0's framebuffer width after rotation must equal the output width; for example, a 480x640
  // framebuffer with a swapping rotation needs an output 640 wide, or the frame is dropped.
  if (!output || output->width() != (rotationSwapsWidthAndHeight(inputRotation_) ? firstInputFramebuffer_->height()
                                                                                 : firstInputFramebuffer_->width())) {
    if (output) output->unlock();
    releaseInputs();
    return false;
  }
  // An input drawn unturned is read by the program straight from its framebuffer.
  gfx::PixelBuffer source = firstInputFramebuffer_->pixels();
  if (inputRotation_ != RotationMode::None) {
    // A turned input is written into the output framebuffer, and the program then reads it from
    // there.
    rotatePixels(source, output->pixels(), inputRotation_);
    source = output->pixels();
  }

  // The program's inputs: extra framebuffers turned as their sources say, their tables kept.
  std::vector<gfx::FilterProgram::Input> inputs(1 + extras.size());
  std::vector<std::shared_ptr<Framebuffer>> turned;
  // Grows only, so a slot's table outlives draws that have fewer extras.
  tables_.resize(std::max(tables_.size(), extras.size()));
  for (size_t k = 0; k < extras.size(); ++k) {
    const auto& fb = extras[k].framebuffer;
    if (!fb) continue;
    if (extras[k].rotation == RotationMode::None) {
      inputs[k + 1].pixels = fb->pixels();
    } else {
      const bool swap = rotationSwapsWidthAndHeight(extras[k].rotation);
      auto t = FramebufferCache::shared()->fetch(swap ? fb->height() : fb->width(), swap ? fb->width() : fb->height());
      if (!t) continue;
      rotatePixels(fb->pixels(), t->pixels(), extras[k].rotation);
      inputs[k + 1].pixels = t->pixels();
      turned.push_back(t);
    }
    const KeptTable& kept = tables_[k];
    // A kept table is reused only for an unturned input on the same framebuffer at the same
    // generation.
    if (extras[k].rotation == RotationMode::None && kept.table && kept.framebuffer == fb.get() &&
        kept.generation == fb->generation())
      inputs[k + 1].table = kept.table;
  }
  bool drawn = program_->prepare(inputs).ok() && program_->run(source, output->pixels(), inputs).ok();
  for (size_t k = 0; k < extras.size(); ++k)
    if (extras[k].framebuffer && inputs[k + 1].table)
      tables_[k] = {extras[k].framebuffer.get(), extras[k].framebuffer->generation(), inputs[k + 1].table};
  for (const auto& t : turned) t->unlock();
  releaseInputs();
  // A failed draw unlocks the unused output and leaves outputFramebuffer_ as it was.
  if (!drawn) {
    output->unlock();
    return false;
  }
  if (capturingNextFrame()) keepCapturedFrame(output);
  if (outputFramebuffer_) outputFramebuffer_->unlock();
  outputFramebuffer_ = std::move(output);
  ++drawn_;
  return true;
}

void PipelineFilter::informTargetsAboutNewFrame(FrameTime time) {
  if (!outputFramebuffer_) return;
  // Moving the output out leaves none held, so a second call without a new draw tells no one.
  auto output = std::move(outputFramebuffer_);
  informTargets(output, time);
  output->unlock();
}

}  // namespace svc
