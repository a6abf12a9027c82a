// Answers the validator makes as requests come: a random one of the
// request's kind, each with the words that give the same answer in a script
// (answerWords, standin/script/answer_words.h), so that any run can be
// replayed line for line.
#pragma once

#include <cstdint>
#include <string>

#include "standin/validator/check_random.h"
#include "standin/host/host.h"

namespace standin::cli {

struct MadeAnswer {
  standin::Answer answer;
  std::string words;
};

// kind: the request's, or standin::Host::kColorDialog. A kind the host does
// not know can only be cancelled.
MadeAnswer randomAnswer(CheckRandom& rng, int32_t kind, const standin::Host& host);
MadeAnswer cancelAnswer();

}  // namespace standin::cli
