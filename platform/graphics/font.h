#pragma once
// Fonts: a family, a weight, a slant and a size in points (1 point = 1 unit of layout).
#include <filesystem>
#include <string>

#include "platform/foundation/result.h"

namespace gfx {

// Weights on the OpenType scale (100 thin .. 900 black).
enum class FontWeight : int { Regular = 400, Medium = 500, Bold = 700 };

// A font value: cheap to copy and compare. Only the description is stored; faces are loaded by
// the text engine when text is laid out. Safe to create and use on any thread.
class Font {
 public:
  // The app's default text size when a size is not given (or not usable).
  static constexpr double kDefaultSize = 12.0;
  // The largest size a font takes: far beyond any screen, and well inside what the text engine
  // can represent (a larger size, say from a downloaded template, would overflow it).
  static constexpr double kMaxSize = 2048.0;
  // The family of the system font: CJK-capable, so Chinese and Latin share one design.
  static const char* const kSystemFamily;

  // The system font at `size` points; a size that is not a positive finite number becomes
  // kDefaultSize, one above kMaxSize becomes kMaxSize. Any thread.
  static Font systemFont(double size);
  // The bold system font at `size` points (same size rule). Any thread.
  static Font boldSystemFont(double size);

  // The font called `name` at `size`: a family name, a PostScript name or a full name of an
  // installed or registered font, or one of the app's font names that this system maps onto an
  // installed family. A name that is not available gives the system font at that size (never
  // fails). Any thread.
  static Font named(const std::string& name, double size);
  // Whether `name` resolves to an installed, registered or mapped font (so `named` would not
  // fall back). Any thread.
  static bool isAvailable(const std::string& name);

  // Makes the fonts in the file at `path` (TrueType, OpenType or a collection) usable by their
  // family names for the rest of the process. Fails with a readable error when the file does
  // not exist or holds no font; registering a file twice succeeds. Measurements made before
  // are dropped from the caches. Any thread (blocks text layout on other threads meanwhile).
  static fnd::Status registerFontFile(const std::filesystem::path& path);

  Font() : Font(systemFont(kDefaultSize)) {}

  // The family that text in this font is laid out with.
  const std::string& familyName() const { return family_; }
  double pointSize() const { return size_; }
  FontWeight weight() const { return static_cast<FontWeight>(weight_); }
  int weightValue() const { return weight_; }
  bool isItalic() const { return italic_; }
  bool isBold() const { return weight_ >= static_cast<int>(FontWeight::Bold); }

  // The same face at another size (same size rule as systemFont).
  Font withSize(double size) const;

  // Vertical metrics of the face in points, from its font file. `ascender` is positive above
  // the baseline, `descender` negative below it (as the phone gives them), `leading` the
  // extra gap the font asks for between lines, and lineHeight = ascender - descender +
  // leading. Loaded once per face and size, then cached. Any thread.
  double ascender() const;
  double descender() const;
  double leading() const;
  double lineHeight() const;

  friend bool operator==(const Font&, const Font&) = default;

 private:
  Font(std::string family, int weight, bool italic, double size)
      : family_(std::move(family)), weight_(weight), italic_(italic), size_(size) {}

  std::string family_;
  int weight_ = static_cast<int>(FontWeight::Regular);
  bool italic_ = false;
  double size_ = kDefaultSize;
};

}  // namespace gfx
