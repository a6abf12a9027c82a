#include "standin/cli/output_plan.h"

#include "standin/cli/drawing_file.h"
#include "standin/cli/script/script_file.h"
#include "standin/cli/script/script_tokens.h"

namespace orvel_cli {

bool OutputPlan::checkScriptSaves(std::istream& script, const std::string& scriptName,
                                  std::string* error) {
  std::string text;
  for (size_t number = 1; readScriptLine(script, &text) == LineRead::Line; ++number) {
    TokenizedLine line;
    std::string ignored, why;
    size_t column = 0;
    // A line that does not tokenize is reported when it runs.
    if (tokenizeLine(text, &line, &ignored, &column) && line.tokens.size() >= 2 &&
        !line.tokens[0].quoted && line.tokens[0].text == "save" && line.tokens[1].quoted &&
        !checkOutputPath(line.tokens[1].text, &why)) {
      *error = scriptName + ":" + std::to_string(number) + ":" +
               std::to_string(line.tokens[1].column) + ": " + why;
      return false;
    }
  }
  return true;
}

bool OutputPlan::write(const std::string& path, const standin::Host& host, std::string* error) {
  auto output = std::make_unique<OutputFile>();
  if (!output->begin(path, error)) return false;
  writeDrawing(host, *output);
  if (!output->finishWriting(error)) return false;
  outputs_.push_back(std::move(output));
  return true;
}

bool OutputPlan::commitAll(std::string* error) {
  for (std::unique_ptr<OutputFile>& output : outputs_) {
    if (!output->commit(error)) return false;
    output.reset();
  }
  outputs_.clear();
  return true;
}

std::vector<std::string> OutputPlan::paths() const {
  std::vector<std::string> out;
  for (const std::unique_ptr<OutputFile>& output : outputs_)
    if (output) out.push_back(output->path());
  return out;
}

}  // namespace orvel_cli
