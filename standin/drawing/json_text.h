// Texts in the JSON files the tool writes (drawings, diff's recordings): the
// one escape form of that output. The host's texts are bytes; each byte is
// written as the character of its value, U+0000 to U+00FF, so that a reader
// gets it back through bytesOfUtf8 (utf8_bytes.h). Printable ASCII is
// written as it is, " and \ and the usual controls with a backslash
// (\" \\ \b \f \n \r \t), every other byte as \u00hh.
#pragma once

#include <string>
#include <string_view>

namespace standin::cli {

// Appends `bytes` to `out` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view bytes);

}  // namespace standin::cli
