// Host actions: what a user does to the host besides running commands.
#include <cctype>
#include <chrono>

#include "standin/drawing/change_report.h"
#include "standin/drawing/drawing_file.h"
#include "standin/drawing/float_text.h"
#include "standin/script/script_file.h"
#include "standin/script/script_line.h"
#include "standin/drawing/shown_text.h"

namespace standin::cli {

namespace {

// Lists the entities the filter takes, with their count.
void listEntities(LineContext& c, const EntityFilter& filter) {
  size_t shown = 0;
  for (standin::EntityId id : c.host.liveEntities()) {
    standin::EntityFields f = c.host.fields(id);
    if (!filter.matches(f)) continue;
    c.out << "  " << describeEntity(id, f) << "\n";
    ++shown;
  }
  c.out << "  (" << counted(shown, "entity", "entities") << ")\n";
}

void showEntities(LineContext& c, const std::vector<Token>& tokens) {
  EntityFilter filter;
  if (tokens.size() > 2) filter = filterWord(tokens[2]);
  noMoreWords(tokens, 3);
  listEntities(c, filter);
}

void showLayers(LineContext& c) {
  std::vector<standin::LayerSpec> layers = c.host.layers();
  // The number before the colon is the layer's place in the list, counted from 1; the layer's own
  // number is shown apart and may differ from it.
  for (size_t i = 0; i < layers.size(); ++i)
    c.out << "  " << (i + 1) << ": " << showText(layers[i].name) << " number=" << layers[i].number
          << " flags=" << hex(layers[i].flags) << "\n";
  c.out << "  nextLayerNr=" << c.host.nextLayerNr() << "\n";
}

void showVariables(LineContext& c) {
  for (const auto& [name, value] : c.host.variables())
    c.out << "  " << showText(name) << " = " << showText(value) << "\n";
  c.out << "  (" << counted(c.host.variables().size(), "variable", "variables") << ")\n";
}

void showHeader(LineContext& c) {
  c.out << "  curColor=" << c.host.curColor() << " curLayer=" << c.host.curLayer()
        << " inchesPerUnit=" << formatFloatBits(c.host.inchesPerUnitBits()) << "\n";
}

void showSelection(LineContext& c) {
  std::string line = "  selection:";
  for (standin::EntityId id : c.host.selection()) line += " " + std::to_string(id);
  c.out << line << " (" << counted(c.host.selection().size(), "entity", "entities") << ")\n";
}

// A bare "show" means "show all". Entities go first because they alone may take a third word, the
// filter; the word limit of two then holds for the rest.
void show(LineContext& c, const std::vector<Token>& tokens) {
  std::string what = tokens.size() > 1 ? tokens[1].text : "all";
  if (what == "entities") return showEntities(c, tokens);
  noMoreWords(tokens, 2);
  if (what == "layers") return showLayers(c);
  if (what == "variables") return showVariables(c);
  if (what == "header") return showHeader(c);
  if (what == "selection") return showSelection(c);
  if (what == "all") {
    showHeader(c);
    showLayers(c);
    showVariables(c);
    showSelection(c);
    // The default filter is the one "show entities" uses when it is given no filter word. The
    // count of undo steps is shown by "all" alone.
    listEntities(c, EntityFilter{});
    c.out << "  (" << counted(c.host.undoSteps(), "undo step", "undo steps") << ")\n";
    return;
  }
  // Reached only when a second word was given, since without one the word is "all"; so tokens[1]
  // exists here.
  throw BadLine{"show what? entities [FILTER], layers, variables, header, selection or all",
                tokens[1].column};
}

// "YYYY-MM-DD" and "HH:MM".
void parseDate(const Token& date, const Token& time, int* y, int* mo, int* d, int* h, int* mi) {
  // Reads n decimal digits from position at, and sets *out only when all of them are there and are
  // digits. At most four are asked for, so the int cannot overflow.
  auto digits = [](const std::string& s, size_t at, size_t n, int* out) {
    if (at + n > s.size()) return false;
    int v = 0;
    for (size_t k = at; k < at + n; ++k) {
      if (s[k] < '0' || s[k] > '9') return false;
      v = v * 10 + (s[k] - '0');
    }
    *out = v;
    return true;
  };
  const std::string &ds = date.text, &ts = time.text;
  // The length is tested first, so the fixed positions exist, and each number is read before its
  // range is compared: the order of the conditions matters.
  if (ds.size() != 10 || ds[4] != '-' || ds[7] != '-' || !digits(ds, 0, 4, y) ||
      !digits(ds, 5, 2, mo) || !digits(ds, 8, 2, d) || *mo < 1 || *mo > 12 || *d < 1 || *d > 31)
    throw BadLine{"a date is written YYYY-MM-DD, not " + ds, date.column};
  using namespace std::chrono;
  // The ranges above let through days that a month lacks; the calendar decides those: 2023-02-29
  // is refused here, 2024-02-29 passes.
  if (!year_month_day{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}}
           .ok())
    throw BadLine{"no such day: " + ds, date.column};
  // The system clock's dates begin with 1601.
  if (*y < 1601) throw BadLine{"a date from 1601-01-01 on, not " + ds, date.column};
  if (ts.size() != 5 || ts[2] != ':' || !digits(ts, 0, 2, h) || !digits(ts, 3, 2, mi) || *h > 23 ||
      *mi > 59)
    throw BadLine{"a time is written HH:MM, not " + ts, time.column};
}

// Day of the week, 0 for Sunday.
uint16_t dayOfWeek(int y, int m, int d) {
  using namespace std::chrono;
  // Needs a date that exists, which parseDate has made sure of. 1601-01-01, the first one taken,
  // was a Monday and gives 1.
  sys_days date{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  return static_cast<uint16_t>(weekday{date}.c_encoding());
}

// clock DATE TIME          the clock in UTC
// clock DATE TIME +HH:MM   local time, that far ahead of UTC
void clock(LineContext& c, const std::vector<Token>& tokens) {
  int y, mo, d, h, mi;
  // Fills all five numbers or throws, so none is used unset below.
  parseDate(tokenAt(tokens, 1, "a date YYYY-MM-DD"), tokenAt(tokens, 2, "a time HH:MM"), &y, &mo,
            &d, &h, &mi);
  if (tokens.size() == 3) {
    // The weekday stands third, between month and day. The last two fields are zero, as the line
    // gives no time finer than minutes.
    standin::xp::SystemTime utc{static_cast<uint16_t>(y),
                                static_cast<uint16_t>(mo),
                                dayOfWeek(y, mo, d),
                                static_cast<uint16_t>(d),
                                static_cast<uint16_t>(h),
                                static_cast<uint16_t>(mi),
                                0,
                                0};
    c.host.setClockUtc(utc);
    c.out << "  clock: " << tokens[1].text << " " << tokens[2].text << " UTC\n";
    return;
  }
  const std::string& zone = tokens[3].text;
  int zh = 0, zm = 0;
  // The length comes first, so that the positions after it exist. The casts are needed because
  // isdigit is undefined for a negative char, which a byte of UTF-8 text can be.
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
      !std::isdigit(static_cast<unsigned char>(zone[1])) ||
      !std::isdigit(static_cast<unsigned char>(zone[2])) ||
      !std::isdigit(static_cast<unsigned char>(zone[4])) ||
      !std::isdigit(static_cast<unsigned char>(zone[5])))
    throw BadLine{"a zone is written +HH:MM or -HH:MM, not " + zone, tokens[3].column};
  zh = (zone[1] - '0') * 10 + (zone[2] - '0');
  zm = (zone[4] - '0') * 10 + (zone[5] - '0');
  // The zones of the world lie between 12 hours behind UTC and 14 ahead;
  // either way is allowed up to 14 hours.
  if (zm > 59 || zh * 60 + zm > 14 * 60)
    throw BadLine{"a zone is at most 14:00 from UTC (-14:00 to +14:00), not " + zone,
                  tokens[3].column};
  noMoreWords(tokens, 4);
  // Minutes ahead of UTC, negative when behind: +05:30 gives 330, -05:30 gives -330. The sign is
  // applied to hours and minutes together.
  int offset = (zone[0] == '-' ? -1 : 1) * (zh * 60 + zm);
  // UTC is the local time less the offset, so on the first day it may fall before 1601: 05:00 at
  // +05:30 is 300 < 330 and refused, 05:30 is just midnight UTC and passes. Later days need no
  // test, as the offset is at most 840 minutes, less than a day.
  if (y == 1601 && mo == 1 && d == 1 && h * 60 + mi < offset)
    throw BadLine{"a time from 1601-01-01 00:00 UTC on", tokens[3].column};
  c.host.setClockLocal(y, mo, d, h, mi, offset);
  c.out << "  clock: " << tokens[1].text << " " << tokens[2].text << " local, UTC" << zone << "\n";
}

void hostSetting(LineContext& c, const std::vector<Token>& tokens) {
  const char* known =
      "host takes setpicka on|off, timing after-return|inside or records stay|move|move-at-requests";
  const Token& setting = tokenAt(tokens, 1, "setpicka, timing or records after host");
  const std::string& what = setting.text;
  // The setting's name is settled here, so the last branch below can only mean a value that does
  // not belong to it, such as "timing on".
  if (setting.quoted || (what != "setpicka" && what != "timing" && what != "records"))
    throw BadLine{"unknown setting \"" + what + "\": " + known, setting.column};
  const std::string& value = tokenAt(tokens, 2, "the setting's value").text;
  noMoreWords(tokens, 3);
  if (what == "setpicka" && (value == "on" || value == "off")) {
    c.host.options.hasSetPickA = value == "on";
    c.out << "  the host " << (value == "on" ? "has" : "lacks") << " SetPickA\n";
  } else if (what == "timing" && (value == "after-return" || value == "inside")) {
    c.host.options.timing = value == "inside" ? standin::NextTiming::FromInsideReqData
                                              : standin::NextTiming::AfterReturn;
    c.out << "  next steps are called "
          << (value == "inside" ? "from inside ReqData" : "after the procedure returns") << "\n";
  } else if (what == "records" &&
             (value == "stay" || value == "move" || value == "move-at-requests")) {
    c.host.options.recordMoves = value == "stay"   ? standin::RecordMoves::Stay
                                 : value == "move" ? standin::RecordMoves::BetweenRuns
                                                   : standin::RecordMoves::AlsoAtRequests;
    c.out << (value == "stay" ? "  entity records stay where they are\n"
              : value == "move"
                  ? "  entity records move at the start of every run\n"
                  : "  entity records move at the start of every run and at every request\n");
  } else {
    throw BadLine{"unknown value \"" + value + "\" of " + what + ": " + known, tokens[2].column};
  }
}

void undo(LineContext& c, const std::vector<Token>& tokens) {
  noMoreWords(tokens, 1);
  // Taken before the undo, since the changes are found by comparing this state with the host
  // afterwards. Having nothing to undo is only reported and does not fail the line.
  HostState before = captureState(c.host);
  if (!c.host.undo()) {
    c.out << "  nothing to undo\n";
    return;
  }
  for (const std::string& line : describeChanges(before, c.host)) c.out << line << "\n";
}

constexpr const char* kSaveWord = "save";

// The file a save line names: the quoted word after its own; none where it
// names none.
const Token* savedFile(const std::vector<Token>& tokens) {
  // Both save() and readAhead() find the file through this, so the files checked before the run
  // are those the run writes. The pointer is into the caller's tokens and lasts no longer than
  // they do.
  return tokens.size() >= 2 && tokens[1].quoted ? &tokens[1] : nullptr;
}

void save(LineContext& c, const std::vector<Token>& tokens) {
  const Token* file = savedFile(tokens);
  // Refuses a line whose file name is absent or not quoted. The code below uses the pointer, so it
  // relies on this line throwing.
  if (!file) textWord(tokenAt(tokens, 1, "a \"file name\" after save"), "the file name");
  const std::string& path = file->text;
  noMoreWords(tokens, 2);
  std::string error;
  if (!c.outputs.write(path, c.host, &error)) throw BadLine{error, tokens[1].column};
  // A person at a terminal has the file at once.
  if (c.ask.read) {
    // Commits everything still pending in the plan, not just this file. The report is flushed
    // next, so that it comes out ahead of the note, which goes to another stream.
    if (!c.outputs.commitAll(&error)) throw BadLine{error, tokens[1].column};
    c.out.flush();
    *c.ask.notes << wroteLine(path, c.host.entityCount()) << "\n";
    return;
  }
  c.out << "  to be written to " << showText(path) << " when the script succeeds\n";
}

// The host actions, by their words, in the order the language's reference
// (and the message for an unknown word) lists them.
struct ActionWord {
  const char* word;
  // Gets the whole line: tokens[0] is the action's own word, and its arguments start at 1.
  void (*action)(LineContext&, const std::vector<Token>&);
};
// Dispatch, the list of words and the error message all read this table, so a new action needs
// only an entry here. An action that writes files would also have to be known to readAhead().
const ActionWord kActionWords[] = {
    {"undo", undo}, {"show", show}, {kSaveWord, save}, {"clock", clock}, {"host", hostSetting},
};

// Every word a line may begin with: the commands and "about" (run by
// runCommand), the actions above, and "expect" (checked by the runner).
std::string knownWords() {
  std::string words = "a command (upper case, or any name \"quoted\"), about";
  for (const ActionWord& a : kActionWords) words += std::string(", ") + a.word;
  return words + " or expect";
}

}  // namespace

