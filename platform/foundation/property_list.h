#pragma once
// Property lists: the XML form of the phone's typed configuration files (a bundle's "plist"
// resources), read into the platform's dynamic value.
#include <filesystem>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fnd {

// Errors of the reader (domain "fnd.plist").
inline constexpr const char kPropertyListErrorDomain[] = "fnd.plist";
enum PropertyListError : long {
  kPropertyListMalformed = 1,   // not a well-formed XML property list
  kPropertyListUnreadable = 2,  // the file could not be read
};

// Reads an XML property list: a <plist> element holding one value. <dict> becomes an object
// (a repeated key keeps its last value), <array> an array, <string> a text, <integer> a 64-bit
// integer, <real> a double, <true/> and <false/> booleans, <data> binary data (base64) and
// <date> its ISO 8601 text. Comments, the XML declaration and the document type are skipped;
// the five named entities, numeric character references and CDATA sections are understood.
// Anything else (the binary form, an unknown element, a number that does not parse or does not
// fit, nesting deeper than 512 levels, text after the root) is an error whose message names
// the line. Any thread.
Result<Value> readPropertyList(std::string_view xml);
// The same for a file; an unreadable file is kPropertyListUnreadable.
Result<Value> readPropertyListFile(const std::filesystem::path& file);

}  // namespace fnd
