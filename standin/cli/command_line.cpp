#include "standin/cli/command_line.h"

#include <cctype>
#include <iostream>

#include "standin/cli/check_tool.h"
#include "standin/cli/diff_tool.h"
#include "standin/cli/host_tool.h"
#include "standin/drawing/shown_text.h"
#include "standin/script/exit_code.h"

namespace standin::cli {

CLI::Option* addPluginOption(CLI::App& app, SharedOptions& shared, const std::string& help) {
  return app.add_option("--plugin", shared.plugin, help)->type_name("PATH");
}

CLI::Option* addTimeoutOption(CLI::App& app, SharedOptions& shared, const std::string& help) {
  return withinRange(app, app.add_option("--timeout", shared.timeout, help)->type_name("SECONDS"),
                     0.01, 86400.0);
}

int commandLineError(const std::string& subcommand, const std::string& message) {
  std::string tool = "orvel-host" + (subcommand.empty() ? "" : " " + subcommand);
  std::cerr << "orvel-host: " << (subcommand.empty() ? "" : subcommand + ": ")
            << visibleBytes(message) << " (" << tool << " --help lists the options)\n";
  return kExitBadInput;
}

namespace {

std::string versionText() {
#ifdef _WIN32
  const char* build = "Windows build: dfx32.exe loading orvel.dll";
#else
  const char* build = "native build: loading orvel.so";
#endif
  return std::string("orvel-host ") + ORVEL_VERSION_TEXT + ", the stand-in host for ORVEL " +
         ORVEL_VERSION_TEXT + " (version " + ORVEL_VERSION + "; " + build + ")\n";
}

// The options of the parent app that `chosen` (check, diff) takes as well.
bool sharedWith(const CLI::App& chosen, const CLI::Option& option) {
  // By its names: a name hidden from a help page is no name to get_name().
  for (const CLI::Option* own : chosen.get_options())
    if (own->get_lnames() == option.get_lnames() && own->get_snames() == option.get_snames() &&
        !option.get_positional())
      return true;
  return false;
}

// What was given before the subcommand `chosen` that it does not take; empty
// when all of it is its own. What comes before the word is the tool's own
// form's: most likely a script named as the subcommand.
std::string notTakenBy(const CLI::App& app, const CLI::App& chosen) {
  const std::string word = chosen.get_name();
  const std::string asFile = "a script named " + word + " is given as ./" + word;
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() == 0 || sharedWith(chosen, *option)) continue;
    if (option->get_positional()) {
      const std::string file = option->as<std::vector<std::string>>().front();
      return file + ": a file before " + word + ": " + word + " comes before its own arguments, and " +
             asFile + " (orvel-host " + file + " ./" + word + ")";
    }
    // An option of the tool's own form alone hints at a script so named.
    bool ownFormOnly = true;
    for (const CLI::App* sub : app.get_subcommands({}))
      ownFormOnly = ownFormOnly && !sharedWith(*sub, *option);
    return option->get_name() + " is not an option of " + word +
           (ownFormOnly ? " (" + asFile + ")" : std::string());
  }
  return {};
}

// Whether `word` reads as an option (not a value, as -1 is).
bool optionWord(const std::string& word) {
  return word.rfind("--", 0) == 0 ||
         (word.size() == 2 && word[0] == '-' && std::isalpha(static_cast<unsigned char>(word[1])));
}

// "--plugin takes a value, PATH, and none came after it"
std::string valueMissing(const CLI::Option& o) {
  return o.get_lnames().empty() ? std::string() : "--" + o.get_lnames().front() + " takes a value, " +
                                  o.get_type_name() + ", and none came after it";
}

// The option of the command line that takes a value and was given none
// as its last word, said plainly; empty when there is none.
std::string missingValue(const CLI::App& app, int argc, char** argv) {
  const CLI::App* in = &app;
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    const CLI::App* sub = nullptr;
    for (const CLI::App* s : app.get_subcommands({}))
      if (in == &app && s->get_name() == word) sub = s;
    if (sub != nullptr) {
      in = sub;
      continue;
    }
    const CLI::Option* o = optionWord(word) ? in->get_option_no_throw(word) : nullptr;
    if (o == nullptr || o->get_type_size() == 0) continue;
    if (k + 1 == argc) return valueMissing(*o);
    ++k;
  }
  return {};
}

