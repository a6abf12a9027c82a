// The answer grammar of a script line, in one table (answer_words.cpp): each
// form an answer is written in, the words that follow its own, how a line
// reads it and how it is written. The script reader, the validator's random
// answers, the shrinker and the terminal's prompts all go through here; a
// new form of answer is a new row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/host/host.h"
#include "standin/script/script_tokens.h"

namespace standin::cli {

// An answer as a line gave it.
struct ScriptedAnswer {
  standin::Answer answer;
  std::string shown;  // the answer as the line wrote it
  size_t column = 0;  // where it starts in the line
};

// Reads one answer starting at tokens[i] and advances i past it; throws
// BadLine (script_line.h) on words that are no answer, an entity the
// drawing lacks, a bad filter or a number out of range.
ScriptedAnswer readAnswer(standin::Host& host, const std::vector<Token>& tokens, size_t& i);

// How many tokens the answer starting at tokens[i] spans, its own word
// included, as the reader would take them (at least 1; never past the end).
// It needs no drawing: the words are not judged, only counted.
size_t answerLength(const std::vector<Token>& tokens, size_t i);

// The words a line gives the answer in, which readAnswer reads back to the
// same answer. everyEntity: a selection of every entity there is, written
// as `select all`. An Integer or Real answer is written as the number it
// holds, which reads back as that number typed.
std::string answerWords(const standin::Answer& answer, bool everyEntity = false);

// The words of the answers a request of this kind takes (or
// standin::Host::kColorDialog's), as Tab offers them at its prompt: each
// form's own word and the words that may follow it.
std::vector<std::string> offeredAnswerWords(int32_t kind);

// What GetColorNr's dialog takes, as a person is told: "color N
// [curColor=N] or cancel".
std::string colorDialogWords();

// Why an answer cannot answer a request of this kind (or the colour
// dialog's): the host's own judgement (the kinds an answer suits, a typed
// number read as the request asks), the dialog's forms; empty when it can.
std::string whyUnsuited(int32_t kind, const standin::Answer& answer);

// What Enter on an empty answer takes at a request of this kind, as shown
// (`seen`, none for the dialog): what its prompt offers, by the form that
// answers it (the value shown at a real request, the selection as it
// stands, no entity picked); none where it offers nothing.
std::optional<ScriptedAnswer> enterAnswer(const standin::Host& host, int32_t kind,
                                          const standin::RequestSeen* seen);

}  // namespace standin::cli
