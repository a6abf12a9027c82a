#include "standin/cli/help_format.h"

#include <algorithm>
#include <sstream>

#include "standin/drawing/interrupts.h"

namespace standin::cli {

namespace {

constexpr size_t kWidth = 79;
constexpr size_t kOptionColumn = 26;  // where an option's help begins
constexpr size_t kUsageColumn = 42;   // where a usage line's "what" begins
constexpr size_t kCodeColumn = 6;     // where an exit code's meaning begins

// "  LABEL   text", the text from `column` on (on the next line when the
// label reaches it), wrapped.
std::string entry(const std::string& label, const std::string& text, size_t column) {
  std::string line = "  " + label;
  if (text.empty()) return line + "\n";
  if (line.size() + 2 > column)
    line += "\n" + std::string(column, ' ');
  else
    line.resize(column, ' ');
  return line + wrapped(text, column, kWidth) + "\n";
}

// A number as an option takes it again: "1", "0.01", "86400".
std::string numberWord(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// "orvel-host check": the names from the tool's app down to `app`.
std::string fullName(const CLI::App* app) {
  std::string name = app->get_name();
  for (const CLI::App* up = app->get_parent(); up != nullptr; up = up->get_parent())
    name = up->get_name() + " " + name;
  return name;
}

// "-o, --out FILE"
std::string optionLabel(const CLI::Option* o) {
  std::string label;
  for (const std::string& s : o->get_snames()) label += (label.empty() ? "-" : ", -") + s;
  for (const std::string& l : o->get_lnames()) label += (label.empty() ? "--" : ", --") + l;
  if (o->get_type_size() != 0 && !o->get_type_name().empty()) label += " " + o->get_type_name();
  return label;
}


// The exit code of the signals the tool dies of: 128 and the signal's
// number, as a shell reports it natively and as the tool ends under Windows.
std::string signalsEntry() {
  std::vector<InterruptSignal> signals = interruptSignals();
  std::sort(signals.begin(), signals.end(),
            [](const InterruptSignal& a, const InterruptSignal& b) { return a.number < b.number; });
  std::string codes, names;
  for (size_t k = 0; k < signals.size(); ++k) {
    codes += (k ? ", " : "") + std::to_string(128 + signals[k].number);
    names += (k == 0 ? "" : k + 1 == signals.size() ? " or " : ", ") + std::string(signals[k].name);
  }
  return entry(codes,
               "stopped by " + names +
                   ": the temporary files are removed, and the message names the files not "
                   "written (and those written, when the signal came as they were put in place)",
               kCodeColumn);
}

}  // namespace

std::string wrapped(const std::string& text, size_t indent, size_t width) {
  std::string out;
  const size_t room = width > indent + 20 ? width - indent : 20;
  std::istringstream lines(text);
  bool firstLine = true;
  for (std::string line; std::getline(lines, line);) {
    if (!firstLine) out += "\n" + (line.empty() ? std::string() : std::string(indent, ' '));
    firstLine = false;
    if (!line.empty() && line[0] == ' ') {  // an example's line: as it stands
      out += line;
      continue;
    }
    std::istringstream words(line);
    size_t used = 0;
    for (std::string word; words >> word;) {
      if (used > 0 && used + 1 + word.size() > room) {
        out += "\n" + std::string(indent, ' ');
        used = 0;
      } else if (used > 0) {
        out += ' ';
        ++used;
      }
      out += word;
      used += word.size();
    }
  }
  return out;
}

void describeHelp(CLI::App& app, HelpPage page) {
  if (auto help = std::dynamic_pointer_cast<HelpFormatter>(app.get_formatter()))
    help->describe(&app, std::move(page));
}

CLI::Option* withinRange(CLI::App& app, CLI::Option* option, double low, double high) {
  if (auto help = std::dynamic_pointer_cast<HelpFormatter>(app.get_formatter()))
    help->ranges_[option] = numberWord(low) + " to " + numberWord(high);
  // The help says the range: the value's name stays a name ("N"), and
  // the refusal gives the range as the help does.
  const std::string range = numberWord(low) + " to " + numberWord(high);
  return option->check(CLI::Validator(
      [low, high, range](std::string& text) {
        double v = 0;
        if (CLI::detail::lexical_cast(text, v) && v >= low && v <= high) return std::string();
        return text + " is not a number from " + range;
      },
      ""));
}

void HelpFormatter::describe(const CLI::App* app, HelpPage page) { pages_[app] = std::move(page); }

const HelpPage& HelpFormatter::page(const CLI::App* app) const {
  static const HelpPage none;
  auto found = pages_.find(app);
  return found == pages_.end() ? none : found->second;
}

std::vector<UsageForm> HelpFormatter::forms(const CLI::App* app) const {
  std::vector<UsageForm> out = page(app).forms;
  if (out.empty()) {
    std::string words = "[OPTIONS]";
    for (const CLI::Option* o : app->get_options()) {
      if (!o->get_positional() || o->get_group().empty()) continue;
      words += " " + (o->get_required() ? o->get_name() : "[" + o->get_name() + "]");
    }
    out.push_back({words, ""});
  }
  // Then each subcommand's, after its name.
  for (const CLI::App* sub : app->get_subcommands({}))
    for (UsageForm form : forms(sub)) {
      form.words = sub->get_name() + " " + form.words;
      out.push_back(form);
    }
  return out;
}

// Its help, then "(LOW to HIGH; default D)" as far as it has them.
std::string HelpFormatter::optionText(const CLI::Option* o) const {
  std::string text = o->get_description(), more;
  if (auto range = ranges_.find(o); range != ranges_.end()) more = range->second;
  if (!o->get_default_str().empty())
    more += (more.empty() ? "default " : "; default ") + o->get_default_str();
  return more.empty() ? text : text + " (" + more + ")";
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
  const HelpPage& p = page(app);
  const std::string name = fullName(app);
  std::string out = wrapped(p.about.empty() ? app->get_description() : p.about, 0, kWidth);
  out += "\n\nUsage:\n";
  for (const UsageForm& form : forms(app)) out += entry(name + " " + form.words, form.what, kUsageColumn);
  std::string arguments, options;
  for (const CLI::Option* o : app->get_options()) {
    if (o->get_group().empty()) continue;  // a worker's own
    if (o->get_positional())
      arguments += entry(o->get_name(), o->get_description(), kOptionColumn);
    else
      options += entry(optionLabel(o), optionText(o), kOptionColumn);
  }
  if (!arguments.empty()) out += "\nArguments:\n" + arguments;
  if (!options.empty()) out += "\nOptions:\n" + options;
  std::string commands;
  for (const CLI::App* sub : app->get_subcommands({}))
    commands += entry(sub->get_name(),
                      sub->get_description() + " (" + fullName(sub) + " --help)", kOptionColumn);
  if (!commands.empty()) out += "\nCommands:\n" + commands;
  out += "\nExit codes:\n";
  for (const ExitMeaning& m : kExitMeanings)
    if (const char* meaning = m.meaning[static_cast<size_t>(p.exits)])
      out += entry(std::to_string(m.code), meaning, kCodeColumn);
  out += signalsEntry();
  if (!p.notes.empty()) out += "\n" + wrapped(p.notes, 0, kWidth) + "\n";
  return out;
}

}  // namespace standin::cli
