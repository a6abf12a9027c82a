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
#include "standin/model/entity.h"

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

// What a kind asks the drawing for: the value of one of an entity's fields
// (a colour request asks for a colour an entity may have), read as the
// record holds it, or nothing. The validator draws typed answers to such a
// kind from the drawing's entities, so that commands find matches
// (check_answers.cpp).
using AskedField = int64_t (*)(const EntityFields&);
template <auto Member>
constexpr int64_t entityField(const EntityFields& e) {
  return e.*Member;
}
constexpr AskedField kNoField = nullptr;
#define STANDIN_ASKS(member) entityField<&EntityFields::member>

// X(kind, takes, asks, words, name): asks is what the kind asks the drawing
// for (STANDIN_ASKS(member) or kNoField); name is how a report names it.
#define STANDIN_REQUEST_KINDS(X)                                                                 \
  X(kAskReal, Real, kNoField, "a real number", "real")                                           \
  X(kAskText, Text, kNoField, "a \"text\"", "text")                                              \
  X(kAskSelection, Selection, kNoField, "a selection: select IDS|FILTER|all|none", "selection") \
  X(kAskPick, Pick, kNoField, "a pick: pick ID|none", "pick")                                    \
  X(kAskInteger, Integer, kNoField, "an integer", "integer")                                     \
  X(kAskDistance, Real, kNoField, "a real number", "distance")                                   \
  X(kAskColor, Integer, STANDIN_ASKS(color), "a colour number", "colour")                        \
  X(kAskLayer, Integer, STANDIN_ASKS(layer), "a layer number", "layer")                          \
  X(kAskLineStyle, Integer, STANDIN_ASKS(lineStyle), "a line style number", "line style")        \
  X(kAskFillStyle, Integer, STANDIN_ASKS(fillStyle), "a fill style number", "fill style")

// A value of a field is a number: only a kind that takes an integer asks one.
#define STANDIN_ASKS_AN_INTEGER(code, takes, asks, words, name)         \
  static_assert((asks) == kNoField || RequestTakes::takes == RequestTakes::Integer, \
                #code " asks for a field's value: it must take an integer");
STANDIN_REQUEST_KINDS(STANDIN_ASKS_AN_INTEGER)
#undef STANDIN_ASKS_AN_INTEGER

constexpr RequestTakes requestTakes(int32_t kind) {
  switch (kind) {
#define STANDIN_REQUEST_TAKES(code, takes, asks, words, name) \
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
#define STANDIN_REQUEST_WORDS(code, takes, asks, words, name) \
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
#define STANDIN_REQUEST_NAME(code, takes, asks, words, name) \
  case xp::code:                                        \
    return name;
    STANDIN_REQUEST_KINDS(STANDIN_REQUEST_NAME)
#undef STANDIN_REQUEST_NAME
  }
  return nullptr;
}

}  // namespace standin
