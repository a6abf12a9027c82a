// Input requests answered from the script, the end of a command, and the
// texts the plug-in hands over: FormSt, SetVar, ErrorBox.
#include <algorithm>
#include <cstring>

#include "standin/interface/host_records.h"
#include "standin/model/record_layout.h"
#include "standin/operations/format.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"
#include "standin/model/typed_number.h"

namespace standin {

namespace {

const char* kindName(Answer::Kind k) {
  switch (k) {
    case Answer::Kind::Integer:
      return "Integer";
    case Answer::Kind::Real:
      return "Real";
    case Answer::Kind::Text:
      return "Text";
    case Answer::Kind::RawBytes:
      return "RawBytes";
    case Answer::Kind::Pick:
      return "Pick";
    case Answer::Kind::Selection:
      return "Selection";
    case Answer::Kind::Cancel:
      return "Cancel";
    case Answer::Kind::Color:
      return "Color";
    case Answer::Kind::Typed:
      return "Typed";
  }
  return "?";
}

// The longest text the host writes for a text request, its NUL not counted.
size_t textLimit(uint32_t flags) {
  return (flags & xp::kFlagLayerName) ? xp::kLayerNameText : xp::kOtherText;
}

constexpr size_t kNotNoted = kNoRequest;  // PendingRequest::seen of a lean run
constexpr size_t kFormStOutput = 64;      // bytes, the NUL included
constexpr size_t kVariableName = 128;
constexpr size_t kVariableValue = 64 + 1;
constexpr size_t kMessage = 4096;

}  // namespace

const Answer* HostCore::takeAnswer(int32_t requestKind, size_t seen, size_t* met) {
  AnswerMet& entry = run.answersMet.emplace_back();
  *met = run.answersMet.size() - 1;
  if (seen != kNoRequest) entry.request = seen;
  entry.colorDialog = requestKind == kColorDialog;
  if (answerSource != nullptr) {
    if (run.nextAnswer == 0) madeAnswers.clear();
    ++run.nextAnswer;
    const RequestSeen* request = seen < run.requests.size() ? &run.requests[seen] : nullptr;
    return &madeAnswers.emplace_back((*answerSource)(requestKind, request));
  }
  if (run.answers == nullptr || run.nextAnswer >= run.answers->size()) {
    entry.outcome = AnswerMet::Outcome::Missing;
    return nullptr;
  }
  return &(*run.answers)[run.nextAnswer++];
}

int32_t HostCore::reqData(const xp::ReqDesc* r) {
  HostCall call(*this, "ReqData", {word(r)});
  uint32_t result = nextCookie(0x52440000u);
  if (run.cmdEnds > 0 || !run.active || run.about) {
    // After the end, outside a run, or from the about entry: nothing is asked.
    if (run.about) violate(Rule::AboutNoRequest, "it called ReqData");
    return call.ret(static_cast<int32_t>(result));
  }
  noteExit(result);
  if (r == nullptr) {
    violate(Rule::ReqDataNeedsRequest, "it was given 0");
    return call.ret(static_cast<int32_t>(result));
  }
  PendingRequest p = recordRequest(r);
  if (options.timing == NextTiming::AfterReturn) {
    run.pending = p;  // answered once the handler or step has returned (drivePending)
  } else if (run.framesCalled >= options.maxCalls) {
    run.stopped = true;
    violate(Rule::RunEnds,
            "it was cut off after " + std::to_string(options.maxCalls) + " handler and step calls");
  } else {
    call.ret(static_cast<int32_t>(result));  // known before the step runs
    answerRequest(p);
  }
  return call.ret(static_cast<int32_t>(result));
}

PendingRequest HostCore::recordRequest(const xp::ReqDesc* r) {
  // What the host takes now is the request's address. Its bytes are noted to
  // tell later whether the module kept them; the record is read again where
  // the module keeps it when the host answers. A request outside the
  // module's image (on its stack, say) is gone by then: the host goes on
  // with the bytes it noted, so the run still ends.
  PendingRequest p{r, kNotNoted};
  if (!checked()) return p;
  RequestSeen seen;
  std::memcpy(seen.bytes.data(), r, seen.bytes.size());
  bool fixed = true;
  if (block != nullptr) checkInModuleData(r, run.requests.size() + 1, &p.request, &fixed);
  run.requests.push_back(std::move(seen));
  run.requestAddresses.push_back(fixed ? p.request : nullptr);
  p.seen = run.requests.size() - 1;
  return p;
}

// A request, its prompt list, the text and the value the list shows, and
// its destination are read (and dest written) when the host answers, after
// the procedure may have returned: none may lie on a stack. This host's
// modules keep them as their own data, in their image, which lives as long
// as the module; elsewhere (the heap) is noted, and serves as long as it
// stays valid and unchanged while the host holds the request.
void HostCore::checkInModuleData(const xp::ReqDesc* r, size_t number, const xp::ReqDesc** kept,
                                   bool* fixed) {
  // One look-up for the block's image; an address in none is taken as in
  // the same image as a block in none.
  const ImageSpan image = moduleImageAt(block);
  auto inImageOfBlock = [&](const void* p) {
    return image.empty() ? moduleImageAt(p).empty() : image.holds(p);
  };
  const std::string which = "request " + std::to_string(number);
  // Whether it lies on a stack (and, given inImage, whether in the image).
  auto place = [&](const void* p, const std::string& what, bool* inImage = nullptr) {
    if (onThreadStack(p)) {
      violate(Rule::RequestOnStack,
              which + (what.empty() ? "" : ": its " + what) + " lies on the stack");
      return true;
    }
    const bool in = inImageOfBlock(p);
    if (inImage != nullptr) *inImage = in;
    if (!in)
      violate(Rule::RequestInModule,
              which + (what.empty() ? "" : ": its " + what) + " lies outside the module's image");
    return false;
  };
  if (place(r, {}, fixed)) {
    *kept = nullptr;  // gone once the procedure returns: go on with the bytes noted
    *fixed = false;
    return;
  }
  xp::ReqDesc req;
  std::memcpy(&req, r, sizeof req);
  if (req.dest != nullptr) place(req.dest, "dest");
  if (req.prompt == nullptr || place(req.prompt, "prompt list")) return;
  xp::PromptList list;
  std::memcpy(&list, req.prompt, sizeof list);
  if (list.text != nullptr) place(list.text, "prompt text");
}

void HostCore::answerRequest(const PendingRequest& p) {
  xp::ReqDesc req;
  if (p.seen == kNotNoted) {  // a lean run: no checks
    std::memcpy(&req, p.request, sizeof req);
  } else if (p.request != nullptr) {
    std::memcpy(&req, p.request, sizeof req);
    if (std::memcmp(&req, run.requests[p.seen].bytes.data(), sizeof req) != 0)
      violate(Rule::RequestUnchanged,
              "request " + std::to_string(p.seen + 1) + " changed before it was answered");
  } else {
    std::memcpy(&req, run.requests[p.seen].bytes.data(), sizeof req);
  }
  // A dest on a stack (a break, reported when the request was made) is the
  // dead frame of a procedure that has returned, now the host's own stack.
  if (p.seen != kNotNoted && options.timing == NextTiming::AfterReturn && req.dest != nullptr &&
      onThreadStack(req.dest))
    req.dest = answerWithoutPlace.data();
  if (p.seen != kNotNoted) {
    RequestSeen& seen = run.requests[p.seen];
    FormattedList f = formatList(req.prompt);
    seen.promptText = f.text;
    seen.arg = f.arg;
    seen.shown = f.shown;
    seen.shownValue = f.value;
    if (!f.problem.empty()) violate(Rule::PromptCannotShow, f.problem);
    if (req.size != static_cast<int32_t>(xp::request::kSize) || req.tag != xp::request::kTagValue)
      violate(Rule::RequestSizeTag,
              "size " + std::to_string(req.size) + ", tag " + std::to_string(req.tag));
  }

  // Between a request and its step: a pick's record is where it now lies.
  if (options.recordMoves == RecordMoves::AlsoAtRequests && !scan.active) moveRecords();
  int32_t flag = storeAnswer(req, p.seen);
  if (req.next == nullptr) {
    violate(Rule::RequestNamesNext, "next is 0: the run cannot go on");
    return;
  }
  callStep(req.next, flag);
}

int32_t HostCore::storeAnswer(const xp::ReqDesc& req, size_t seen) {
  size_t met = 0;
  const Answer* a = takeAnswer(req.kind, seen, &met);
  if (a == nullptr) {
    violateByAnswer(Rule::TooFewAnswers, "request " + std::to_string(seen + 1), met);
    return 1;
  }
  if (!a->suits(req.kind)) {
    run.answersMet[met].outcome = AnswerMet::Outcome::Refused;
    violateByAnswer(Rule::AnswerUnsuited,
                    std::string(kindName(a->kind)) + " answer for a request of kind " +
                        std::to_string(req.kind) + "; taken as a cancel",
                    met);
    return 1;
  }
  // What each kind of answer does to the host: every kind is named here,
  // so that a new one cannot go unhandled.
  switch (a->kind) {
    case Answer::Kind::Cancel:
      run.answersMet[met].outcome = AnswerMet::Outcome::Cancelled;
      return a->integer != 0 ? a->integer : 1;
    case Answer::Kind::Selection:
      if (req.dest != nullptr) violate(Rule::SelectionDestZero, "nothing was stored there");
      keepSelection();
      drawing.selection.set(a->selection);
      return 0;
    case Answer::Kind::Color:  // the colour dialog's, which suits no request
      return 1;
    case Answer::Kind::Typed:
    case Answer::Kind::Integer:
    case Answer::Kind::Real:
    case Answer::Kind::Text:
    case Answer::Kind::RawBytes:
    case Answer::Kind::Pick:
      break;
  }
  // The rest are stored at dest.
  if (req.dest == nullptr) {
    violate(Rule::RequestWithoutDest, std::string(kindName(a->kind)) + " answer not stored");
    return 0;
  }
  if (a->kind == Answer::Kind::Typed) return storeTyped(req, *a, seen, met);
  writeAnswer(static_cast<uint8_t*>(req.dest), *a, req.flags);
  return 0;
}

int32_t HostCore::storeTyped(const xp::ReqDesc& req, const Answer& a, size_t seen, size_t met) {
  std::string why;
  std::optional<uint32_t> typed = readTypedFor(req.kind, a.text, &why);
  if (!typed) {
    std::string request = !checked() ? std::string("a request")
                                     : "request " + std::to_string(seen + 1) + " (\"" +
                                           run.requests[seen].shown + "\")";
    violateByAnswer(Rule::AnswerUnsuited,
                    "typed answer \"" + a.text + "\" for " + request + " of kind " +
                        std::to_string(req.kind) + ": " + why + "; taken as a cancel",
                    met, why);
    run.answersMet[met].outcome = AnswerMet::Outcome::Refused;
    return 1;
  }
  keepModuleBytes(req.dest, 4);
  std::memcpy(req.dest, &*typed, 4);
  return 0;
}

void HostCore::writeAnswer(uint8_t* dest, const Answer& a, uint32_t flags) {
  switch (a.kind) {
    case Answer::Kind::Integer:
      keepModuleBytes(dest, 4);
      std::memcpy(dest, &a.integer, 4);
      break;
    case Answer::Kind::Real:
      keepModuleBytes(dest, 4);
      std::memcpy(dest, &a.realBits, 4);
      break;
    case Answer::Kind::Text: {
      size_t n = std::min(a.text.size(), textLimit(flags));
      keepModuleBytes(dest, n + 1);
      std::memcpy(dest, a.text.data(), n);
      dest[n] = 0;
      break;
    }
    case Answer::Kind::RawBytes: {
      // As is, without NUL, but no further than the buffer the host
      // writes a text into: the longest text and its NUL.
      size_t n = std::min(a.text.size(), textLimit(flags) + 1);
      keepModuleBytes(dest, n);
      std::memcpy(dest, a.text.data(), n);
      break;
    }
    case Answer::Kind::Pick: {
      void* rec = nullptr;
      if (a.pick) {
        std::optional<uint32_t> slot = drawing.slotOf(*a.pick);
        if (slot && drawing.slots[*slot].live) {
          keepRecord(*slot);  // the module may write the record it is handed
          rec = drawing.slots[*slot].record;
          recordsHandedOut = true;
        }
      }
      keepModuleBytes(dest, sizeof rec);
      std::memcpy(dest, &rec, sizeof rec);
      break;
    }
    case Answer::Kind::Cancel:  // storeAnswer has answered these itself
    case Answer::Kind::Selection:
    case Answer::Kind::Typed:
    case Answer::Kind::Color:  // the colour dialog's, never a request's
      break;
  }
}

void HostCore::checkRequestsUnchanged() {
  for (size_t i = 0; i < run.requests.size(); ++i) {
    const xp::ReqDesc* r = run.requestAddresses[i];
    if (r == nullptr) continue;  // not the module's: already reported
    const RequestSeen& seen = run.requests[i];
    std::string which = "request " + std::to_string(i + 1);
    if (std::memcmp(r, seen.bytes.data(), seen.bytes.size()) != 0) {
      violate(Rule::RequestsFixed, which + " changed");
      continue;
    }
    if (seen.shown.empty() && seen.promptText.empty() && !seen.arg) continue;  // never shown
    xp::ReqDesc req;
    std::memcpy(&req, r, sizeof req);
    FormattedList f = formatList(req.prompt);
    bool argSame = f.arg.has_value() == seen.arg.has_value() &&
                   (!f.arg || std::memcmp(&*f.arg, &*seen.arg, sizeof(xp::FmtArg)) == 0);
    if (f.text != seen.promptText || !argSame) {
      violate(Rule::RequestsFixed, which + ": its prompt list changed");
      continue;
    }
    // And as an earlier run left the request at this address.
    auto [kept, fresh] = requestsKept.try_emplace(r);
    KeptRequest now{seen.bytes, seen.promptText, seen.arg};
    if (!fresh) {
      const KeptRequest& was = kept->second;
      bool argWas = was.arg.has_value() == now.arg.has_value() &&
                    (!now.arg || std::memcmp(&*now.arg, &*was.arg, sizeof(xp::FmtArg)) == 0);
      if (was.bytes != now.bytes)
        violate(Rule::RequestsFixed, which + " differs from what an earlier run took there");
      else if (was.promptText != now.promptText || !argWas)
        violate(Rule::RequestsFixed,
                which + ": its prompt list differs from what an earlier run showed");
    }
    kept->second = std::move(now);
  }
}

int32_t HostCore::cmdEnd() {
  HostCall call(*this, "CmdEnd", {});
  uint32_t result = nextCookie(0x43450000u);
  if (run.about) {
    violate(Rule::AboutNoRequest, "it called CmdEnd");
    return call.ret(static_cast<int32_t>(result));
  }
  if (run.active) {
    // A CmdEnd after the first is already a call after CmdEnd.
    if (++run.cmdEnds == 1) noteExit(result);
    if (!run.frames.empty()) run.frames.back().endedRun = true;
  }
  return call.ret(static_cast<int32_t>(result));
}

int32_t HostCore::formSt(const xp::PromptList* list, char* out) {
  HostCall call(*this, "FormSt", {word(list), word(out)});
  uint32_t result = nextCookie(0x46530000u);
  FormattedList f = formatList(list);
  if (!f.problem.empty()) violate(Rule::TextCannotFormat, f.problem);
  if (checked()) run.formatted.push_back({f.text, f.arg, f.shown});
  bool about = run.active && run.about;
  if (reinterpret_cast<uintptr_t>(out) == xp::kFormStShow) {
    messages.push_back(f.shown);
    if (about) noteExit(result);
  } else if (about) {
    violate(Rule::AboutFormStShows, "it gave an output buffer");
  } else if (out == nullptr) {
    violate(Rule::FormStNeedsOutput, "it was given 0");
  } else {
    size_t n = std::min(f.shown.size(), kFormStOutput - 1);
    std::memcpy(out, f.shown.data(), n);
    out[n] = 0;
  }
  return call.ret(static_cast<int32_t>(result));
}

int32_t HostCore::getColorNr() {
  HostCall call(*this, "GetColorNr", {});
  size_t met = 0;
  const Answer* a = takeAnswer(kColorDialog, kNoRequest, &met);
  if (a == nullptr) {
    violateByAnswer(Rule::TooFewAnswers, "GetColorNr found none", met);
    return call.ret(-1);
  }
  if (a->kind == Answer::Kind::Cancel) {  // the dialog was closed: no colour
    run.answersMet[met].outcome = AnswerMet::Outcome::Cancelled;
    return call.ret(-1);
  }
  if (a->kind != Answer::Kind::Color) {
    run.answersMet[met].outcome = AnswerMet::Outcome::Refused;
    violateByAnswer(Rule::AnswerUnsuited,
                    std::string(kindName(a->kind)) + " answer for GetColorNr; taken as no colour",
                    met);
    return call.ret(-1);
  }
  if (a->curColorAfter) {
    storeAt<int16_t>(drawing.header(), xp::header::kCurColor, *a->curColorAfter);
    showHeaderInTools();  // the host's dialog shows its own choice
  }
  return call.ret(a->integer);
}

int32_t HostCore::setVar(const char* name, const char* value) {
  HostCall call(*this, "SetVar", {word(name), word(value)});
  if (name == nullptr || value == nullptr) {
    violate(Rule::SetVarNeedsNameValue, "one of them is 0");
    return call.ret(0);
  }
  // A name without NUL is what the host itself wrote into a full buffer (a
  // text answer is cut to fit, raw bytes are not): it is read no further.
  std::string n = readText(name, kVariableName);
  std::string v = readText(value, kVariableValue);
  keepVariable(n);
  drawing.variables[n] = v;
  return call.ret(1);
}

int32_t HostCore::errorBox(const char* message) {
  HostCall call(*this, "ErrorBox", {word(message)});
  messages.push_back(readText(message, kMessage));
  return call.ret(1);
}

}  // namespace standin
