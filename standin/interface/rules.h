// Every rule the stand-in host checks, as one list: its name, whose fault a
// break is, its severity (a break, or a note of a convention), and the
// message that names it. The list gives the Rule enum, the
// message table and, through the fault, the tool's exit code (a plug-in's
// break is exit 3, a script's is a bad line, exit 2). Callers test the rule,
// never the text of its message.
//
// A new rule goes in the group where it is checked; what else it needs is
// "Adding a rule of the host" in README.md.
#pragma once

#include <cstddef>

namespace standin {

// Plugin: the module broke the host interface. Script: the answers handed to
// the run did not fit it (the tool's script, a test's answers).
enum class Fault { Plugin, Script };

// Break: a host needs the rule kept; a break fails the module. Note: a
// convention of how modules for this host are written, which a module may
// leave for a sound way of its own; it is reported, and fails nothing.
enum class Severity { Break, Note };

// X(name, fault, severity, message)
#define STANDIN_RULES(X)                                                                            \
  /* ---- loading and registration ---- */                                                          \
  X(CallOutsideRun, Plugin, Break,                                                                  \
    "a host call outside a command run (only XPRegCmd and XPUnregCmd belong there)")                \
  X(RegistrationInRun, Plugin, Break,                                                               \
    "XPRegCmd and XPUnregCmd belong to loading and unloading, not to a command run")                \
  X(RegWithoutBlock, Plugin, Break, "XPRegCmd needs a registration block")                          \
  X(RegTwice, Plugin, Break, "XPRegCmd while the plug-in is registered")                            \
  X(UnregWithoutReg, Plugin, Break, "XPUnregCmd without a registration")                            \
  X(UnregOtherBlock, Plugin, Break, "XPUnregCmd is given the block that XPRegCmd took")             \
  X(NotRegistered, Plugin, Break, "no plug-in is registered")                                       \
  X(AttachSucceeds, Plugin, Break, "the entry point returns non-zero (success) at process attach")  \
  X(UnregAtDetach, Plugin, Break,                                                                   \
    "the module withdraws its commands with XPUnregCmd at process detach")                          \
  X(ThreadNoticeQuiet, Plugin, Break,                                                               \
    "the entry point calls no host operation at thread attach or thread detach")                    \
  X(BlockInModule, Plugin, Break,                                                                   \
    "the registration block, its name list, its handler table and its handlers lie in the "         \
    "module's image")                                                                               \
  X(BlockHasLists, Plugin, Break,                                                                   \
    "the registration block points at a name list and a handler table")                             \
  X(NameListEnds, Plugin, Break,                                                                    \
    "the name list ends with an empty name, inside the module's image")                             \
  X(CommandNameText, Plugin, Break,                                                                 \
    "a command name is printable ASCII without blanks, ended by NUL")                               \
  X(CommandsGiven, Plugin, Break, "the name list names at least one command")                       \
  X(HandlerForEveryName, Plugin, Break,                                                             \
    "every command name has its handler: entry i of the handler table for the i-th name")           \
  X(AboutEntryGiven, Plugin, Break, "entry 0 of the handler table is the about entry")              \
  X(NoSuchCommand, Script, Break, "no such command")                                                \
  X(SelfModuleAtRegistration, Plugin, Break,                                                        \
    "selfModule holds the module's instance when XPRegCmd is called")                               \
  X(SelfModuleKept, Plugin, Break,                                                                  \
    "selfModule keeps the module's instance until the module is unloaded")                          \
  /* ---- handlers and steps ---- */                                                                \
  X(CallAfterCmdEnd, Plugin, Break, "a host call after CmdEnd")                                     \
  X(CallAfterExit, Plugin, Break, "a host call after the ReqData or CmdEnd of its handler or step") \
  X(OneExitCall, Plugin, Break, "a handler or step must make exactly one ReqData or CmdEnd call")   \
  X(ReturnsExitResult, Plugin, Break,                                                               \
    "a handler or step must return the result of its ReqData or CmdEnd")                            \
  X(Stdcall, Plugin, Break, "a procedure the host calls pops its own arguments (stdcall)")          \
  X(RunEnds, Plugin, Break, "a command run must end")                                               \
  X(CancelEndsRun, Plugin, Break,                                                                   \
    "a step called with a cancel calls CmdEnd and nothing else")                                    \
  /* consequences, reported only when no other break of the run explains them */                    \
  X(RunEndsWithCmdEnd, Plugin, Break, "a command run must end with CmdEnd")                         \
  X(OneCmdEnd, Plugin, Break, "a command run must end with exactly one CmdEnd")                     \
  X(NothingPending, Plugin, Break, "a run must end with no request pending")                        \
  /* ---- the about entry ---- */                                                                   \
  X(AboutCallAfterFormSt, Plugin, Break, "a host call after the about entry's FormSt")              \
  X(AboutFormStOnce, Plugin, Break, "the about entry must call FormSt with output 3 exactly once")  \
  X(AboutReturnsFormSt, Plugin, Break, "the about entry must return FormSt's result")               \
  X(AboutNoRequest, Plugin, Break, "the about entry calls neither ReqData nor CmdEnd")              \
  X(AboutFormStShows, Plugin, Break, "the about entry calls FormSt with output 3")                  \
  /* ---- requests and texts ---- */                                                                \
  X(ReqDataNeedsRequest, Plugin, Break, "ReqData needs a request")                                  \
  X(RequestSizeTag, Plugin, Break, "a request has size 49 and tag 2")                               \
  X(RequestOnStack, Plugin, Break,                                                                  \
    "a request is not on a stack: the host reads it after its procedure has returned")              \
  X(RequestInModule, Plugin, Note,                                                                  \
    "a request lies in the module's data, where it stays while the host holds it")                  \
  X(RequestUnchanged, Plugin, Break, "a request stays unchanged while the host holds it")           \
  X(RequestsFixed, Plugin, Break, "the module's requests and prompt lists are fixed data")          \
  X(PromptCannotShow, Plugin, Break, "a prompt the host cannot show")                               \
  X(SelectionDestZero, Plugin, Break, "a selection request has dest 0")                             \
  X(RequestWithoutDest, Plugin, Break, "a request without dest")                                    \
  X(RequestNamesNext, Plugin, Break, "a request names its next step")                               \
  X(TextCannotFormat, Plugin, Break, "a text the host cannot format")                               \
  X(FormStNeedsOutput, Plugin, Break, "FormSt needs an output buffer")                              \
  X(SetVarNeedsNameValue, Plugin, Break, "SetVar needs a name and a value")                         \
  X(TooFewAnswers, Script, Break, "the command asked for more answers than the script has")         \
  X(AnswerUnsuited, Script, Break, "a scripted answer does not suit its request")                   \
  X(AnswersLeftOver, Script, Break, "the script has answers the command never asked for")           \
  /* ---- entities and scans ---- */                                                                \
  X(ScanOnlyOps, Plugin, Break,                                                                     \
    "only EUndraw, EDraw, DLSelect, DLClone and DLErase may be called inside a scan procedure")     \
  X(NoNestedScan, Plugin, Break, "no DLScan inside a scan procedure")                               \
  X(ScanNeedsProc, Plugin, Break, "DLScan needs a scan procedure")                                  \
  X(ScanFirstArgZero, Plugin, Break, "DLScan's first argument is 0")                                \
  X(ScanReturnsZero, Plugin, Break, "a scan procedure returns 0")                                   \
  X(ScanRecordOnly, Plugin, Break,                                                                  \
    "inside a scan, entity operations are for the record handed out (or its clone) only")           \
  X(NotARecord, Plugin, Break, "an entity operation on an address that is no entity record")        \
  X(ErasedEntity, Plugin, Break, "an entity operation on an erased entity")                         \
  X(ReplacedRecord, Plugin, Break,                                                                  \
    "an entity operation on a record that DLClone replaced (it now belongs to the undo step)")      \
  X(StaleRecord, Plugin, Break,                                                                     \
    "an entity operation on a record that is not the entity's present record")                      \
  X(CloneOutsideUndo, Plugin, Break, "DLClone outside an undo step")                                \
  X(IBlkSvcArgs, Plugin, Break, "IBlkSVC takes 3, 3 and the layer block")                           \
  /* ---- after every run ---- */                                                                   \
  X(HostByteChanged, Plugin, Break, "a host-owned byte changed")                                    \
  X(ScreenStale, Plugin, Break, "screen does not show the entity as its record stands")             \
  X(ToolsShowHeader, Plugin, Break,                                                                 \
    "the tools show the header as it stands: UpdScreenTools after the header is written")           \
  X(KeptRecordWritten, Plugin, Break,                                                               \
    "a record kept for undo was written after DLClone or DLErase took it")                          \
  /* ---- checked by the validator (orvel-host check), which undoes every undoable run ---- */      \
  X(UndoRestores, Plugin, Break, "undo must restore the drawing as it was before the run")          \
  /* ---- the host's process: the validator runs each command in a process of its own ---- */       \
  X(ModuleCrashed, Plugin, Break, "the module must not crash the host's process")                   \
  X(ModuleEndedProcess, Plugin, Break, "the module must not end the host's process")                \
  X(RunTimedOut, Plugin, Break,                                                                     \
    "a handler, step, scan procedure or entry point must return (within the time-out)")

enum class Rule {
#define STANDIN_RULE_NAME(name, fault, severity, message) name,
  STANDIN_RULES(STANDIN_RULE_NAME)
#undef STANDIN_RULE_NAME
};

inline constexpr Rule kAllRules[] = {
#define STANDIN_RULE_ENTRY(name, fault, severity, message) Rule::name,
    STANDIN_RULES(STANDIN_RULE_ENTRY)
#undef STANDIN_RULE_ENTRY
};
inline constexpr size_t kRuleCount = sizeof kAllRules / sizeof kAllRules[0];

// The message that names the rule.
constexpr const char* ruleMessage(Rule r) {
  constexpr const char* kMessages[] = {
#define STANDIN_RULE_MESSAGE(name, fault, severity, message) message,
      STANDIN_RULES(STANDIN_RULE_MESSAGE)
#undef STANDIN_RULE_MESSAGE
  };
  return kMessages[static_cast<size_t>(r)];
}

// The rule's name in the list ("OneExitCall").
constexpr const char* ruleName(Rule r) {
  constexpr const char* kNames[] = {
#define STANDIN_RULE_STRING(name, fault, severity, message) #name,
      STANDIN_RULES(STANDIN_RULE_STRING)
#undef STANDIN_RULE_STRING
  };
  return kNames[static_cast<size_t>(r)];
}

constexpr Fault ruleFault(Rule r) {
  constexpr Fault kFaults[] = {
#define STANDIN_RULE_FAULT(name, fault, severity, message) Fault::fault,
      STANDIN_RULES(STANDIN_RULE_FAULT)
#undef STANDIN_RULE_FAULT
  };
  return kFaults[static_cast<size_t>(r)];
}

constexpr Severity ruleSeverity(Rule r) {
  constexpr Severity kSeverities[] = {
#define STANDIN_RULE_SEVERITY(name, fault, severity, message) Severity::severity,
      STANDIN_RULES(STANDIN_RULE_SEVERITY)
#undef STANDIN_RULE_SEVERITY
  };
  return kSeverities[static_cast<size_t>(r)];
}

}  // namespace standin
