#pragma once
// What the looks put into the app bundle, and the contact sheet for judging them.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/looks/look.h"

namespace looks {

// Writes into `bundle`, for every look: its program <name>.fsh, its lookup images
// <name>_lookup.png (a level-8 Hald table, when it changes colours) and <name>_vignette.png,
// and its 200 x 200 menu thumbnail <thumbnail>.jpg (the look run by the filter engine over a
// scene drawn here); and the filter list FilterList.plist (per name: "count", 1 + the number of
// images, and "images"). The same looks give the same bytes. "" or an error.
std::string writeLooks(const std::vector<Look>& looks, const std::filesystem::path& bundle);

// A PNG of every look over four scenes, with titles, in menu order. "" or an error.
std::string writeContactSheet(const std::vector<Look>& looks, const std::filesystem::path& file);

}  // namespace looks
