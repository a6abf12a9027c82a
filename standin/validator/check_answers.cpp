/*
 * Makes random answers to a module's requests, each paired with the words a script would give it
 * in. randomAnswer picks a maker by what the request kind takes; the makers draw their choices
 * from rng, and those for integers, selections and picks also read the live entities of the host,
 * which they do not change. Each maker copes with an empty drawing, so a caller needs no entities
 * first.
 */
#include "standin/validator/check_answers.h"

#include "standin/drawing/float_text.h"
#include "standin/script/answer_words.h"
#include "standin/interface/host_records.h"
#include "standin/model/request_kinds.h"

namespace standin::cli {

namespace {

// An answer with the words a script gives it in.
MadeAnswer made(standin::Answer answer, bool everyEntity = false) {
  // The words are taken before the answer is moved into the result; afterwards there would be
  // nothing dependable left to describe.
  std::string words = answerWords(answer, everyEntity);
  return {std::move(answer), std::move(words)};
}

MadeAnswer integerAnswer(CheckRandom& rng, const standin::Host& host) {
  // Values the drawing holds, so that commands find matches, and the edges
  // of the widening and store rules.
  static const std::vector<int64_t> kEdges = {0,     1,     -1,         2,          5,
                                              7,     255,   256,        257,        65535,
                                              65537, 32767, -32768,     2147483647, -2147483648LL,
                                              3,     300,   0x10000 + 2};
  int64_t v;
  std::vector<standin::EntityId> live = host.liveEntities();
  // With entities present, about half the answers come from a field of a random one; an empty
  // drawing uses the edge values alone, and pick is not called on an empty list.
  if (!live.empty() && rng.below(2) == 0) {
    // The fields the request kinds ask values of, in the list's order.
    static const std::vector<standin::AskedField> kAsked = [] {
      // Built once, on the first use. Kinds that ask no field are left out, so each entry can be
      // called on an entity's fields; a field that several kinds ask is listed, and so drawn, more
      // often.
      std::vector<standin::AskedField> asked;
#define STANDIN_ASKED_FIELD(code, takes, asks, words, name) \
  if ((asks) != standin::kNoField) asked.push_back(asks);
      STANDIN_REQUEST_KINDS(STANDIN_ASKED_FIELD)
#undef STANDIN_ASKED_FIELD
      return asked;
    }();
    standin::EntityFields f = host.fields(rng.pick(live));
    v = kAsked[rng.below(static_cast<uint32_t>(kAsked.size()))](f);
  } else {
    v = rng.pick(kEdges);
  }
  return made(standin::Answer::typed(std::to_string(v)));
}

MadeAnswer realAnswer(CheckRandom& rng) {
  static const std::vector<uint32_t> kBits = {0x3f800000, 0x3f000000, 0x40100000, 0x00000000,
                                              0x80000000, 0xbf800000, 0x3a83126f, 0x41cb3333,
                                              0x42c80000, 0x7f800000, 0x7fc00000, 0x00000001,
                                              0xff800000, 0x7f7fffff, 0x807fffff, 0x00800000};
  // About one in three answers is an arbitrary 32-bit pattern, the rest come from the list. Values
  // stay bit patterns until formatFloatBits writes them, so no float arithmetic can alter them.
  uint32_t bits = rng.below(3) == 0 ? static_cast<uint32_t>(rng.next()) : rng.pick(kBits);
  return made(standin::Answer::typed(formatFloatBits(bits)));
}

MadeAnswer textAnswer(CheckRandom& rng) {
  static const std::vector<std::string> kTexts = {
      "A", "VAR", "L1", "MERGE", "STANDARD", "walls", "", "NEW LAYER", std::string(300, 'X'),
      // At the longest a variable's name and a layer's name may be.
      std::string(standin::xp::kOtherText, 'V'), std::string(standin::xp::kLayerNameText, 'L')};
  std::string text = rng.pick(kTexts);
  return made(standin::Answer::textValue(text));
}

MadeAnswer selectionAnswer(CheckRandom& rng, const standin::Host& host) {
  std::vector<standin::EntityId> live = host.liveEntities();
  // Now and then every entity there is.
  if (!live.empty() && rng.below(8) == 0) return made(standin::Answer::select(live), true);
  std::vector<standin::EntityId> ids;
  // Up to 6 draws, with repeats dropped, so fewer ids may result: draws 4, 9, 4, 2 select 4, 9, 2
  // in that order. No draws, or an empty drawing, gives an empty selection.
  uint32_t n = rng.below(7);
  for (uint32_t i = 0; i < n && !live.empty(); ++i) {
    standin::EntityId id = rng.pick(live);
    bool known = false;
    for (standin::EntityId k : ids) known = known || k == id;
    if (!known) ids.push_back(id);
  }
  return made(standin::Answer::select(ids));
}

MadeAnswer pickAnswer(CheckRandom& rng, const standin::Host& host) {
  std::vector<standin::EntityId> live = host.liveEntities();
  // An empty drawing must pick nothing; otherwise about one pick in four does so by choice.
  if (live.empty() || rng.below(4) == 0) return made(standin::Answer::pickNothing());
  standin::EntityId id = rng.pick(live);
  return made(standin::Answer::pickEntity(id));
}

MadeAnswer colorAnswer(CheckRandom& rng) {
  // About one answer in five is -1, the others run from 0 to 255.
  int32_t v = rng.below(5) == 0 ? -1 : static_cast<int32_t>(rng.below(256));
  return made(standin::Answer::color(v));
}

}  // namespace

MadeAnswer cancelAnswer() { return made(standin::Answer::cancel()); }

MadeAnswer randomAnswer(CheckRandom& rng, int32_t kind, const standin::Host& host) {
  // The colour dialog is told apart before requestTakes sorts the remaining kinds.
  if (kind == standin::Host::kColorDialog) return colorAnswer(rng);
  switch (standin::requestTakes(kind)) {
    case standin::RequestTakes::Integer:
      return integerAnswer(rng, host);
    case standin::RequestTakes::Real:
      return realAnswer(rng);
    case standin::RequestTakes::Text:
      return textAnswer(rng);
    case standin::RequestTakes::Selection:
      return selectionAnswer(rng, host);
    case standin::RequestTakes::Pick:
      return pickAnswer(rng, host);
    case standin::RequestTakes::Unknown:
      break;
  }
  // A kind whose wanted answer is unknown is cancelled, so the caller still gets an answer to
  // give.
  return cancelAnswer();
}

}  // namespace standin::cli
