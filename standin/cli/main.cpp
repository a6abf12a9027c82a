#include "standin/cli/host_tool.h"

int main(int argc, char** argv) { return orvel_cli::runHostTool(argc, argv); }
