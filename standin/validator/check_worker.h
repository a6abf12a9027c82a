// The validator's work on a module, in parts that each run in a process of
// their own (check_isolation.h): loading and unloading with the about
// entry, and each command's runs. Each part reports what it does as events
// (check_events.h), as it does it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "standin/drawing/drawing_file.h"
#include "standin/host/host.h"
#include "standin/validator/check_events.h"
#include "standin/validator/check_worlds.h"

namespace standin::cli {

// Each world's host made ready (prepareHost), in the order of the worlds,
// before any command's worker starts: natively a worker, a copy of the
// validator's memory, loads the module into its own copy of a world's host
// rather than building the host again. A prepared host is run in a copy
// only, never where it was made.
struct WorldHosts {
  std::vector<std::unique_ptr<standin::Host>> hosts;
};
std::shared_ptr<WorldHosts> prepareWorldHosts(const std::vector<World>& worlds);

// What every part starts from, the same in the validator and its workers.
struct CheckSetup {
  std::vector<World> worlds;  // every command meets each in turn; loading, the first
  std::string path;           // the module
  uint64_t seed = 0;
  int runs = 40;
  int maxCalls = 4096;  // handler and step calls per run (HostOptions::maxCalls)
  // Natively, made by the first command's worker's start (runPartIsolated)
  // for every command's worker to inherit.
  std::shared_ptr<WorldHosts> prepared;
};

// The units' names, as the report shows them.
extern const char* const kLoadUnit;   // "load and unload"
extern const char* const kAboutUnit;  // "about"
// A command's unit: its name as a script writes it (a quoted form for names
// that are not upper-case words), so that a command named "about" is not the
// about entry, and a replay's line begins with it.
std::string commandUnit(const std::string& name);

// Loads the module, sends what it registered (Name, Block), runs the about
// entry once (unit "about"), unloads it, and sends what loading and
// unloading broke (unit "load and unload"). A module that cannot be loaded
// ends the part with LoadFailed.
void runLoadPart(const CheckSetup& setup, EventSink& sink);

// Runs the command `name`, entry `index` of its name list, `setup.runs`
// times (unit: its name), shared out among the worlds: each world's runs
// on a fresh host (built here, or this process's copy of the world's host
// in `prepared`), the module loaded afresh.
void runCommandPart(const CheckSetup& setup, const std::string& name, size_t index, EventSink& sink,
                    WorldHosts* prepared = nullptr);

}  // namespace standin::cli
