// The phases of one orvel-host run, timed apart in one process: the drawing
// file read into a fresh host, C2LW run on it (every entity of colour 3 to
// width 0.6), and the drawing written back through the tool's own output
// path (temporary file, fsync, rename). Prints one line:
//   <load s> <C2LW s> <save s> <peak resident KiB after load> <at the end>
//
//   orvel_tool_phases DRAWING OUT     (ORVEL_PLUGIN names the plug-in)
//
// For comparison, RapidJSON's own event reader over the same file, read
// into memory first, with a handler that does nothing (numbers as text, as
// the tool reads them); prints the seconds of the pass alone:
//   orvel_tool_phases --rapidjson DRAWING
#include <rapidjson/reader.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "standin/drawing/drawing_file.h"
#include "standin/script/output_plan.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"

namespace {
double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int rapidjsonPass(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 2;
  }
  std::string json = text.str();
  auto start = std::chrono::steady_clock::now();
  rapidjson::StringStream in(json.c_str());
  rapidjson::BaseReaderHandler<> nothing;
  rapidjson::Reader reader;
  rapidjson::ParseResult result = reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(in, nothing);
  double pass = since(start);
  if (result.IsError()) {
    std::fprintf(stderr, "%s: not JSON at byte %zu\n", path, result.Offset());
    return 2;
  }
  std::printf("%.3f\n", pass);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--rapidjson") == 0) return rapidjsonPass(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvel_tool_phases DRAWING OUT\n");
    return 2;
  }
  standin::Host host;
  host.options.traceScanCalls = false;  // as orvel-host runs without --trace
  host.options.anotherRunMayFollow = false;  // as it runs a script's last command
  std::string error;
  auto start = std::chrono::steady_clock::now();
  if (!standin::cli::loadDrawingFile(argv[1], host, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  double load = since(start);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  long loadPeak = usage.ru_maxrss;
  standin::LoadedPlugin plugin = standin::loadPlugin(standin::defaultPluginPath(), &error);
  if (!plugin.ok()) {
    std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
    return 2;
  }
  start = std::chrono::steady_clock::now();
  standin::RunReport report =
      host.run("C2LW", {standin::Answer::typed("3"), standin::Answer::typed("0.6")});
  double c2lw = since(start);
  if (!report.ok()) {
    std::fprintf(stderr, "C2LW broke a host rule:\n%s\n", report.describe().c_str());
    return 3;
  }
  start = std::chrono::steady_clock::now();
  standin::cli::OutputPlan outputs;
  if (!outputs.write(argv[2], host, &error) || !outputs.commitAll(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  double save = since(start);
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %.3f %.3f %ld %ld\n", load, c2lw, save, loadPeak, usage.ru_maxrss);
  standin::unloadPlugin(plugin);
  return 0;
}
