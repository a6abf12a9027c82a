// What the words of a traced call stand for, read when the call is made:
// the request by its command, number and prompt, a text by its bytes, an
// entity record by the entity's id, the header and the layer block by name.
// Addresses differ from build to build and from run to run; these texts do
// not, so two traces can be compared line for line.
#include <cstdio>
#include <cstring>

#include "standin/interface/host_operations.h"
#include "standin/model/float_bits.h"
#include "standin/operations/format.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"

extern "C" {
DFX_HOST_OPERATIONS(DFX_DECLARE_OPERATION)
}

namespace standin {

namespace {

constexpr size_t kTextLimit = 4096;  // bytes read of a text
constexpr size_t kShownBytes = 60;   // a longer text is shown by its start and its length

const char* at(uint32_t address) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
}

// A text in double quotes, as a script writes it; a long one by its start
// and its length.
std::string quoted(const std::string& bytes) {
  if (bytes.size() <= kShownBytes) return "\"" + escapeBytes(bytes, true) + "\"";
  return "\"" + escapeBytes(bytes.substr(0, kShownBytes - 20), true) + "\"... (" +
         std::to_string(bytes.size()) + " bytes)";
}

std::string textAt(uint32_t address, size_t limit = kTextLimit) {
  if (address == 0) return "0";
  return quoted(readText(at(address), limit));
}

std::string signedWord(uint32_t v) { return std::to_string(static_cast<int32_t>(v)); }

// A buffer of the module's (on its stack, mostly) that the host writes into.
std::string buffer(uint32_t address) { return address == 0 ? "0" : "a buffer"; }

}  // namespace

std::string HostCore::describeAddress(uint32_t address) const {
  const void* p = at(address);
  if (address == 0) return "0";
  if (scan.active && p == scan.clone && scan.slot < drawing.slots.size())
    return "the clone of entity " + std::to_string(drawing.slots[scan.slot].id);
  if (drawing.store.contains(p)) {
    std::optional<uint32_t> slot = drawing.presentSlot(p);
    if (slot) return "entity " + std::to_string(drawing.slots[*slot].id);
    return "a record of no entity";
  }
  if (p == drawing.header()) return "the header";
  if (p == drawing.layers.data()) return "the layer block";
  if (p == block) return "the registration block";
  return hex(address);
}

void HostCore::describeArguments(size_t traceIndex) {
  TraceCall& call = trace.at(traceIndex);
  const std::string& op = call.op;
  const std::vector<uint32_t>& a = call.args;
  std::vector<std::string>& text = call.argText;
  if (op == "ReqData" && a.size() == 1) {
    if (a[0] == 0) {
      text = {"0"};
      return;
    }
    xp::ReqDesc req;
    std::memcpy(&req, at(a[0]), sizeof req);
    text = {run.command + " request " + std::to_string(run.requests.size() + 1) + " " +
            quoted(formatList(req.prompt).text)};
  } else if (op == "FormSt" && a.size() == 2) {
    FormattedList f = formatList(reinterpret_cast<const xp::PromptList*>(at(a[0])));
    text = {quoted(f.text) + (f.arg ? " shown as " + quoted(f.shown) : ""),
            a[1] == xp::kFormStShow ? "3 (show it)" : buffer(a[1])};
  } else if ((op == "SetVar" && a.size() == 2)) {
    text = {textAt(a[0]), textAt(a[1])};
  } else if ((op == "ErrorBox" || op == "GetLayerNr" || op == "AddLayer") && a.size() == 1) {
    text = {textAt(a[0])};
  } else if (op == "DLScan" && a.size() == 5) {
    text = {signedWord(a[0]), a[1] == 0 ? "0" : "a scan procedure",
            hex(a[2]) + (a[2] & xp::kScanSelectionBit ? " (the selection)" : " (every entity)"),
            signedWord(a[3]), signedWord(a[4])};
  } else if ((op == "EUndraw" || op == "EDraw" || op == "DLSelect" || op == "DLClone" ||
              op == "DLErase" || op == "XPRegCmd" || op == "XPUnregCmd") &&
             a.size() == 1) {
    text = {describeAddress(a[0])};
  } else if ((op == "GetIBlk" || op == "SetPickA") && a.size() == 1) {
    text = {signedWord(a[0])};
  } else if (op == "IBlkSVC" && a.size() == 3) {
    text = {signedWord(a[0]), signedWord(a[1]), describeAddress(a[2])};
  } else if (op == xp::kGetProcAddress && a.size() == 2) {
    const void* module = at(a[0]);
    text = {module == hostModuleHandle(true)    ? "the host's module"
            : module == hostModuleHandle(false) ? "the older host's module"
                                                : hex(a[0]),
            a[1] < 0x10000 ? "ordinal " + std::to_string(a[1]) : textAt(a[1])};
  } else if (op == xp::kGetSystemTime && a.size() == 1) {
    // What the host is about to answer: the clock a script set, or the real one.
    xp::SystemTime t;
    systemTime(&t);
    char when[48];
    std::snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u:%02u UTC", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    text = {buffer(a[0])};
    call.resultText = when;
  } else if (op == xp::kLstrcmpA && a.size() == 2) {
    text = {textAt(a[0]), textAt(a[1])};
  } else if (op == xp::kWsprintfA && a.size() == 2) {
    text = {buffer(a[0]), textAt(a[1])};
  }
}

void HostCore::describeResult(size_t traceIndex) {
  TraceCall& call = trace.at(traceIndex);
  const std::string& op = call.op;
  uint32_t r = call.result;
  if (op == "GetHeaderAdr" || op == "GetIBlk" || op == "DLClone") {
    call.resultText = describeAddress(r);
  } else if (op == xp::kGetProcAddress) {
    call.resultText = r == 0 ? "0 (not found)"
                      : r == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&SetPickA))
                          ? "SetPickA"
                          : hex(r);
  } else if (op == xp::kLstrcmpA || op == "GetColorNr") {
    call.resultText = signedWord(r);
  } else if (op == xp::kWsprintfA && !call.args.empty() && call.args[0] != 0) {
    call.resultText = signedWord(r) + " (" + textAt(call.args[0]) + ")";
  }
}

}  // namespace standin
