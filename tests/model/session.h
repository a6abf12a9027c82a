// One loaded plug-in in one stand-in host, beside the model of what it must
// do. Every run goes to both; afterwards the host's drawing, selection,
// variables, pick aperture and messages must be the model's, byte for byte,
// the run must have broken no host rule, and an undo step that the run
// opened must take the drawing back exactly.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/rng.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"

namespace orvel_model {

class Session {
 public:
  explicit Session(standin::NextTiming timing, bool lean = false);
  ~Session();
  bool loaded() const { return plugin_.ok(); }
  const std::string& loadError() const { return loadError_; }

  standin::Host& host() { return *host_; }
  ExpectedState& model() { return model_; }
  Answers& answers() { return answers_; }

  // A random drawing, layer table, header, selection and host set-up.
  void randomize(Rng& rng);
  // Takes the host's present state as the model's (after a set-up by hand).
  void adoptHostState();
  void setWorld(const World& world);

  // Runs one command on both; returns what differs (empty when all agrees).
  // With checkUndo, an undo step the run opened is undone, checked, and
  // then either redone by running the command again or left undone, as rng
  // decides.
  std::string step(const std::string& command, const std::vector<Answer>& script,
                   Rng* undoRng = nullptr, bool compare = true);
  // What differs between the host and the model now; the macro variables
  // by their count alone unless variablesToo.
  std::string compareAll(bool variablesToo = true);
  // Whether a compared step also holds the host's mark of its entities
  // against a copy of them (MarkedEntities): a copy of the drawing a run,
  // which a long run of steps takes on some of them only.
  bool checkMarks = true;

 private:
  // Requests for one answer variable name one address, and two variables
  // never share one: the sharing rules as the host sees them.
  std::string checkDestinations(const std::string& command, const standin::RunReport& report);
  std::string checkUndo(const ExpectedState& before, const std::string& command,
                        const std::vector<Answer>& script, Rng& rng);

  std::unique_ptr<standin::Host> host_;
  standin::LoadedPlugin plugin_;
  std::string loadError_;
  ExpectedState model_;
  Answers answers_;
  World world_;
  std::map<std::string, uint32_t> destOf_;  // answer variable -> the address its requests name
};

// Describes a command run for a failure message.
std::string describeRun(const std::string& command, const std::vector<Answer>& script);

}  // namespace orvel_model
