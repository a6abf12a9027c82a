// The fixture of every behaviour test: a fresh stand-in host, the plug-in
// loaded into it (so every answer variable starts as at load), and unloaded
// again when the test ends. Each test runs once for each step timing: the
// host calls a request's next step after the handler has returned, or from
// inside ReqData, and the plug-in must behave alike in both.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/host/host.h"
#include "standin/host/loader.h"

namespace orvel_test {

class PluginTest : public ::testing::TestWithParam<standin::NextTiming> {
 protected:
  void SetUp() override;
  void TearDown() override;

  standin::Host& host() { return *host_; }

  // Runs a command with its answers; a broken host rule (the stand-in checks
  // them on every run) fails the test with the report's own words.
  standin::RunReport run(const std::string& command,
                         const std::vector<standin::Answer>& answers = {});
  standin::RunReport runAbout();

  // Detaches the plug-in now (for the tests of unloading).
  void unload();
  // A fresh host and a fresh load, for a table whose rows each start anew.
  void reload();

  standin::LoadedPlugin plugin;

 private:
  std::unique_ptr<standin::Host> host_;
};

std::string timingName(const ::testing::TestParamInfo<standin::NextTiming>& info);

}  // namespace orvel_test

namespace standin {
void PrintTo(NextTiming timing, std::ostream* os);
}  // namespace standin

// Instantiates a suite of PluginTest for both step timings.
#define ORVEL_BOTH_TIMINGS(Suite)                                                                  \
  INSTANTIATE_TEST_SUITE_P(                                                                        \
      Timing, Suite,                                                                               \
      ::testing::Values(standin::NextTiming::AfterReturn, standin::NextTiming::FromInsideReqData), \
      orvel_test::timingName)
