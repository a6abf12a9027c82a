// The worlds' hosts made ready before the check's workers start: each runs
// every command of the plug-in exactly as a host built afresh on its world
// does (the same answers drawn from the drawing, the same reports, the same
// drawing after each run and its undo); and one host at a time is the one
// the operations talk to, the others set aside.
#include <gtest/gtest.h>

#include <stdexcept>

#include "standin/host/loader.h"
#include "standin/validator/check_worker.h"
#include "standin/validator/seeded_runs.h"

namespace standin::cli {
namespace {

// What a command's seeded runs on a session show: each run's line, what it
// broke, and the drawing, variables and selection after its undo.
std::vector<std::string> runsOn(Session& s, const std::string& command) {
  std::vector<std::string> seen;
  SeededRuns runs(command, 77);
  for (int k = 0; k < 6; ++k) {
    SeededRun r = runs.run(s.host);
    seen.push_back(r.line + " broke " + std::to_string(r.report.violations.size()));
    const standin::DrawingState after = s.host.snapshot();
    runs.undo(s.host, r);
    seen.push_back(std::string(r.restored ? "restored" : "not restored") +
                   (after == s.host.snapshot() ? ", unchanged" : ", undone"));
    for (const auto& [id, bytes] : s.host.snapshot().entities)
      seen.back() += " " + std::to_string(id) + ":" +
                     std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const auto& [name, value] : s.host.variables()) seen.back() += " " + name + "=" + value;
    for (standin::EntityId id : s.host.selection()) seen.back() += " s" + std::to_string(id);
  }
  return seen;
}

TEST(WorldHosts, EachWorldsPreparedHostRunsAsAFreshOne) {
  const std::vector<World> worlds = checkWorlds(3, nullptr);
  std::shared_ptr<WorldHosts> prepared = prepareWorldHosts(worlds);
  ASSERT_EQ(prepared->hosts.size(), worlds.size());
  for (size_t w = 0; w < worlds.size(); ++w) {
    SCOPED_TRACE(worlds[w].name);
    std::string error;
    std::vector<std::vector<std::string>> fresh, shared;
    std::vector<std::string> commands;
    {
      Session s(worlds[w].drawing, standin::defaultPluginPath(), &error);
      ASSERT_TRUE(s.plugin.ok()) << error;
      commands = s.host.commandNames();
      for (const std::string& c : commands) fresh.push_back(runsOn(s, c));
    }
    {
      Session s(*prepared->hosts[w], standin::defaultPluginPath(), &error);
      ASSERT_TRUE(s.plugin.ok()) << error;
      EXPECT_EQ(s.host.commandNames(), commands);
      for (const std::string& c : commands) shared.push_back(runsOn(s, c));
    }
    ASSERT_FALSE(commands.empty());
    for (size_t c = 0; c < commands.size(); ++c) EXPECT_EQ(shared[c], fresh[c]) << commands[c];
  }
}

TEST(WorldHosts, OneHostAtATimeIsTheCurrentOne) {
  standin::Host a;
  EXPECT_EQ(standin::Host::current(), &a);
  EXPECT_THROW(standin::Host{}, std::logic_error);
  a.setAside();
  EXPECT_EQ(standin::Host::current(), nullptr);
  {
    standin::Host b;
    EXPECT_EQ(standin::Host::current(), &b);
    EXPECT_THROW(a.makeCurrent(), std::logic_error);
    EXPECT_EQ(standin::Host::current(), &b);
  }
  a.makeCurrent();
  EXPECT_EQ(standin::Host::current(), &a);
}

}  // namespace
}  // namespace standin::cli
