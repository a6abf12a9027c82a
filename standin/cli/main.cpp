/*
 * Passes the arguments to runHostTool and returns its result as exit status.
 */
#include "standin/cli/host_tool.h"

int main(int argc, char** argv) { return standin::cli::runHostTool(argc, argv); }
