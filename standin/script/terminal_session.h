// A session at a terminal: a person types command lines at "orvel> ", each
// request a command leaves unanswered is asked at its own prompt, and no
// keystroke loses an edit: a bad line, a failed expect, a broken host rule
// or Ctrl-C is reported and the session goes on with the drawing as it was.
// Ctrl-D (or Ctrl-C twice) at the command line ends the session; with no
// --out, changes not saved are pointed out and a file asked for once.
#pragma once

#include <optional>
#include <string>

#include "standin/script/output_plan.h"
#include "standin/script/line_editor.h"
#include "standin/script/script_runner.h"
#include "standin/host/host.h"

namespace standin::cli {

struct TerminalSession {
  standin::Host& host;
  ScriptRunner& runner;
  LineEditor& editor;
  OutputPlan& outputs;
  bool hasOut = false;  // --out given: the drawing is written when the session ends
};

// Runs the session until it ends; returns the runner's exit code.
int runTerminalSession(TerminalSession& session);

}  // namespace standin::cli
