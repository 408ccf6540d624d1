#pragma once
// The pipeline's filter: a program (the filter engine's text, gfx::FilterProgram) drawn over
// the frame on its input 0 into a framebuffer of the frame's size from the shared cache, handed
// to its targets. An empty program passes frames through. A program that does not read, or a
// draw that fails (a lookup input that is not a table), draws nothing: the frame stops here.
//
// Subclasses with more inputs replace the hooks (frame ready, framebuffer, size, rotation, next
// free index) and the draw, and hand the draw their extra inputs. Hooks run on the processing
// queue. Made with std::make_shared.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/filter_program.h"
#include "services/image_pipeline/frame_pipeline.h"

namespace svc {

class PipelineFilter : public FrameOutput, public FrameInput, public std::enable_shared_from_this<PipelineFilter> {
 public:
  // A filter running `program` (none: the text did not read, the filter never draws).
  explicit PipelineFilter(std::optional<std::string> program = std::string());
  ~PipelineFilter() override;

  // Whether the program read; a filter whose program did not never draws.
  bool hasProgram() const { return program_.has_value(); }
  // Holds drawing back: a frame that comes is dropped, its input released.
  bool preventRendering() const { return preventRendering_; }
  void setPreventRendering(bool prevent) { preventRendering_ = prevent; }

  // The size frames are drawn at: input 0's size, turned by its rotation.
  gfx::Size outputFrameSize() const;
  // How many frames it has drawn (a drawn frame went on to the targets). Any thread.
  int drawnFrameCount() const;

  // FrameInput: one input, index 0.
  void newFrameReadyAtTime(FrameTime time, int index) override;
  void setInputFramebuffer(const std::shared_ptr<Framebuffer>& framebuffer, int index) override;
  int nextAvailableTextureIndex() override { return 0; }
  void setInputSize(gfx::Size size, int index) override;
  void setInputRotation(RotationMode mode, int index) override;
  // `size` as input `index` gives it after its rotation.
  virtual gfx::Size rotatedSize(gfx::Size size, int index) const;

 protected:
  // Reads `program` as the filter's program (none, or text that does not read: no program).
  // Subclasses that set themselves up around it call it from their constructor.
  void setProgram(const std::optional<std::string>& program);

  // One extra input of a subclass for the draw: its framebuffer and rotation.
  struct ExtraInput {
    std::shared_ptr<Framebuffer> framebuffer;
    RotationMode rotation = RotationMode::None;
  };
  // Draws input 0 with `extras` as inputs 1, 2, ... of the program, into a new output
  // framebuffer, keeps it for capture when asked, and releases every input framebuffer.
  // Whether a frame was drawn (the targets are then told by the caller).
  virtual bool renderToTexture(const std::vector<ExtraInput>& extras);
  // Tells the targets of the drawn frame at `time`, then lets go of the output.
  void informTargetsAboutNewFrame(FrameTime time);

  std::shared_ptr<Framebuffer> firstInputFramebuffer_;
  RotationMode inputRotation_ = RotationMode::None;
  gfx::Size inputTextureSize_;
  std::shared_ptr<Framebuffer> outputFramebuffer_;

 private:
  std::optional<gfx::FilterProgram> program_;
  bool preventRendering_ = false;
  int drawn_ = 0;
  // Tables read from lookup inputs, kept while the same framebuffer content comes again.
  struct KeptTable {
    const Framebuffer* framebuffer = nullptr;
    uint64_t generation = 0;
    std::shared_ptr<const gfx::HaldTable> table;
  };
  std::vector<KeptTable> tables_;
};

}  // namespace svc
