// kavelin-bundle-tool: makes the generated part of the app bundle.
//   icons FOLDER            draws every named icon into FOLDER as <name>@2x.png
//   sheet FILE [SCALE]      a contact sheet of all icons (default scale 2) for looking at them
//   fontpack ZIP FONT...    packs the font files into the font pack archive
//   watermarks BUNDLE SOURCES       the bundle's two watermark template folders
//   watermark-packs FOLDER SOURCES  the development server's sample watermark packs
//   appintro BUNDLE         the intro login page's background ("AppIntro.bundle")
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/icons/fontpack.h"
#include "tools/icons/icons.h"
#include "tools/icons/intro_art.h"
#include "tools/icons/watermarks.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kavelin-bundle-tool icons FOLDER\n"
               "       kavelin-bundle-tool sheet FILE [SCALE]\n"
               "       kavelin-bundle-tool fontpack ZIP FONT...\n"
               "       kavelin-bundle-tool watermarks BUNDLE SOURCES\n"
               "       kavelin-bundle-tool watermark-packs FOLDER SOURCES\n"
               "       kavelin-bundle-tool appintro BUNDLE\n");
  return 2;
}

int report(const std::string& error) {
  if (error.empty()) return 0;
  std::fprintf(stderr, "kavelin-bundle-tool: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  const std::string target = argv[2];
  if (command == "icons" && argc == 3) {
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) return report(target + ": " + ec.message());
    return report(kvtools::writeIcons(target, 2));
  }
  if (command == "sheet" && argc <= 4) {
    int scale = 2;
    if (argc == 4) {
      try {
        scale = std::stoi(argv[3]);
      } catch (const std::exception&) {
        scale = 0;
      }
      if (scale < 1 || scale > 8) return report("the scale is a whole number from 1 to 8");
    }
    return report(kvtools::writeContactSheet(target, scale));
  }
  if (command == "fontpack" && argc >= 4) {
    return report(kvtools::writeFontPack(target, std::vector<std::string>(argv + 3, argv + argc)));
  }
  if (command == "watermarks" && argc == 4) return report(kvtools::writeWatermarkBundles(target, argv[3]));
  if (command == "watermark-packs" && argc == 4) return report(kvtools::writeWatermarkPacks(target, argv[3]));
  if (command == "appintro" && argc == 3) return report(kvtools::writeAppIntroBundle(target));
  return usage();
}
