// kavelin-looks-tool: makes the camera's filter looks from their descriptions.
//   bundle BUNDLE SOURCES   programs, lookup images, thumbnails and FilterList.plist into BUNDLE
//   sheet FILE SOURCES      a contact sheet of every look over four scenes, for judging them
#include <cstdio>
#include <string>

#include "tools/looks/look.h"
#include "tools/looks/looks_bundle.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kavelin-looks-tool bundle BUNDLE SOURCES\n"
               "       kavelin-looks-tool sheet FILE SOURCES\n");
  return 2;
}

int report(const std::string& error) {
  if (error.empty()) return 0;
  std::fprintf(stderr, "kavelin-looks-tool: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string command = argv[1];
  if (command != "bundle" && command != "sheet") return usage();
  const auto read = looks::readLooks(argv[3]);
  if (!read.error.empty()) return report(read.error);
  if (command == "bundle") return report(looks::writeLooks(read.looks, argv[2]));
  return report(looks::writeContactSheet(read.looks, argv[2]));
}
