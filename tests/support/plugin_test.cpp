/*
 * Gives each test its own host and plug-in and turns broken host rules into test failures. SetUp()
 * goes through reload(), which a test may also call midway to start anew. Commands run through the
 * fixture rather than the host directly, so that every report is checked.
 */
#include "support/plugin_test.h"

namespace orvel_test {

void PluginTest::SetUp() { reload(); }

void PluginTest::reload() {
  // The plug-in is detached while its host still exists, so this comes before the host is
  // destroyed; TearDown keeps the same order.
  unload();
  host_.reset();
  host_ = std::make_unique<standin::Host>();
  host_->options.timing = GetParam();
  std::string error;
  plugin = standin::loadPlugin(standin::defaultPluginPath(), &error);
  ASSERT_TRUE(plugin.ok()) << "cannot load " << standin::defaultPluginPath() << ": " << error;
}

void PluginTest::TearDown() {
  unload();
  host_.reset();
}

void PluginTest::unload() {
  if (plugin.ok()) standin::unloadPlugin(plugin);
  // The emptied handle makes a second call harmless, as when a test unloads and TearDown follows.
  plugin = {};
}

static void failOnViolations(const standin::RunReport& report) {
  if (!report.ok()) ADD_FAILURE() << report.command << " broke a host rule:\n" << report.describe();
}

standin::RunReport PluginTest::run(const std::string& command,
                                   const std::vector<standin::Answer>& answers) {
  standin::RunReport report = host_->run(command, answers);
  failOnViolations(report);
  return report;
}

standin::RunReport PluginTest::runAbout() {
  standin::RunReport report = host_->runAbout();
  failOnViolations(report);
  return report;
}

std::string timingName(const ::testing::TestParamInfo<standin::NextTiming>& info) {
  return info.param == standin::NextTiming::AfterReturn ? "AfterReturn" : "FromInsideReqData";
}

}  // namespace orvel_test

namespace standin {
void PrintTo(NextTiming timing, std::ostream* os) {
  *os << (timing == NextTiming::AfterReturn ? "next step after return"
                                            : "next step from inside ReqData");
}
}  // namespace standin
