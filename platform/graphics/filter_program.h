#pragma once
// Filter programs: what a photo filter does to a picture, as a short readable text run by the
// colour kernels (color_kernels.h). The picture is input 0; inputs 1 to 5 are images handed in
// beside it (Hald tables, maps). One step a line, applied in order; "#" starts a comment:
//
//   # 天青: cool blue-green
//   lookup 1                 the colours looked up in the Hald table on input 1
//   map 2 multiply 0.8       input 2 stretched over the picture, blended (mode, opacity 0..1)
//
// Modes: normal, multiply, screen, overlay, softlight (opacity 1 when left out). A program
// without steps hands the picture on unchanged.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/graphics/color_kernels.h"
#include "platform/graphics/pixel_buffer.h"

namespace gfx {

// Error codes (domain "gfx.filterProgram").
enum FilterProgramError : long {
  kFilterProgramSyntax = 1,        // a line that is not a step
  kFilterProgramMissingInput = 2,  // a step's input was not given
  kFilterProgramBadInput = 3,      // an input that cannot serve its step (not a Hald table, ...)
  kFilterProgramFailed = 4,        // a kernel refused the buffers
};

class FilterProgram {
 public:
  static constexpr int kMostInputs = 6;  // the picture and five more

  struct Step {
    enum class Kind { Lookup, Map } kind = Kind::Lookup;
    int input = 1;  // 1 to 5
    BlendMode mode = BlendMode::Normal;
    double opacity = 1;
    friend bool operator==(const Step&, const Step&) = default;
  };

  // The program of `text`; an error naming the first bad line.
  static fnd::Result<FilterProgram> parse(std::string_view text);

  const std::vector<Step>& steps() const { return steps_; }

  // One prepared input: its pixels, and for a lookup step the table read from them (kept so a
  // stream of frames reads each table once).
  struct Input {
    PixelBuffer pixels;
    std::shared_ptr<const HaldTable> table;
  };
  // Reads the table of every lookup step's input that lacks one; an error when a lookup input
  // is not a Hald table. `inputs[k]` is input k (index 0, the picture, is not read).
  fnd::Status prepare(std::span<Input> inputs) const;
  // Runs the steps over `picture` in place. Inputs as for prepare, already prepared; an error,
  // and the picture unchanged, when a step's input is missing or unprepared. Any thread.
  fnd::Status run(const PixelBuffer& picture, std::span<const Input> inputs) const;
  // The same with the picture read from `source` and the result written to `destination` (of
  // the same size, apart from it): a first lookup reads the source directly, saving a copy.
  fnd::Status run(const PixelBuffer& source, const PixelBuffer& destination, std::span<const Input> inputs) const;

 private:
  std::vector<Step> steps_;
};

}  // namespace gfx
