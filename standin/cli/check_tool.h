// orvel-host check [--plugin PATH] [--seed N] [--runs N] [DRAWING]: the
// validator (check_tool.cpp). argv[0] is the word "check".
#pragma once

namespace standin::cli {

int runCheckTool(int argc, char** argv);

}  // namespace standin::cli
