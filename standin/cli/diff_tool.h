// orvel-host diff OLD NEW [--seed N] [--runs N] [DRAWING]: the validator's
// seeded runs on two modules, each run's effects compared (diff_tool.cpp).
// argv[0] is the word "diff".
#pragma once

namespace standin::cli {

int runDiffTool(int argc, char** argv);

}  // namespace standin::cli