// Each option of `app` that takes a value refuses one of its options' names
// in its place ("--plugin --runs 3"), which a parser would take for the
// value; before a subcommand, also the subcommand's word ("--plugin check":
// a file so named is given as ./check).
void refuseOptionsAsValues(CLI::App& app) {
  for (CLI::Option* o : app.get_options()) {
    if (o->get_positional() || o->get_type_size() == 0) continue;
    const std::string type = o->get_type_name();
    o->check(CLI::Validator(
        [&app, type](std::string& value) {
          if (optionWord(value) && app.get_option_no_throw(value) != nullptr)
            return value + " is an option, not the " + type + " it takes";
          for (const CLI::App* sub : app.get_subcommands({}))
            if (sub->get_name() == value)
              return value + " is a subcommand, not the " + type + " it takes (a file named " +
                     value + " is given as ./" + value + ")";
          return std::string();
        },
        ""));
  }
}

}  // namespace

struct CommandLine::Parts {
  std::shared_ptr<HelpFormatter> format = std::make_shared<HelpFormatter>();
  CLI::App app{"", "orvel-host"};
  SharedOptions shared;
  bool version = false;
  CLI::Option* seed = nullptr;
  std::unique_ptr<RunCommand> tool;
  std::unique_ptr<CheckCommand> check;
  std::unique_ptr<DiffCommand> diff;
  CLI::App* chosen = nullptr;
};

CommandLine::CommandLine() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  // One formatter for every page: the subcommands made below inherit it
  // and the help flag.
  p.app.formatter(p.format);
  p.app.set_help_flag("-h,--help", "show this text");
  p.app.add_flag("-V,--version", p.version, "show the version and the build");
  p.tool = std::make_unique<RunCommand>(p.app, p.shared);
  // Taken before check or diff alone: the tool's help leaves it to theirs.
  p.seed = addSeedOption(p.app, p.shared.seed)->group("");
  p.check = std::make_unique<CheckCommand>(p.app, p.shared);
  p.diff = std::make_unique<DiffCommand>(p.app, p.shared);
  // The options are written --name on every platform; under Wine the files
  // are Unix paths, which the Windows style ("/name") would take for options.
  for (CLI::App* app : {&p.app, &p.check->app(), &p.diff->app()}) {
    app->allow_windows_style_options(false);
    refuseOptionsAsValues(*app);
  }
}

CommandLine::~CommandLine() = default;

int CommandLine::parse(int argc, char** argv) {
  Parts& p = *parts_;
  try {
    p.app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::vector<CLI::App*> chosen = p.app.get_subcommands();
    if (e.get_exit_code() == 0) return p.app.exit(e) == 0 ? kExitOk : kExitBadInput;  // --help
    std::string what = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr)
      if (std::string missing = missingValue(p.app, argc, argv); !missing.empty()) what = missing;
    return commandLineError(chosen.empty() ? "" : chosen.front()->get_name(), what);
  }
  if (p.version) {
    std::cout << versionText();
    return kExitOk;
  }
  for (CLI::App* sub : p.app.get_subcommands()) {
    if (std::string wrong = notTakenBy(p.app, *sub); !wrong.empty())
      return commandLineError(sub->get_name(), wrong);
    if (std::string wrong = sub == &p.diff->app() ? p.diff->refusal() : ""; !wrong.empty())
      return commandLineError(sub->get_name(), wrong);
    p.chosen = sub;
    return kChosen;
  }
  if (p.seed->count() > 0) return commandLineError("", "--seed is an option of check and diff");
  if (std::string wrong = p.tool->refusal(); !wrong.empty()) return commandLineError("", wrong);
  return kChosen;
}

std::string CommandLine::chosen() const {
  return parts_->chosen == nullptr ? std::string() : parts_->chosen->get_name();
}

int CommandLine::run(int argc, char** argv) {
  Parts& p = *parts_;
  if (p.chosen == &p.check->app()) return p.check->run(argc, argv);
  if (p.chosen == &p.diff->app()) return p.diff->run();
  return p.tool->run();
}

std::string CommandLine::help(const std::string& command) const {
  const CLI::App& app = parts_->app;
  return command.empty() ? app.help() : app.get_subcommand(command)->help();
}

std::vector<UsageForm> CommandLine::forms(const std::string& command) const {
  const CLI::App& app = parts_->app;
  return parts_->format->forms(command.empty() ? &app : app.get_subcommand(command));
}

int runCommandLine(int argc, char** argv) {
  CommandLine line;
  const int code = line.parse(argc, argv);
  return code == CommandLine::kChosen ? line.run(argc, argv) : code;
}

}  // namespace standin::cli
