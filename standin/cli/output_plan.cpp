#include "standin/cli/output_plan.h"

#include "standin/cli/drawing_file.h"
#include "standin/cli/script/script_tokens.h"

namespace orvel_cli {

bool OutputPlan::checkScriptSaves(const std::string& script, const std::string& scriptName,
                                  std::string* error) {
  size_t number = 0;
  for (size_t start = 0; start < script.size();) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    ++number;
    TokenizedLine line;
    std::string ignored, why;
    // A line that does not tokenize is reported when it runs.
    if (tokenizeLine(script.substr(start, end - start), &line, &ignored) &&
        line.tokens.size() >= 2 && !line.tokens[0].quoted && line.tokens[0].text == "save" &&
        line.tokens[1].quoted && !checkOutputPath(line.tokens[1].text, &why)) {
      *error = scriptName + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    start = end + 1;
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