std::vector<std::string> lineWords() {
  std::vector<std::string> words{"about"};
  for (const ActionWord& a : kActionWords) words.push_back(a.word);
  words.push_back("expect");
  return words;
}

// Needs at least one token. It compares the text alone and does not look at whether the word was
// quoted.
void runAction(LineContext& c, const std::vector<Token>& tokens) {
  const std::string& word = tokens[0].text;
  for (const ActionWord& a : kActionWords)
    if (word == a.word) return a.action(c, tokens);
  throw BadLine{"unknown word \"" + word + "\": a line is " + knownWords(), tokens[0].column};
}

// Goes through the script without running anything, to learn which files it will save and where
// its last command stands. It uses up the stream, so running the script needs the text anew.
ScriptAhead readAhead(std::istream& script) {
  ScriptAhead ahead;
  std::string text;
  ScriptLines lines(script);
  while (lines.next(&text) == LineRead::Line) {
    TokenizedLine line;
    std::string ignored;
    size_t column = 0;
    // A line that cannot be split into words is passed over and its error dropped: this pass
    // reports nothing.
    if (!tokenizeLine(text, &line, &ignored, &column) || line.tokens.empty()) continue;
    // Overwritten by each command line, so the last one remains.
    if (runsCommand(line.tokens)) ahead.lastCommandLine = lines.number();
    // A quoted "save" is the name of a command, not the action, and plans no file.
    if (line.tokens[0].quoted || line.tokens[0].text != kSaveWord) continue;
    if (const Token* file = savedFile(line.tokens))
      ahead.saves.push_back({file->text, lines.number(), file->column});
  }
  return ahead;
}

}  // namespace standin::cli
