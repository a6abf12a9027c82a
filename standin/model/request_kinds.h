// Every kind of input request the host answers, as one list: what the host
// stores at the request's dest, and the words in which the tool tells a
// script's writer what answer it takes. The host judges an answer by what
// the kind takes (Answer::suits, readTypedFor), the script language names
// it with the words, and the validator makes a random answer by what it
// takes (check_answers.cpp).
//
// A new kind's other places are "Adding a request kind" in README.md.
#pragma once

#include <cstdint>

#include "standin/interface/host_records.h"

namespace standin {

// What an answer to the request is, and so what the host stores at dest.
enum class RequestTakes {
  Unknown,    // a kind the host does not know: it takes only a cancel
  Integer,    // a 32-bit signed integer
  Real,       // a 32-bit float
  Text,       // a NUL-terminated text, as long as the request's flags allow
  Selection,  // nothing: the selection is the answer
  Pick,       // the address of the picked entity's record, 0 for none
};

// X(kind, takes, words, name): name is how a report names the kind.
#define STANDIN_REQUEST_KINDS(X)                                                       \
  X(kAskReal, Real, "a real number", "real")                                           \
  X(kAskText, Text, "a \"text\"", "text")                                               \
  X(kAskSelection, Selection, "a selection: select IDS|FILTER|all|none", "selection") \
  X(kAskPick, Pick, "a pick: pick ID|none", "pick")                                    \
  X(kAskInteger, Integer, "an integer", "integer")                                     \
  X(kAskDistance, Real, "a real number", "distance")                                   \
  X(kAskColor, Integer, "a colour number", "colour")                                   \
  X(kAskLayer, Integer, "a layer number", "layer")                                     \
  X(kAskLineStyle, Integer, "a line style number", "line style")                       \
  X(kAskFillStyle, Integer, "a fill style number", "fill style")

// The kinds that ask for the value of an entity's field (a colour request
// for a colour an entity may have), with that field: X(kind, member). The
// validator draws such answers from the drawing's entities, so that a
// command finds matches (check_answers.cpp, in this order).
#define STANDIN_FIELD_REQUESTS(X) \
  X(kAskColor, color)             \
  X(kAskLayer, layer)             \
  X(kAskLineStyle, lineStyle)     \
  X(kAskFillStyle, fillStyle)
constexpr RequestTakes requestTakes(int32_t kind) {
  switch (kind) {
#define STANDIN_REQUEST_TAKES(code, takes, words, name) \
  case xp::code:                                  \
    return RequestTakes::takes;
    STANDIN_REQUEST_KINDS(STANDIN_REQUEST_TAKES)
#undef STANDIN_REQUEST_TAKES
  }
  return RequestTakes::Unknown;
}

// What a script writes to answer a request of this kind.
constexpr const char* requestWords(int32_t kind) {
  switch (kind) {
#define STANDIN_REQUEST_WORDS(code, takes, words, name) \
  case xp::code:                                  \
    return words;
    STANDIN_REQUEST_KINDS(STANDIN_REQUEST_WORDS)
#undef STANDIN_REQUEST_WORDS
  }
  return "an answer of its own kind";
}

// How a report names a request of this kind (null for a kind the host does
// not know).
constexpr const char* requestKindName(int32_t kind) {
  switch (kind) {
#define STANDIN_REQUEST_NAME(code, takes, words, name) \
  case xp::code:                                        \
    return name;
    STANDIN_REQUEST_KINDS(STANDIN_REQUEST_NAME)
#undef STANDIN_REQUEST_NAME
  }
  return nullptr;
}

}  // namespace standin
