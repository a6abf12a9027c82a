// expect lines: what must hold at that point of the script.
//   expect entity ID FIELD=VALUE...      expect entity ID gone
//   expect count N FILTER                expect var NAME "text" | unset
//   expect header FIELD=VALUE...         expect layer "NAME" number=N flags=F
//   expect layers N                      expect nextLayerNr N
//   expect selection IDS|none            expect undo N
//   expect message "text"                expect messages N
//   expect pickaperture N
#include "standin/drawing/float_text.h"
#include "standin/script/script_line.h"
#include "standin/drawing/shown_text.h"

namespace standin::cli {

namespace {

// Checks one expect line against the host's present state and gives back the failure as text,
// empty when the line holds. checkExpect, at the end, picks a checker by the line's second word;
// the checker reads the remaining words, asks the host for the matching values and compares them.
// A line that cannot be read throws BadLine instead of returning, and the runner treats the two
// differently: a failure is counted and the script goes on, while BadLine stops a script. The
// checkers change no state of their own, so an expect can stand between any two lines.
std::string entity(LineContext& c, const std::vector<Token>& tokens) {
  const Token& idWord = tokenAt(tokens, 2, "an entity id");
  auto id = static_cast<standin::EntityId>(integerWord(idWord, 1, 4294967295LL, "an entity id"));
  const Token& first = tokenAt(tokens, 3, "gone or FIELD=VALUE terms");
  if (first.text == "gone") {
    noMoreWords(tokens, 4);
    return c.host.isLive(id) ? "entity " + idWord.text + " is in the drawing, expected gone" : "";
  }
  // The separate terms are joined with commas so that filterWord can read them as it reads a
  // count's filter: "A=1 B=2" becomes "A=1,B=2". The joined word takes the column of the first
  // term.
  std::string terms;
  for (size_t i = 3; i < tokens.size(); ++i) terms += (i > 3 ? "," : "") + tokens[i].text;
  Token joined{terms, false, tokens[3].column};
  // The terms are read before the entity is looked up, so a malformed term throws even when the
  // entity is gone. The lookup must still come before fields(), which is asked about a live
  // entity.
  EntityFilter filter = filterWord(joined);
  if (!c.host.isLive(id)) return "entity " + idWord.text + " is gone";
  standin::EntityFields f = c.host.fields(id);
  std::string failures;
  for (const FieldTest& t : filter.tests) {
    // An exact comparison with no tolerance: for a float field the value holds the float's bits,
    // which is why the message turns them back with formatFloatBits.
    if (fieldValue(f, t.field) == t.value) continue;
    std::string wanted = isFloatField(t.field) ? formatFloatBits(static_cast<uint32_t>(t.value))
                                               : std::to_string(t.value);
    // The first mismatch opens the message and later ones follow a comma, so one run reports every
    // wrong field: "entity 7 A is 1, expected 2, B is 3, expected 4".
    failures += (failures.empty() ? "entity " + idWord.text + " " : ", ") +
                std::string(fieldName(t.field)) + " is " + fieldText(f, t.field) + ", expected " +
                wanted;
  }
  return failures;
}

std::string count(LineContext& c, const std::vector<Token>& tokens) {
  // Zero is allowed, which makes "expect count 0 FILTER" the way to say that nothing matches.
  int64_t wanted = integerWord(tokenAt(tokens, 2, "the count"), 0, INT32_MAX, "the count");
  EntityFilter filter = filterWord(tokenAt(tokens, 3, "a filter (all, or field=value,...)"));
  noMoreWords(tokens, 4);
  int64_t found = 0;
  for (standin::EntityId id : c.host.liveEntities()) found += filter.matches(c.host.fields(id));
  if (found == wanted) return "";
  return std::to_string(found) + " entities match " + tokens[3].text + ", expected " +
         tokens[2].text;
}

std::string variable(LineContext& c, const std::vector<Token>& tokens) {
  const Token& nameWord = tokenAt(tokens, 2, "a variable name");
  const Token& value = tokenAt(tokens, 3, "a \"text\" or unset");
  noMoreWords(tokens, 4);
  const auto& vars = c.host.variables();
  auto it = vars.find(nameWord.text);
  std::string name = showText(nameWord.text);
  // Unquoted unset is the keyword; a quoted "unset" falls through and is compared as the
  // variable's text.
  if (!value.quoted && value.text == "unset")
    return it == vars.end()
               ? ""
               : "variable " + name + " is " + showText(it->second) + ", expected unset";
  std::string wanted = textWord(value, "the expected value");
  // An unset variable is not the same as an empty one: it fails whatever text is expected.
  if (it == vars.end()) return "variable " + name + " is unset, expected " + showText(wanted);
  return it->second == wanted ? ""
                              : "variable " + name + " is " + showText(it->second) + ", expected " +
                                    showText(wanted);
}

std::string header(LineContext& c, const std::vector<Token>& tokens) {
  // Without this check a bare "expect header" would skip the loop and pass without having compared
  // anything.
  if (tokens.size() < 3)
    throw BadLine{"expect header needs curColor=, curLayer= or inchesPerUnit= terms"};
  std::string failures;
  for (size_t i = 2; i < tokens.size(); ++i) {
    const std::string& term = tokens[i].text;
    size_t eq = term.find('=');
    std::string key = eq == std::string::npos ? term : term.substr(0, eq);
    // For "curColor=12" the equals sign is at 8, so the value starts at offset 9 and keeps its own
    // column for error messages. A term without one gets an empty value, left to the word readers
    // to judge.
    Token value = wordPart(tokens[i], eq == std::string::npos ? term.size() : eq + 1);
    std::string found, wanted;
    if (key == "curColor") {
      found = std::to_string(c.host.curColor());
      wanted = std::to_string(integerWord(value, -32768, 32767, "curColor"));
    } else if (key == "curLayer") {
      found = std::to_string(c.host.curLayer());
      wanted = std::to_string(integerWord(value, -32768, 32767, "curLayer"));
    } else if (key == "inchesPerUnit") {
      found = formatFloatBits(c.host.inchesPerUnitBits());
      // Both sides pass through the same formatter, so they can be compared as text however the
      // script spelled the number.
      wanted = formatFloatBits(floatWord(value, "inchesPerUnit"));
    } else {
      throw BadLine{"the header has curColor, curLayer and inchesPerUnit, not \"" + key + "\"",
                    tokens[i].column};
    }
    if (found != wanted)
      failures +=
          (failures.empty() ? "header " : ", ") + key + " is " + found + ", expected " + wanted;
  }
  return failures;
}

std::string layer(LineContext& c, const std::vector<Token>& tokens) {
  std::string name = textWord(tokenAt(tokens, 2, "a \"layer name\""), "the layer name");
  // Kept in a local because found points into it; the vector must outlive every use of found.
  std::vector<standin::LayerSpec> layers = c.host.layers();
  const standin::LayerSpec* found = nullptr;
  for (const standin::LayerSpec& l : layers)
    if (l.name == name) {
      // If a name occurs twice, the first layer in the table is the one checked.
      found = &l;
      break;
    }
  if (tokens.size() > 3 && !tokens[3].quoted && tokens[3].text == "gone") {
    noMoreWords(tokens, 4);
    return found ? "layer " + showText(name) + " is in the table, expected gone" : "";
  }
  if (!found) return "no layer " + showText(name) + " in the table";
  std::string failures;
  // With no terms after the name the loop does not run, and the line just checks that the layer
  // exists.
  for (size_t i = 3; i < tokens.size(); ++i) {
    const std::string& term = tokens[i].text;
    size_t eq = term.find('=');
    std::string key = eq == std::string::npos ? term : term.substr(0, eq);
    Token value = wordPart(tokens[i], eq == std::string::npos ? term.size() : eq + 1);
    int64_t have;
    if (key == "number")
      have = found->number;
    else if (key == "flags")
      have = found->flags;
    else
      throw BadLine{"a layer has number= and flags=, not \"" + key + "\"", tokens[i].column};
    // The range covers both signed and unsigned 16-bit spellings, but the comparison is by number:
    // -1 does not match 65535.
    int64_t wanted = integerWord(value, -32768, 65535, key);
    if (have != wanted)
      failures += (failures.empty() ? "layer " + showText(name) + " " : ", ") + key + " is " +
                  std::to_string(have) + ", expected " + value.text;
  }
  return failures;
}

std::string number(const std::vector<Token>& tokens, const char* what, int64_t have, int64_t min,
                   int64_t max) {
  // The bounds limit the number written in the script, not the host's value.
  int64_t wanted = integerWord(tokenAt(tokens, 2, "the expected number"), min, max, what);
  noMoreWords(tokens, 3);
  return have == wanted
             ? ""
             : std::string(what) + " is " + std::to_string(have) + ", expected " + tokens[2].text;
}

std::string selection(LineContext& c, const std::vector<Token>& tokens) {
  const Token& list = tokenAt(tokens, 2, "ids or none");
  noMoreWords(tokens, 3);
  std::string have;
  // Ids are joined in the host's order and compared as text, so a selection of 3 then 5 matches
  // "3,5" but not "5,3".
  for (standin::EntityId id : c.host.selection())
    have += (have.empty() ? "" : ",") + std::to_string(id);
  if (have.empty()) have = "none";
  return have == list.text ? "" : "the selection is " + have + ", expected " + list.text;
}

std::string message(LineContext& c, const std::vector<Token>& tokens) {
  std::string wanted = textWord(tokenAt(tokens, 2, "the expected \"message\""), "the message");
  noMoreWords(tokens, 3);
  std::vector<std::string> messages = c.host.messages();
  // Must come before back(), which is undefined on an empty vector.
  if (messages.empty()) return "no message was shown, expected " + showText(wanted);
  return messages.back() == wanted ? ""
                                   : "the last message is " + showText(messages.back()) +
                                         ", expected " + showText(wanted);
}

}  // namespace

std::string checkExpect(LineContext& c, const std::vector<Token>& tokens) {
  // tokenAt throws when the word is missing, so tokens[1] can be used for the column in the final
  // throw.
  const std::string& what = tokenAt(tokens, 1, "what to expect").text;
  if (what == "entity") return entity(c, tokens);
  if (what == "count") return count(c, tokens);
  if (what == "var") return variable(c, tokens);
  if (what == "header") return header(c, tokens);
  if (what == "layer") return layer(c, tokens);
  if (what == "layers")
    return number(tokens, "the layer count", static_cast<int64_t>(c.host.layers().size()), 0,
                  INT32_MAX);
  if (what == "nextLayerNr")
    return number(tokens, "nextLayerNr", c.host.nextLayerNr(), -32768, 32767);
  if (what == "selection") return selection(c, tokens);
  if (what == "undo")
    return number(tokens, "the undo step count", static_cast<int64_t>(c.host.undoSteps()), 0,
                  INT32_MAX);
  if (what == "message") return message(c, tokens);
  if (what == "messages")
    return number(tokens, "the message count", static_cast<int64_t>(c.host.messages().size()), 0,
                  INT32_MAX);
  if (what == "pickaperture")
    return number(tokens, "the pick aperture", c.host.pickAperture(), INT32_MIN, INT32_MAX);
  throw BadLine{
      "expect what? entity, count, var, header, layer, layers, nextLayerNr, selection, undo, "
      "message, messages or pickaperture",
      tokens[1].column};
}

}  // namespace standin::cli
