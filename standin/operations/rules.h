// Every rule the stand-in host checks, as one list: its name, whose fault a
// break is, and the message that names it. The list gives the Rule enum, the
// message table and, through the fault, the tool's exit code (a plug-in's
// break is exit 3, a script's is a bad line, exit 2). Callers test the rule,
// never the text of its message.
//
// Adding a rule: 1. add its line here, in the group where it is checked;
// 2. report it with Host::Impl::violate(Rule::Name, detail); 3. for a
// plug-in's rule, add a module that breaks it and only it under
// tests/misbehaving/ and its row to the table in misbehaving_test.cpp.
#pragma once

#include <cstddef>

namespace standin {

// Plugin: the module broke the host interface. Script: the answers handed to
// the run did not fit it (the tool's script, a test's answers).
enum class Fault { Plugin, Script };

// X(name, fault, message)
#define STANDIN_RULES(X)                                                                           \
  /* ---- loading and registration ---- */                                                         \
  X(CallOutsideRun, Plugin,                                                                        \
    "a host call outside a command run (only XPRegCmd and XPUnregCmd belong there)")               \
  X(RegistrationInRun, Plugin,                                                                     \
    "XPRegCmd and XPUnregCmd belong to loading and unloading, not to a command run")               \
  X(RegWithoutBlock, Plugin, "XPRegCmd needs a registration block")                                \
  X(RegTwice, Plugin, "XPRegCmd while the plug-in is registered")                                  \
  X(UnregWithoutReg, Plugin, "XPUnregCmd without a registration")                                  \
  X(UnregOtherBlock, Plugin, "XPUnregCmd is given the block that XPRegCmd took")                   \
  X(NotRegistered, Plugin, "no plug-in is registered")                                             \
  X(AttachSucceeds, Plugin, "the entry point returns non-zero (success) at process attach")        \
  X(UnregAtDetach, Plugin, "the module withdraws its commands with XPUnregCmd at process detach")  \
  X(ThreadNoticeQuiet, Plugin,                                                                     \
    "the entry point calls no host operation at thread attach or thread detach")                   \
  X(BlockInModule, Plugin,                                                                         \
    "the registration block, its name list, its handler table and its handlers lie in the "       \
    "module's image")                                                                              \
  X(BlockHasLists, Plugin, "the registration block points at a name list and a handler table")     \
  X(NameListEnds, Plugin, "the name list ends with an empty name, inside the module's image")      \
  X(CommandNameText, Plugin, "a command name is printable ASCII without blanks, ended by NUL")     \
  X(CommandsGiven, Plugin, "the name list names at least one command")                             \
  X(HandlerForEveryName, Plugin,                                                                   \
    "every command name has its handler: entry i of the handler table for the i-th name")         \
  X(AboutEntryGiven, Plugin, "entry 0 of the handler table is the about entry")                    \
  X(NoSuchCommand, Script, "no such command")                                                      \
  X(SelfModuleAtRegistration, Plugin,                                                              \
    "selfModule holds the module's instance when XPRegCmd is called")                              \
  X(SelfModuleKept, Plugin, "selfModule keeps the module's instance until the module is unloaded") \
  /* ---- handlers and steps ---- */                                                               \
  X(CallAfterCmdEnd, Plugin, "a host call after CmdEnd")                                           \
  X(CallAfterExit, Plugin, "a host call after the ReqData or CmdEnd of its handler or step")       \
  X(OneExitCall, Plugin, "a handler or step must make exactly one ReqData or CmdEnd call")         \
  X(ReturnsExitResult, Plugin,                                                                     \
    "a handler or step must return the result of its ReqData or CmdEnd")                           \
  X(Stdcall, Plugin, "a procedure the host calls pops its own arguments (stdcall)")                \
  X(RunEnds, Plugin, "a command run must end")                                                     \
  /* consequences, reported only when no other break of the run explains them */                   \
  X(RunEndsWithCmdEnd, Plugin, "a command run must end with CmdEnd")                               \
  X(OneCmdEnd, Plugin, "a command run must end with exactly one CmdEnd")                           \
  X(NothingPending, Plugin, "a run must end with no request pending")                              \
  /* ---- the about entry ---- */                                                                  \
  X(AboutCallAfterFormSt, Plugin, "a host call after the about entry's FormSt")                    \
  X(AboutFormStOnce, Plugin, "the about entry must call FormSt with output 3 exactly once")        \
  X(AboutReturnsFormSt, Plugin, "the about entry must return FormSt's result")                     \
  X(AboutNoRequest, Plugin, "the about entry calls neither ReqData nor CmdEnd")                    \
  X(AboutFormStShows, Plugin, "the about entry calls FormSt with output 3")                        \
  /* ---- requests and texts ---- */                                                               \
  X(ReqDataNeedsRequest, Plugin, "ReqData needs a request")                                        \
  X(RequestSizeTag, Plugin, "a request has size 49 and tag 2")                                     \
  X(RequestInModule, Plugin,                                                                       \
    "a request lies in the module's data, where it stays while the host holds it")                 \
  X(RequestUnchanged, Plugin, "a request stays unchanged while the host holds it")                 \
  X(RequestsFixed, Plugin, "the module's requests and prompt lists are fixed data")                \
  X(PromptCannotShow, Plugin, "a prompt the host cannot show")                                     \
  X(SelectionDestZero, Plugin, "a selection request has dest 0")                                   \
  X(RequestWithoutDest, Plugin, "a request without dest")                                          \
  X(RequestNamesNext, Plugin, "a request names its next step")                                     \
  X(TextCannotFormat, Plugin, "a text the host cannot format")                                     \
  X(FormStNeedsOutput, Plugin, "FormSt needs an output buffer")                                    \
  X(SetVarNeedsNameValue, Plugin, "SetVar needs a name and a value")                               \
  X(TooFewAnswers, Script, "the command asked for more answers than the script has")               \
  X(AnswerUnsuited, Script, "a scripted answer does not suit its request")                         \
  X(AnswersLeftOver, Script, "the script has answers the command never asked for")                 \
  /* ---- entities and scans ---- */                                                               \
  X(ScanOnlyOps, Plugin,                                                                           \
    "only EUndraw, EDraw, DLSelect, DLClone and DLErase may be called inside a scan procedure")    \
  X(NoNestedScan, Plugin, "no DLScan inside a scan procedure")                                     \
  X(ScanNeedsProc, Plugin, "DLScan needs a scan procedure")                                        \
  X(ScanFirstArgZero, Plugin, "DLScan's first argument is 0")                                      \
  X(ScanReturnsZero, Plugin, "a scan procedure returns 0")                                         \
  X(ScanRecordOnly, Plugin,                                                                        \
    "inside a scan, entity operations are for the record handed out (or its clone) only")          \
  X(NotARecord, Plugin, "an entity operation on an address that is no entity record")              \
  X(ErasedEntity, Plugin, "an entity operation on an erased entity")                               \
  X(ReplacedRecord, Plugin,                                                                        \
    "an entity operation on a record that DLClone replaced (it now belongs to the undo step)")     \
  X(StaleRecord, Plugin,                                                                           \
    "an entity operation on a record that is not the entity's present record")                     \
  X(CloneOutsideUndo, Plugin, "DLClone outside an undo step")                                      \
  X(IBlkSvcArgs, Plugin, "IBlkSVC takes 3, 3 and the layer block")                                 \
  /* ---- after every run ---- */                                                                  \
  X(HostByteChanged, Plugin, "a host-owned byte changed")                                          \
  X(ScreenStale, Plugin, "screen does not show the entity as its record stands")                   \
  X(ToolsShowHeader, Plugin,                                                                       \
    "the tools show the header as it stands: UpdScreenTools after the header is written")          \
  X(KeptRecordWritten, Plugin,                                                                     \
    "a record kept for undo was written after DLClone or DLErase took it")                         \
  /* ---- checked by the validator (orvel-host check), which undoes every undoable run ---- */     \
  X(UndoRestores, Plugin, "undo must restore the drawing as it was before the run")               \
  /* ---- the host's process: the validator runs each command in a process of its own ---- */      \
  X(ModuleCrashed, Plugin, "the module must not crash the host's process")                        \
  X(ModuleEndedProcess, Plugin, "the module must not end the host's process")                     \
  X(RunTimedOut, Plugin,                                                                           \
    "a handler, step, scan procedure or entry point must return (within the time-out)")

// The enumerators have no explicit values, so each rule's number is its position in STANDIN_RULES,
// counted from 0: CallOutsideRun is 0, RegistrationInRun 1, RegWithoutBlock 2, RegTwice 3. The
// functions below use that number as an array index. A line added in the middle of the list moves
// every later rule up by one. This stays consistent here because the enum and the tables are all
// expanded from the same list, but a number stored elsewhere would then mean a different rule.
enum class Rule {
// Each list line becomes one enumerator, and its fault and message are dropped. The comma belongs
// to the macro, since the list has no separators between its X(...) entries; the one left after
// the last rule is allowed in an enum and in an array initializer. The name must be a valid
// identifier, unique in the list: a duplicate would be a second enumerator of the same name and
// would not compile.
#define STANDIN_RULE_NAME(name, fault, message) name,
  // The list is handed the name of a macro and applies it to every line, so that macro must be
  // defined before this point and can be undefined right after it. Commas inside a message do not
  // split the arguments, because a string literal is a single token; a message written as two
  // adjacent literals, as for BlockInModule, is likewise one argument and is joined into one
  // string.
  STANDIN_RULES(STANDIN_RULE_NAME)
#undef STANDIN_RULE_NAME
};

// The rules as values, for code that has to loop over them, since an enum cannot be iterated by
// itself. The entries come in the order of the enum, so kAllRules[i] is the rule with number i;
// kAllRules[3], for example, is Rule::RegTwice. The array takes its length from the expansion and
// needs no edit when a rule is added. Being inline, it is one object shared by all the translation
// units that include this header.
inline constexpr Rule kAllRules[] = {
#define STANDIN_RULE_ENTRY(name, fault, message) Rule::name,
    STANDIN_RULES(STANDIN_RULE_ENTRY)
#undef STANDIN_RULE_ENTRY
};
// Dividing the size of the whole array by that of one element gives the number of list lines,
// worked out at compile time. Rule numbers start at 0 and have no gaps, so the valid ones run from
// 0 to kRuleCount - 1, and an array of kRuleCount elements can be indexed by rule.
inline constexpr size_t kRuleCount = sizeof kAllRules / sizeof kAllRules[0];

// The message that names the rule.
constexpr const char* ruleMessage(Rule r) {
  // The table is local to the function, but its elements point to string literals, which live as
  // long as the program. The returned pointer therefore stays valid after the call, and the caller
  // must not free it.
  constexpr const char* kMessages[] = {
#define STANDIN_RULE_MESSAGE(name, fault, message) message,
      STANDIN_RULES(STANDIN_RULE_MESSAGE)
#undef STANDIN_RULE_MESSAGE
  };
  // The cast is needed because an enum class does not convert to an integer by itself.
  // Rule::RegTwice has number 3 and so yields "XPRegCmd while the plug-in is registered". The
  // index is not checked: r must be one of the listed rules, not a value cast from an arbitrary
  // integer. In a constant expression an index outside the table is a compile error; at run time
  // it is undefined behaviour.
  return kMessages[static_cast<size_t>(r)];
}

// The rule's name in the list ("OneExitCall").
constexpr const char* ruleName(Rule r) {
  // The # operator turns the identifier itself into a string literal, so the text cannot drift
  // from the enumerator's spelling. Renaming a rule in the list therefore also changes the string
  // returned here, which matters to anything that compares or stores it.
  constexpr const char* kNames[] = {
#define STANDIN_RULE_STRING(name, fault, message) #name,
      STANDIN_RULES(STANDIN_RULE_STRING)
#undef STANDIN_RULE_STRING
  };
  // The same lookup by position as in ruleMessage, with the same precondition on r: number 2 gives
  // "RegWithoutBlock".
  return kNames[static_cast<size_t>(r)];
}

// The fault is a fixed property of the rule, read from the second column of the list; the details
// of a particular break play no part. Four rules are the script's fault: NoSuchCommand,
// TooFewAnswers, AnswerUnsuited and AnswersLeftOver. The others are the plug-in's.
constexpr Fault ruleFault(Rule r) {
  // This is the only expansion that uses the fault column, so it is here that a misspelt fault
  // stops the build. The macro's parameter is the lower-case word alone: for a Plugin line,
  // Fault::fault becomes Fault::Plugin, while the capitalised type name is left as it is. A new
  // kind of fault has to be added to the Fault enum before a list line can use it.
  constexpr Fault kFaults[] = {
#define STANDIN_RULE_FAULT(name, fault, message) Fault::fault,
      STANDIN_RULES(STANDIN_RULE_FAULT)
#undef STANDIN_RULE_FAULT
  };
  // Rule::NoSuchCommand is the eighteenth line of the list, so its number is 17 and element 17
  // gives Fault::Script; its neighbours on both sides give Fault::Plugin. Moving a line within the
  // list keeps its fault, because the rule's number and its table entry move together.
  return kFaults[static_cast<size_t>(r)];
}

}  // namespace standin
