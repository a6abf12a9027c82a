// A load or a save that takes long says how far it has come, on one line of
// standard error rewritten in place ("orvel-host: reading plan.json: 42%")
// and cleared when it ends; only where the front end has turned it on (a
// person at a terminal), and only once it has run longer than the front
// end's threshold. The reader and the writer report at checkpoints (each
// piece read, every few thousand entities written), so the clock is looked
// at seldom.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace standin::cli {

// From now on, a load or save that has run `afterSeconds` shows its line;
// below zero (the default), none does.
void showProgressAfter(double afterSeconds);

class ProgressLine {
 public:
  // `what`: "reading plan.json"; `total`: the units at() counts to.
  ProgressLine(std::string what, uint64_t total);
  ~ProgressLine();  // clears the line, if one was shown
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` of the total units are through.
  void at(uint64_t done);

 private:
  std::string what_;
  uint64_t total_;
  std::chrono::steady_clock::time_point start_;
  bool on_;
  int shownPercent_ = -1;
  size_t shownLength_ = 0;
};

}  // namespace standin::cli
