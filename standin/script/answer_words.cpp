/*
 * Reads, counts, writes and judges answers by looking them up in one table of forms. On the way
 * in, the first token picks a row, whose functions count the tokens or read them into a
 * ScriptedAnswer and move the caller's index past them. On the way out, the answer's kind picks
 * the row. Questions about a request walk the rows and keep those that suit it, with the colour
 * dialog judged apart. Nothing is kept between calls: entities and the selection are asked of the
 * host each time.
 */
#include "standin/script/answer_words.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "standin/drawing/float_text.h"
#include "standin/drawing/shown_text.h"
#include "standin/model/typed_number.h"
#include "standin/script/script_line.h"

namespace standin::cli {

namespace {

using standin::Answer;
using Tokens = std::vector<Token>;

// Apart from inf and nan it goes by the first character alone, so 12abc counts as a number here
// and is judged only when it is read for a request. An empty word is no number.
bool looksLikeNumber(const std::string& word) {
  char c = word.empty() ? '\0' : word[0];
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || word == "inf" ||
         word == "nan" || word.rfind("nan:", 0) == 0;
}

// Quotes take a word's special meaning away: "cancel" in quotes is a text answer, not a cancel.
bool plainWord(const Token& t, const char* word) { return !t.quoted && t.text == word; }

// The optional words after an answer's own: a cancel's flag (an integer)
// and GetColorNr's curColor=N.
bool takesCancelFlag(const Tokens& tokens, size_t i) {
  return i < tokens.size() && !tokens[i].quoted && parseIntegerText(tokens[i].text);
}
// Only the prefix is tested; the number behind it is judged in readColor.
bool takesCurColor(const Tokens& tokens, size_t i) {
  return i < tokens.size() && !tokens[i].quoted && tokens[i].text.rfind("curColor=", 0) == 0;
}

// Each row: the form as the message for a word that is no answer writes it,
// which token starts it, how many tokens it spans (its own word included),
// how it is read (tokens[i] is the word after its own) and how written,
// the words Tab offers for it at a terminal's prompt, how the colour dialog
// names it (none: the dialog does not take it), and what Enter takes by it
// at a request it answers (none: nothing).
struct AnswerForm {
  const char* usage;
  std::vector<std::string> offered;
  Answer::Kind kind;
  bool (*starts)(const Token&);
  // Here `at` is the answer's own word, while read gets an index already one past it.
  size_t (*length)(const Tokens&, size_t at);
  // It must move i over as many tokens as length counts, or answerLength and readAnswer would
  // disagree on where the next word starts.
  ScriptedAnswer (*read)(standin::Host&, const Tokens&, const Token& first, size_t& i);
  std::string (*write)(const Answer&, bool everyEntity);
  const char* dialog;
  // Must not be null, since enterAnswer calls it unchecked; a form with nothing to offer uses
  // offersNothing.
  std::optional<ScriptedAnswer> (*enter)(const standin::Host&, int32_t kind,
                                         const standin::RequestSeen*);
};

std::optional<ScriptedAnswer> offersNothing(const standin::Host&, int32_t,
                                            const standin::RequestSeen*) {
  return std::nullopt;
}

size_t justItself(const Tokens&, size_t) { return 1; }
size_t withOneWord(const Tokens&, size_t) { return 2; }

// A number goes to the host as typed; the host reads it as its request
// asks, an integer or a real, and refuses what does not read.
ScriptedAnswer readNumber(standin::Host&, const Tokens&, const Token& t, size_t&) {
  return {Answer::typed(t.text), t.text};
}
std::string writeNumber(const Answer& a, bool) { return a.text; }
std::optional<ScriptedAnswer> enterShownValue(const standin::Host&, int32_t kind,
                                              const standin::RequestSeen* seen) {
  // The shown value is taken only where the request wants a real and did show one.
  if (seen == nullptr || !seen->shownValue || !standin::requestTakesReal(kind)) return std::nullopt;
  // The bits are handed over as they are, so the value is not rounded by a trip through text.
  return ScriptedAnswer{Answer::realFromBits(*seen->shownValue), "(Enter: the value shown)"};
}

ScriptedAnswer readText(standin::Host&, const Tokens&, const Token& t, size_t&) {
  return {Answer::textValue(t.text), showText(t.text)};
}
std::string writeText(const Answer& a, bool) { return showText(a.text); }

ScriptedAnswer readRaw(standin::Host&, const Tokens& tokens, const Token&, size_t& i) {
  const Token& bytes = tokenAt(tokens, i++, "the bytes after raw");
  return {Answer::rawBytes(textWord(bytes, "raw")), "raw " + showText(bytes.text)};
}
std::string writeRaw(const Answer& a, bool) { return "raw " + showText(a.text); }

ScriptedAnswer readPick(standin::Host& host, const Tokens& tokens, const Token&, size_t& i) {
  const Token& what = tokenAt(tokens, i++, "an entity id or none after pick");
  if (plainWord(what, "none")) return {Answer::pickNothing(), "pick none"};
  return {Answer::pickEntity(liveEntityWord(host, what)), "pick " + what.text};
}
std::string writePick(const Answer& a, bool) {
  return a.pick ? "pick " + std::to_string(*a.pick) : "pick none";
}
std::optional<ScriptedAnswer> enterPickNone(const standin::Host&, int32_t,
                                            const standin::RequestSeen*) {
  return ScriptedAnswer{Answer::pickNothing(), "(Enter: pick none)"};
}

ScriptedAnswer readSelect(standin::Host& host, const Tokens& tokens, const Token&, size_t& i) {
  const Token& what = tokenAt(tokens, i++, "ids, a filter, all or none after select");
  std::vector<standin::EntityId> ids;
  // Nothing to do: ids stays empty, which is the empty selection.
  if (plainWord(what, "none")) {
  } else if (what.text == "all" || what.text.find('=') != std::string::npos) {
    // A filter that matches no entity is no error here; it gives a selection of 0 entities.
    EntityFilter filter = filterWord(what);
    for (standin::EntityId id : host.liveEntities())
      if (filter.matches(host.fields(id))) ids.push_back(id);
  } else {
    size_t start = 0;
    // Splits at the commas: for 3,5 the pieces start at 0 and 2, then start becomes 4, past the
    // size of 3, and the loop ends. Because of the <=, a trailing comma yields one more, empty
    // piece, which liveEntityWord gets to judge too.
    while (start <= what.text.size()) {
      size_t end = what.text.find(',', start);
      if (end == std::string::npos) end = what.text.size();
      // The piece is cut out as a token of its own so that a message can point at this id's
      // column, not at the start of the list.
      Token one = wordPart(what, start, end - start);
      standin::EntityId id = liveEntityWord(host, one);
      // A selection holds an entity once.
      if (std::find(ids.begin(), ids.end(), id) != ids.end())
        throw BadLine{"entity " + one.text + " given twice in the selection", one.column};
      ids.push_back(id);
      start = end + 1;
    }
  }
  return {Answer::select(ids),
          "select " + what.text + " (" + counted(ids.size(), "entity", "entities") + ")"};
}
std::string writeSelect(const Answer& a, bool everyEntity) {
  // The caller vouches for everyEntity; the ids in the answer are not compared with the drawing.
  if (everyEntity) return "select all";
  if (a.selection.empty()) return "select none";
  std::string words = "select ";
  for (size_t k = 0; k < a.selection.size(); ++k)
    words += (k ? "," : "") + std::to_string(a.selection[k]);
  return words;
}

std::optional<ScriptedAnswer> enterSelection(const standin::Host& host, int32_t,
                                             const standin::RequestSeen*) {
  // An empty selection still makes an answer, shown with a count of 0.
  std::vector<standin::EntityId> ids = host.selection();
  return ScriptedAnswer{Answer::select(ids), "(Enter: the selection, " +
                                                 counted(ids.size(), "entity", "entities") + ")"};
}

size_t colorLength(const Tokens& tokens, size_t at) {
  // With color at index 0 and its number at 1, the optional word would be at 2: "color 5
  // curColor=3" spans 3 tokens, "color 5" spans 2.
  return takesCurColor(tokens, at + 2) ? 3 : 2;
}
ScriptedAnswer readColor(standin::Host&, const Tokens& tokens, const Token&, size_t& i) {
  const Token& result = tokenAt(tokens, i++, "GetColorNr's result after color");
  int64_t value = integerWord(result, INT32_MIN, INT32_MAX, "GetColorNr's result");
  std::optional<int16_t> after;
  std::string shown = "color " + result.text;
  if (takesCurColor(tokens, i)) {
    // Skips the 9 characters of "curColor=", so curColor=-2 leaves -2. The range is that of the
    // int16_t it is stored in.
    Token v = wordPart(tokens[i], 9);
    after = static_cast<int16_t>(integerWord(v, -32768, 32767, "curColor"));
    shown += " " + tokens[i++].text;
  }
  return {Answer::color(static_cast<int32_t>(value), after), shown};
}
std::string writeColor(const Answer& a, bool) {
  std::string words = "color " + std::to_string(a.integer);
  if (a.curColorAfter) words += " curColor=" + std::to_string(*a.curColorAfter);
  return words;
}

size_t cancelLength(const Tokens& tokens, size_t at) {
  return takesCancelFlag(tokens, at + 1) ? 2 : 1;
}
ScriptedAnswer readCancel(standin::Host&, const Tokens& tokens, const Token&, size_t& i) {
  if (takesCancelFlag(tokens, i)) {
    const Token& flag = tokens[i++];
    // The range covers a 32-bit flag written signed or unsigned: 4294967295 and -1 both end up as
    // the flag -1 after the casts below.
    int64_t value = integerWord(flag, INT32_MIN, UINT32_MAX, "a cancel flag");
    if (value == 0) throw BadLine{"a cancel flag is not 0: 0 means answered", flag.column};
    return {Answer::cancel(static_cast<int32_t>(static_cast<uint32_t>(value))),
            "cancel " + flag.text};
  }
  return {Answer::cancel(), "cancel"};
}
std::string writeCancel(const Answer& a, bool) {
  // A flag equal to the default one is left out, since a bare cancel reads back to the same
  // answer.
  return a.integer == Answer::cancel().integer ? "cancel" : "cancel " + std::to_string(a.integer);
}

// In the order the message for a word that is no answer lists them.
const AnswerForm kAnswerForms[] = {
    {"a number",
     {},
     Answer::Kind::Typed,
     [](const Token& t) { return !t.quoted && looksLikeNumber(t.text); },
     justItself,
     readNumber,
     writeNumber,
     nullptr,
     enterShownValue},
    {"a \"text\"",
     {},
     Answer::Kind::Text,
     [](const Token& t) { return t.quoted; },
     justItself,
     readText,
     writeText,
     nullptr,
     offersNothing},
    {"raw \"bytes\"",
     {"raw"},
     Answer::Kind::RawBytes,
     [](const Token& t) { return plainWord(t, "raw"); },
     withOneWord,
     readRaw,
     writeRaw,
     nullptr,
     offersNothing},
    {"pick ID|none",
     {"pick", "none"},
     Answer::Kind::Pick,
     [](const Token& t) { return plainWord(t, "pick"); },
     withOneWord,
     readPick,
     writePick,
     nullptr,
     enterPickNone},
    {"select IDS|FILTER|all|none",
     {"select", "all", "none"},
     Answer::Kind::Selection,
     [](const Token& t) { return plainWord(t, "select"); },
     withOneWord,
     readSelect,
     writeSelect,
     nullptr,
     enterSelection},
    {"color N [curColor=N]",
     {"color"},
     Answer::Kind::Color,
     [](const Token& t) { return plainWord(t, "color"); },
     colorLength,
     readColor,
     writeColor,
     "color N [curColor=N]",
     offersNothing},
    {"cancel [FLAG]",
     {"cancel"},
     Answer::Kind::Cancel,
     [](const Token& t) { return plainWord(t, "cancel"); },
     cancelLength,
     readCancel,
     writeCancel,
     "cancel",
     offersNothing},
};

// The rows' tests exclude one another: quoted tokens belong to the text row alone, and no form's
// own word looks like a number.
const AnswerForm* formStarting(const Token& t) {
  for (const AnswerForm& form : kAnswerForms)
    if (form.starts(t)) return &form;
  return nullptr;
}

std::string everyUsage() {
  std::string words;
  size_t n = std::size(kAnswerForms);
  // Joins with commas and puts " or " before the last row, so a new row shows up in the message by
  // itself.
  for (size_t k = 0; k < n; ++k)
    words += std::string(k == 0 ? "" : k + 1 == n ? " or " : ", ") + kAnswerForms[k].usage;
  return words;
}

}  // namespace

// Needs i below tokens.size(). The index has already passed the first token when a row's reader
// runs, and also when BadLine is thrown. The result's column keeps its default 0, as no reader
// sets it.
ScriptedAnswer readAnswer(standin::Host& host, const std::vector<Token>& tokens, size_t& i) {
  const Token& t = tokens[i++];
  if (const AnswerForm* form = formStarting(t)) return form->read(host, tokens, t, i);
  throw BadLine{"\"" + t.text + "\" is no answer: write " + everyUsage(), t.column};
}

size_t answerLength(const std::vector<Token>& tokens, size_t i) {
  const AnswerForm* form = formStarting(tokens[i]);
  size_t length = form ? form->length(tokens, i) : 1;
  // A form may count words that are not there: a lone "color" at the end of a line counts 2, cut
  // here to the 1 that is left.
  return std::min(length, tokens.size() - i);
}

std::string answerWords(const standin::Answer& answer, bool everyEntity) {
  // Integer and Real answers have no row in the table, so they are written before the search by
  // kind.
  switch (answer.kind) {
    case Answer::Kind::Integer:
      return std::to_string(answer.integer);
    case Answer::Kind::Real:
      return formatFloatBits(answer.realBits);
    default:
      break;
  }
  for (const AnswerForm& form : kAnswerForms)
    if (form.kind == answer.kind) return form.write(answer, everyEntity);
  return "cancel";
}

namespace {

// Whether answers of this form may answer a request of this kind, or the
// colour dialog.
bool formSuits(const AnswerForm& form, int32_t kind) {
  if (kind == standin::kColorDialog) return form.dialog != nullptr;
  // Only the kind is filled in, so the form is judged as a whole, not any one answer's contents.
  Answer sample;
  sample.kind = form.kind;
  return sample.suits(kind);
}

}  // namespace

// Words come in table order and are not made unique: where pick and select both suit, "none" is in
// the list twice.
std::vector<std::string> offeredAnswerWords(int32_t kind) {
  std::vector<std::string> words;
  for (const AnswerForm& form : kAnswerForms)
    if (formSuits(form, kind)) words.insert(words.end(), form.offered.begin(), form.offered.end());
  return words;
}

std::string colorDialogWords() {
  std::string words;
  for (const AnswerForm& form : kAnswerForms)
    if (form.dialog != nullptr) words += (words.empty() ? "" : " or ") + std::string(form.dialog);
  return words;
}

// The dialog is decided first, by the table's dialog entries instead of Answer::suits. For other
// requests the kind is checked before the text, so a typed number is read only where the request
// accepts typed answers at all.
std::string whyUnsuited(int32_t kind, const standin::Answer& a) {
  if (kind == standin::kColorDialog) {
    for (const AnswerForm& form : kAnswerForms)
      if (form.kind == a.kind && form.dialog != nullptr) return "";
    return "the colour dialog takes " + colorDialogWords();
  }
  if (!a.suits(kind)) return std::string("it asks for ") + standin::requestWords(kind);
  std::string why;
  if (a.kind == Answer::Kind::Typed && !standin::readTypedFor(kind, a.text, &why)) return why;
  return "";
}

// The first suitable row that offers something wins, so table order matters; a row that offers
// nothing passes the question on to the next.
std::optional<ScriptedAnswer> enterAnswer(const standin::Host& host, int32_t kind,
                                          const standin::RequestSeen* seen) {
  if (kind == standin::kColorDialog) return std::nullopt;
  for (const AnswerForm& form : kAnswerForms)
    if (formSuits(form, kind))
      if (std::optional<ScriptedAnswer> entered = form.enter(host, kind, seen)) return entered;
  return std::nullopt;
}

}  // namespace standin::cli
