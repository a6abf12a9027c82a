/*
 * Collects the drawings of a run as files already written out but not yet put in place. Each
 * write() saves the host as it stands at that call and appends the result to a list; commitAll()
 * walks the list, puts the files in place and empties it, after which new writes may follow. A
 * write that fails leaves the list and the count as they were.
 */
#include "standin/script/output_plan.h"

#include "standin/drawing/drawing_file.h"
#include "standin/drawing/interrupts.h"
#include "standin/drawing/progress_line.h"
#include "standin/script/script_file.h"
#include "standin/drawing/shown_text.h"

namespace standin::cli {

bool OutputPlan::checkSaves(const std::vector<PlannedSave>& saves, const std::string& scriptName,
                            size_t* toStandardOutput, std::string* error) {
  *toStandardOutput = 0;
  for (const PlannedSave& save : saves) {
    std::string why;
    if (save.path == "-") ++*toStandardOutput;
    if (!checkOutputPath(save.path, &why)) {
      *error = scriptName + ":" + std::to_string(save.line) + ":" + std::to_string(save.column) +
               ": " + why;
      return false;
    }
  }
  return true;
}

bool OutputPlan::write(const std::string& path, const standin::Host& host, std::string* error) {
  if (path == "-" && !standardOutputFree_) {
    *error =
        "-: cannot be written: standard output carries the report; with the script read as it "
        "comes, put the drawing on standard output with --out -";
    return false;
  }
  auto output = std::make_unique<OutputFile>();
  if (!output->begin(path, error)) return false;
  {
    // Shown until the file is on disk.
    ProgressLine progress("writing " + visibleBytes(path), host.entityCount());
    writeDrawing(host, *output, &progress);
    if (!output->finishWriting(error)) return false;
  }
  outputs_.push_back(std::move(output));
  addPendingOutput(path);
  ++writes_;
  return true;
}

bool OutputPlan::commitAll(std::string* error) {
  InterruptsHeld held;
  // The first pass takes the outputs that are copied out, the second those that are renamed: with
  // a, - and b saved in that order, - goes first, then a and b.
  for (int copiedOut = 1; copiedOut >= 0; --copiedOut)
    for (std::unique_ptr<OutputFile>& output : outputs_) {
      if (!output || output->copiedOut() != (copiedOut == 1)) continue;
      bool done = output->commit(error);
      if (output->committed()) markOutputWritten(output->path());
      if (!done) return false;
      // The slot is left null, not erased, so the loop's iterators stay valid and, when a later
      // commit fails, paths() and another commitAll() skip what is done.
      output.reset();
    }
  outputs_.clear();
  return true;
}

std::string wroteLine(const std::string& path, size_t entities) {
  return "wrote " + visibleBytes(path) + " (" + std::to_string(entities) +
         (entities == 1 ? " entity)" : " entities)");
}

std::vector<std::string> OutputPlan::paths() const {
  std::vector<std::string> out;
  for (const std::unique_ptr<OutputFile>& output : outputs_)
    if (output) out.push_back(output->path());
  return out;
}

}  // namespace standin::cli
