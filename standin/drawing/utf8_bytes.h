// The one reading of a text that a person or a file writes as UTF-8 (a
// drawing's strings, a script line, a line typed at a terminal): the host's
// texts are bytes, and each character up to U+00FF stands for the one byte
// of that value ("Ä", U+00C4, is the byte 0xC4). A character above U+00FF,
// or bytes that are no UTF-8, stand for no byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace standin::cli {

// The length of the UTF-8 sequence at the start of `s`, 0 when it is none
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
size_t utf8Length(std::string_view s);

enum class Utf8Fault { None, NotUtf8, AboveFF };

// The bytes `s` stands for, in *out; on a fault, *at is the index of the
// byte where the character at fault starts, *characters how many characters
// come before it.
Utf8Fault bytesOfUtf8(std::string_view s, std::string* out, size_t* at, size_t* characters);

// What a fault says: "not valid UTF-8" / "a character above U+00FF".
const char* utf8FaultWords(Utf8Fault fault);

}  // namespace standin::cli
