// What both platforms' workers share: the time-out's text, and the part run
// in the validator's own process.
#include "standin/cli/check/check_isolation.h"

#include <sstream>

namespace standin::cli {

std::string secondsText(double seconds) {
  std::ostringstream s;
  s << seconds << " s";
  return s.str();
}

namespace {
class CollectorSink : public EventSink {
 public:
  explicit CollectorSink(ResultCollector& results) : results_(results) {}
  void send(const Event& e) override { results_.take(e); }

 private:
  ResultCollector& results_;
};
}  // namespace

void runPartInProcess(const CheckSetup& setup, const PartChoice& part, ResultCollector& results) {
  results.beginPart(part.load ? kLoadUnit : commandUnit(part.name));
  CollectorSink sink(results);
  if (part.load)
    runLoadPart(setup, sink);
  else
    runCommandPart(setup, part.name, part.index, sink);
}

}  // namespace standin::cli
