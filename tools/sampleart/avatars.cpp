/*
 * Reads sample users from JSON and draws a disc portrait for each one. parseUsers checks every id
 * and stops at the first bad entry, with a message that numbers entries from 1. renderAvatar
 * hashes the id to pick one of eight disc colours and draws the name's initial, from initialOf,
 * centred on its ink. The hash does not depend on the machine, so an id keeps its colour
 * everywhere.
 */
#include "tools/sampleart/avatars.h"

#include <glib.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

#include <array>
#include <set>

#include "tools/sampleart/canvas.h"

namespace sampleart {

namespace {

constexpr int kSize = 160;

// Disc colours that sit well with the app's warm greys, all dark enough for a white initial.
constexpr std::array<RGB, 8> kDiscColours = {
    kAccent,           rgb(126, 150, 92),  kText, rgb(110, 132, 156), rgb(190, 140, 72), rgb(142, 98, 118),
    rgb(86, 140, 132), rgb(128, 116, 108),
};

// An empty id is rejected, and only ASCII letters, digits, '-' and '_' pass, so an id contains
// neither '/' nor '.'.
bool isSafeId(const std::string& id) {
  if (id.empty()) return false;
  for (unsigned char c : id) {
    if (!g_ascii_isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// FNV-1a: a fixed hash, so a user keeps the same colour on every machine.
uint32_t hashOf(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

std::vector<User> parseUsers(const std::string& json, std::string& error) {
  // With exceptions off, bad JSON gives a discarded value instead of throwing.
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return {};
  }
  if (!doc.is_array()) {
    error = "not a JSON array of users";
    return {};
  }
  std::vector<User> users;
  std::set<std::string> seen;
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& entry = doc[i];
    const std::string where = "entry " + std::to_string(i + 1);
    if (!entry.is_object()) {
      error = where + " is not an object";
      return {};
    }
    const auto id = entry.find("id");
    // A missing or null id skips the entry without an error, but the entry still counts in the
    // numbering of later messages.
    if (id == entry.end() || id->is_null()) continue;
    if (!id->is_string()) {
      error = where + ": the id is not text";
      return {};
    }
    User user{id->get<std::string>(), ""};
    if (!isSafeId(user.id)) {
      error = where + ": the id \"" + user.id + "\" is not made of letters, digits, - and _";
      return {};
    }
    // insert reports false for an id already seen. A second "a" in the third entry gives: entry 3:
    // the id "a" appears twice.
    if (!seen.insert(user.id).second) {
      error = where + ": the id \"" + user.id + "\" appears twice";
      return {};
    }
    const auto name = entry.find("name");
    // A name that is missing or not text leaves the user's name empty, which draws a disc with no
    // initial.
    if (name != entry.end() && name->is_string()) user.name = name->get<std::string>();
    users.push_back(std::move(user));
  }
  return users;
}

std::string initialOf(const std::string& name) {
  // Only validated text reaches g_utf8_get_char, which expects valid UTF-8.
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return "";
  // Characters without a capital come back unchanged, so "élise" gives the two-byte "É" and a CJK
  // name keeps its first character.
  const gunichar first = g_unichar_toupper(g_utf8_get_char(name.c_str()));
  // A UTF-8 character takes at most 6 bytes, so 8 leave room.
  char bytes[8] = {};
  const int length = g_unichar_to_utf8(first, bytes);
  return std::string(bytes, static_cast<size_t>(length));
}

cairo_surface_t* renderAvatar(const User& user) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  const RGB colour = kDiscColours[hashOf(user.id) % kDiscColours.size()];
  // The centre is also the radius, so the disc touches all four sides and the corners stay
  // transparent.
  const double c = kSize / 2.0;
  cairo_arc(cr, c, c, c, 0, 2 * kPi);
  // A faint top light keeps the flat disc from looking dull.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kSize);
  const RGB top = lighter(colour, 0.08), bottom = darker(colour, 0.06);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  // The context holds its own reference to the source, so the pattern can be released before the
  // fill.
  cairo_pattern_destroy(p);
  cairo_fill(cr);

  const std::string initial = initialOf(user.name);
  if (!initial.empty()) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Noto Sans CJK carries Latin capitals as well, so every initial has the same weight.
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC Bold");
    pango_font_description_set_absolute_size(font, 80 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, initial.c_str(), -1);
    // Centre the ink, not the line box: CJK and Latin glyphs sit differently in their lines.
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Ink extents are relative to the layout's origin, so moving by the ink's centre puts that
    // centre on the disc's centre.
    cairo_move_to(cr, c - (ink.x + ink.width / 2.0), c - (ink.y + ink.height / 2.0));
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  return surface;
}

}  // namespace sampleart
