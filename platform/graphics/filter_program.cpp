/*
 * Parses a filter program of one step per line and applies its steps to a picture. parse turns
 * each non-blank line into a lookup or map step, drops text after '#', and stops at the first bad
 * line, naming its number. prepare builds each lookup step's HaldTable from that input's pixels
 * and stores it in the input. run checks every step before anything is written, then applies the
 * steps in order: lookups through applyHaldTable, maps through blendStretchedMap. So prepare must
 * run before run for any program with a lookup step.
 */
#include "platform/graphics/filter_program.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace gfx {
namespace {

fnd::Error programError(long code, std::string message) { return {"gfx.filterProgram", code, std::move(message)}; }

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Only a single digit from 1 to 5 is accepted, so "05", "0" and "6" give nothing. The number
// indexes `inputs` as it is, so input 5 needs a span of six.
std::optional<int> inputNumber(const std::string& word) {
  if (word.size() != 1 || word[0] < '1' || word[0] > '5') return std::nullopt;
  return word[0] - '0';
}

// The whole word must parse as a finite number from 0 to 1. For example, "0.5x", "nan" and "1.5"
// are all refused; errno catches values strtod cannot represent.
std::optional<double> opacityNumber(const std::string& word) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size() || errno != 0 || !std::isfinite(v) || v < 0 || v > 1)
    return std::nullopt;
  return v;
}

}  // namespace

fnd::Result<FilterProgram> FilterProgram::parse(std::string_view text) {
  FilterProgram program;
  int number = 0;
  while (!text.empty()) {
    // Blank and comment-only lines are counted too, so an error's line number matches the text.
    ++number;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // Text ending in a newline leaves an empty view and ends the loop, with no extra empty line.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto w = words(line);
    if (w.empty()) continue;
    auto bad = [&](const std::string& why) {
      return programError(kFilterProgramSyntax, "line " + std::to_string(number) + ": " + why);
    };
    Step step;
    if (w[0] == "lookup") {
      if (w.size() != 2) return bad("lookup takes one input: \"lookup 1\"");
      step.kind = Step::Kind::Lookup;
    } else if (w[0] == "map") {
      // The opacity is optional; without it, the step keeps the opacity it was made with.
      if (w.size() < 3 || w.size() > 4) return bad("map takes an input, a mode and an opacity: \"map 2 multiply 0.8\"");
      step.kind = Step::Kind::Map;
      auto mode = blendModeNamed(w[2]);
      if (!mode) return bad("unknown blend mode \"" + w[2] + "\"");
      step.mode = *mode;
      if (w.size() == 4) {
        auto opacity = opacityNumber(w[3]);
        if (!opacity) return bad("the opacity \"" + w[3] + "\" is not a number from 0 to 1");
        step.opacity = *opacity;
      }
    } else {
      return bad("unknown step \"" + w[0] + "\"");
    }
    // For a map, a bad mode is reported before a bad input.
    auto input = inputNumber(w[1]);
    if (!input) return bad("the input \"" + w[1] + "\" is not 1 to 5");
    step.input = *input;
    program.steps_.push_back(step);
  }
  return program;
}

fnd::Status FilterProgram::prepare(std::span<Input> inputs) const {
  for (const Step& step : steps_) {
    // Steps whose input is past the span are skipped here; run reports them as missing.
    if (step.kind != Step::Kind::Lookup || size_t(step.input) >= inputs.size()) continue;
    Input& input = inputs[size_t(step.input)];
    // An input that already holds a table is not rebuilt, so repeated calls and several lookups of
    // one input share one table.
    if (input.table || !input.pixels.data) continue;
    auto table = HaldTable::fromPixels(input.pixels);
    if (!table)
      return programError(kFilterProgramBadInput, "input " + std::to_string(step.input) + ": " + table.error().message);
    input.table = std::make_shared<const HaldTable>(std::move(*table));
  }
  return {};
}

fnd::Status FilterProgram::run(const PixelBuffer& picture, std::span<const Input> inputs) const {
  return run(picture, picture, inputs);
}

fnd::Status FilterProgram::run(const PixelBuffer& source, const PixelBuffer& picture,
                               std::span<const Input> inputs) const {
  // Everything is checked before the first step writes.
  if (!picture.data || picture.width < 1 || picture.height < 1 || picture.rowBytes < size_t(picture.width) * 4)
    return programError(kFilterProgramFailed, "the picture has no pixels");
  for (const Step& step : steps_) {
    const Input* input = size_t(step.input) < inputs.size() ? &inputs[size_t(step.input)] : nullptr;
    if (!input || !input->pixels.data)
      return programError(kFilterProgramMissingInput, "input " + std::to_string(step.input) + " is missing");
    if (step.kind == Step::Kind::Lookup && !input->table)
      return programError(kFilterProgramBadInput, "input " + std::to_string(step.input) + " holds no table");
    const PixelBuffer& p = input->pixels;
    if (p.width < 1 || p.height < 1 || p.rowBytes < size_t(p.width) * 4)
      return programError(kFilterProgramBadInput, "input " + std::to_string(step.input) + " has no pixels");
  }
  // Matching data pointers mean one buffer; the one-buffer run passes the same buffer twice.
  const bool apart = source.data != picture.data;
  if (apart && (source.width != picture.width || source.height != picture.height || !source.data ||
                source.rowBytes < size_t(source.width) * 4))
    return programError(kFilterProgramFailed, "the source and the picture differ in size");
  // The first lookup reads the source; otherwise the picture starts as a copy of it.
  const bool readsSource = apart && !steps_.empty() && steps_.front().kind == Step::Kind::Lookup;
  // When the first step is a lookup, it reads the source and writes the picture, so no copy is
  // needed.
  if (apart && !readsSource)
    for (int y = 0; y < picture.height; ++y)
      std::memcpy(picture.data + picture.rowBytes * size_t(y), source.data + source.rowBytes * size_t(y),
                  size_t(picture.width) * 4);
  for (size_t k = 0; k < steps_.size(); ++k) {
    const Step& step = steps_[k];
    const Input& input = inputs[size_t(step.input)];
    // Only step 0 may read the source; every later step reads and writes the picture.
    const fnd::Status done = step.kind == Step::Kind::Lookup
                                 ? applyHaldTable(k == 0 && readsSource ? source : picture, picture, *input.table)
                                 : blendStretchedMap(picture, input.pixels, step.mode, step.opacity);
    // A failing step ends the run, and the picture keeps what earlier steps wrote.
    if (!done) return programError(kFilterProgramFailed, done.error().message);
  }
  return {};
}

}  // namespace gfx
