#include "standin/cli/run_guard.h"

#include <atomic>
#include <cstring>
#include <sstream>

#include "standin/script/exit_code.h"
#include "standin/validator/module_fault.h"
#include "standin/interface/rules.h"

namespace standin::cli {

namespace {

// Read by the handlers: set before module code runs, never allocated there.
char place[1024];
size_t placeLength = 0;
char timeoutText[64];
std::atomic<bool> inModule{false};

bool watching() { return inModule.load(); }

void writeText(const char* s) { guard::writeError(s, std::strlen(s)); }

// "PLACE RuleName\nits message: how\n", then exit 3.
[[noreturn]] void reportAndEnd(standin::Rule rule, const char* how, size_t howLength) {
  guard::writeError(place, placeLength);
  writeText(standin::ruleName(rule));
  writeText("\n");
  writeText(standin::ruleMessage(rule));
  writeText(": ");
  guard::writeError(how, howLength);
  writeText("\n");
  guard::endNow(kExitHostRule);
}

void onFault(const FaultText& fault) {
  if (watching()) reportAndEnd(standin::Rule::ModuleCrashed, fault.text, fault.n);
}

}  // namespace

void watchModule() {
  catchModuleFaults(onFault);
  guard::catchProcessEnd();
}

void watchLoadedModule(const standin::LoadedPlugin& plugin) {
  if (plugin.ok()) guard::watchImage(plugin.handle);
}

void enterModule(const std::string& where, double timeoutSeconds) {
  placeLength = std::min(where.size(), sizeof place);
  std::memcpy(place, where.data(), placeLength);
  std::ostringstream s;
  s << "it did not return within " << timeoutSeconds << " s (--timeout)";
  std::strncpy(timeoutText, s.str().c_str(), sizeof timeoutText - 1);
  inModule.store(true);
  if (timeoutSeconds > 0) guard::armTimer(timeoutSeconds);
}

void leaveModule() {
  guard::disarmTimer();
  inModule.store(false);
}

namespace guard {

void endedByModule(const char* how) {
  if (watching()) reportAndEnd(standin::Rule::ModuleEndedProcess, how, std::strlen(how));
}

void crashedInModule(const char* how) {
  if (watching()) reportAndEnd(standin::Rule::ModuleCrashed, how, std::strlen(how));
}

void timedOut() {
  if (watching())
    reportAndEnd(standin::Rule::RunTimedOut, timeoutText, std::strlen(timeoutText));
}

}  // namespace guard

}  // namespace standin::cli
