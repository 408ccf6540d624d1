#pragma once
// Portraits for the sample users: a coloured disc with the name's initial.
#include <cairo.h>

#include <string>
#include <vector>

namespace sampleart {

struct User {
  std::string id;    // letters, digits, "-" and "_" only: it names the file
  std::string name;  // may be empty
};

// The users of a JSON array of objects with text "id" and "name"; entries without an id are
// skipped. Fills `error` (and returns nothing) for a file that is not such an array, an id
// that is not text, not a safe file name, or repeated.
std::vector<User> parseUsers(const std::string& json, std::string& error);

// The initial shown for `name`: its first character, upper-cased when it is a letter with a
// capital; "" for an empty name or text that is not UTF-8.
std::string initialOf(const std::string& name);

// A new 160 x 160 ARGB surface: a disc in a colour picked from the id, the initial in white,
// transparent outside the disc. The caller destroys it.
cairo_surface_t* renderAvatar(const User& user);

}  // namespace sampleart
