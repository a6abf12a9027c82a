#include "standin/script/terminal_session.h"

#include <algorithm>
#include <iostream>

#include "standin/drawing/drawing_file.h"
#include "standin/script/script_file.h"
#include "standin/script/script_line.h"
#include "standin/script/session_help.h"
#include "standin/drawing/shown_text.h"

namespace standin::cli {

namespace {

// What Tab offers at the command line: the module's commands and the
// tool's words.
std::vector<std::string> commandLineWords(const standin::Host& host) {
  std::vector<std::string> words = host.commandNames();
  for (const std::string& w : lineWords()) words.push_back(w);
  words.push_back("help");
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// The end of a session without --out whose drawing has changed since it
// began or was last saved: asked once for a file.
void offerToSave(TerminalSession& s) {
  std::cout.flush();
  std::cerr << "the drawing has changes that were not saved\n";
  while (true) {
    std::string path;
    Typed typed = s.editor.read("save to FILE, or Ctrl-D again to quit: ", &path);
    if (typed != Typed::Line) return;
    path.erase(0, path.find_first_not_of(" \t"));
    path.erase(path.find_last_not_of(" \t") + 1);
    if (path.empty()) continue;
    std::string error;
    if (checkOutputPath(path, &error) && s.outputs.write(path, s.host, &error) &&
        s.outputs.commitAll(&error)) {
      std::cerr << wroteLine(path, s.host.entityCount()) << "\n";
      return;
    }
    std::cerr << "orvel-host: " << visibleBytes(error) << "\n";
  }
}

}  // namespace

int runTerminalSession(TerminalSession& s) {
  size_t number = 0;
  bool interruptedLast = false;
  DrawingFile saved = captureDrawing(s.host);
  size_t writes = s.outputs.writes();
  while (true) {
    std::string line;
    std::cout.flush();
    s.editor.offerWords(commandLineWords(s.host));
    Typed typed = s.editor.read("orvel> ", &line);
    if (typed == Typed::End) break;
    if (typed == Typed::Interrupted) {
      // Ctrl-C drops what was typed; on an empty line, a second one ends
      // the session as Ctrl-D does.
      bool nothingTyped = line.find_first_not_of(" \t") == std::string::npos;
      if (nothingTyped && interruptedLast) break;
      if (nothingTyped) std::cerr << "(Ctrl-C again, or Ctrl-D, ends the session)\n";
      interruptedLast = nothingTyped;
      continue;
    }
    interruptedLast = false;
    ++number;
    if (typed == Typed::TooLong) {
      std::cerr << "<stdin>:" << number << ":1: a line longer than " << kMaxScriptLine
                << " bytes\n";
      continue;
    }
    s.editor.remember(line);
    if (runSessionHelp(s.host, s.runner.questions(), line, number, std::cerr)) continue;
    s.runner.runLine(line, number);
    std::cout.flush();
    if (s.outputs.writes() != writes) {
      writes = s.outputs.writes();
      saved = captureDrawing(s.host);
    }
  }
  if (!s.hasOut && !(captureDrawing(s.host) == saved)) offerToSave(s);
  return s.runner.finish();
}

}  // namespace standin::cli
