// A signal that stops the tool: its temporary files gone, the user told
// what was not written, and the end a caller's shell reads as that signal's
// (natively the signal itself; under Windows, whose C runtime would end the
// program with exit code 3, the tool's "a host rule broke", 128 and the
// signal's number).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "standin/drawing/interrupts.h"

namespace {

using namespace standin::cli;

std::string scratchFile(const char* name) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << "half a drawing";
  return path;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

void stopBy(int sig, const std::string& temporary) {
  installInterruptHandlers();
  addTemporaryFile(temporary);
  addPendingOutput("plan.json");
  std::raise(sig);
}

TEST(Interrupts, ASignalRemovesTheTemporaryFilesAndEndsAsThatSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    int sig;
    int code;
    const char* said;
  } kCases[] = {{SIGINT, 130, "interrupted \\(SIGINT\\)"}, {SIGTERM, 143, "terminated \\(SIGTERM\\)"}};
  for (const auto& c : kCases) {
    const std::string temporary = scratchFile(".orvel-interrupts-test.tmp");
    const std::string said =
        std::string("orvel-host: ") + c.said + ": stopped, nothing was written: plan\\.json";
#ifdef _WIN32
    EXPECT_EXIT(stopBy(c.sig, temporary), ::testing::ExitedWithCode(c.code), said);
#else
    EXPECT_EXIT(stopBy(c.sig, temporary), ::testing::KilledBySignal(c.sig), said);
    EXPECT_EQ(128 + c.sig, c.code);  // as a shell reports it
#endif
    EXPECT_FALSE(exists(temporary)) << c.said;
    std::remove(temporary.c_str());
  }
}

}  // namespace
