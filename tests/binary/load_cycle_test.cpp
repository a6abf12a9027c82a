// Loading and unloading the plug-in again and again, as a host that opens
// and closes it would: every load registers once, every unload withdraws
// the block that load registered, and the commands still work afterwards.
#include <gtest/gtest.h>

#include "standin/host/host.h"
#include "standin/host/loader.h"

namespace {

constexpr int kCycles = 1000;

uint32_t blockArgument(const standin::Host& host, const std::string& op) {
  uint32_t found = 0;
  int seen = 0;
  for (const auto& call : host.trace())
    if (call.op == op && !call.args.empty()) {
      found = call.args[0];
      ++seen;
    }
  EXPECT_EQ(seen, 1) << op << " calls in one load cycle";
  return found;
}

TEST(LoadCycle, EveryLoadRegistersAndEveryUnloadWithdrawsTheSameBlock) {
  standin::Host host;
  const std::string path = standin::defaultPluginPath();
  for (int i = 0; i < kCycles; ++i) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    host.clearTrace();
    std::string error;
    standin::LoadedPlugin plugin = standin::loadPlugin(path, &error);
    ASSERT_TRUE(plugin.ok()) << path << ": " << error;
    ASSERT_TRUE(host.registered());
    ASSERT_EQ(host.regCalls(), i + 1);
    const standin::xp::RegBlock* block = host.block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->selfModule, plugin.handle);
    EXPECT_EQ(host.commandNames().size(), 19u);

    standin::unloadPlugin(plugin);
    EXPECT_FALSE(host.registered());
    ASSERT_EQ(host.unregCalls(), i + 1);
    EXPECT_EQ(blockArgument(host, "XPUnregCmd"), blockArgument(host, "XPRegCmd"));
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }

  // After the last cycle a fresh load still runs the about entry and a command.
  standin::LoadedPlugin plugin = standin::loadPlugin(path);
  ASSERT_TRUE(plugin.ok());
  EXPECT_TRUE(host.runAbout().ok());
  standin::EntityFields filled;
  filled.fillStyle = 4;
  standin::EntityId id = host.addEntity(filled);
  standin::RunReport report =
      host.run("FS2FS", {standin::Answer::integerValue(4), standin::Answer::integerValue(6)});
  EXPECT_TRUE(report.ok()) << report.describe();
  EXPECT_EQ(host.fields(id).fillStyle, 6);
  standin::unloadPlugin(plugin);
  EXPECT_FALSE(host.registered());
}

}  // namespace
