// The module writer's header (examples/module/dfx_module.h, in the Windows
// tool package) against the host's own description of the interface
// (standin/interface/): every record's size and offsets, every code, every
// entity field and every operation's shape, each list read from the host's
// one list so that whatever the host adds the header must have. Checked
// while compiling: a difference fails the build.
#include "examples/module/dfx_module.h"

#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "standin/interface/host_operations.h"
#include "standin/interface/host_records.h"
#include "standin/interface/module_entry.h"
#include "standin/model/request_kinds.h"

namespace {

namespace xp = standin::xp;

// ---- records --------------------------------------------------------------
static_assert(sizeof(DfxRegBlock) == xp::regblock::kSize);
// Equal sizes alone would not show two fields of the same size that changed places, so the offsets
// are checked as well.
static_assert(offsetof(DfxRegBlock, cmdNames) == xp::regblock::kCmdNames);
static_assert(offsetof(DfxRegBlock, cmdProcs) == xp::regblock::kCmdProcs);
static_assert(offsetof(DfxRegBlock, selfModule) == xp::regblock::kSelfModule);
static_assert(offsetof(DfxRegBlock, hostModule) == xp::regblock::kHostModule);
static_assert(sizeof(DfxFmtArg) == sizeof(xp::FmtArg));
// The host has a struct of its own for this record, so offsetof is taken on both sides; the
// registration block and the request are held against offset constants.
static_assert(offsetof(DfxFmtArg, fmtCode) == offsetof(xp::FmtArg, fmtCode));
static_assert(offsetof(DfxFmtArg, zero) == offsetof(xp::FmtArg, zero));
static_assert(offsetof(DfxFmtArg, valType) == offsetof(xp::FmtArg, valType));
static_assert(offsetof(DfxFmtArg, decimals) == offsetof(xp::FmtArg, decimals));
// The value has to sit where the host looks for the first argument of a prompt.
static_assert(offsetof(DfxPromptWithValue, arg) == xp::kPromptFirstArg);
// The unary plus turns both sides into plain integers, so that constants from two unrelated enums
// can be compared without a compiler warning.
static_assert(sizeof(DfxRequest) == xp::request::kSize && +DFX_REQUEST_SIZE == +xp::request::kSize);
static_assert(offsetof(DfxRequest, kind) == xp::request::kKind);
static_assert(offsetof(DfxRequest, flags) == xp::request::kFlags);
static_assert(offsetof(DfxRequest, tag) == xp::request::kTag);
static_assert(offsetof(DfxRequest, dest) == xp::request::kDest);
static_assert(offsetof(DfxRequest, prompt) == xp::request::kPrompt);
static_assert(offsetof(DfxRequest, mode) == xp::request::kMode);
static_assert(offsetof(DfxRequest, next) == xp::request::kNext);
static_assert(offsetof(DfxRequest, reserved) == xp::request::kReserved);
// sizeof does not evaluate its operand, so the member can be named without an object.
static_assert(sizeof(DfxRequest::reserved) == xp::request::kReservedBytes);
static_assert(+DFX_REQUEST_TAG == +xp::request::kTagValue);

// ---- codes ----------------------------------------------------------------
static_assert(+DFX_FMT_VALUE == +xp::kFmtValue && +DFX_FMT_DRAWING_UNIT == +xp::kFmtDrawingUnit);
static_assert(+DFX_VAL_FLOAT32 == +xp::kValFloat32 && +DFX_DECIMALS_SHORTEST == +xp::kDecimalsNone);
static_assert(+DFX_FLAG_VARIABLE_NAME == +xp::kFlagVariableName);
static_assert(+DFX_FLAG_LAYER_NAME == +xp::kFlagLayerName);
static_assert(+DFX_TEXT_LAYER_NAME == +xp::kLayerNameText && +DFX_TEXT_OTHER == +xp::kOtherText);
static_assert(+DFX_FORMST_SHOW_OUTPUT == +xp::kFormStShow);
static_assert(+DFX_SCAN_SELECTION_BIT == +xp::kScanSelectionBit);
// These two are whole flag words, not single bits: one must contain the host's selection bit and
// the other must not. Their remaining bits are not compared here.
static_assert((DFX_SCAN_SELECTION & xp::kScanSelectionBit) != 0);
static_assert((DFX_SCAN_ALL & xp::kScanSelectionBit) == 0);
static_assert(+DFX_PROCESS_DETACH == +xp::kProcessDetach && +DFX_PROCESS_ATTACH == +xp::kProcessAttach);
static_assert(+DFX_THREAD_ATTACH == +xp::kThreadAttach && +DFX_THREAD_DETACH == +xp::kThreadDetach);
static_assert(+DFX_TYPE_TEXT == +xp::kEntText && +DFX_TYPE_MPOLY == +xp::kEntMpoly &&
              +DFX_TYPE_NOTE == +xp::kEntNote);
static_assert(+DFX_HDR_CUR_COLOR == +xp::header::kCurColor);
static_assert(+DFX_HDR_CUR_LAYER == +xp::header::kCurLayer);
static_assert(+DFX_HDR_INCHES_PER_UNIT == +xp::header::kInchesPerUnit);
static_assert(+DFX_LAYER_BLOCK == +xp::kLayerInfoBlock);
// These are offsets a module uses to walk the layer block by hand; a wrong one would compile in
// the module and read other bytes, so it has to be caught here.
static_assert(+DFX_LYR_NEXT_LAYER_NR == +xp::layers::kNextLayerNr);
static_assert(+DFX_LYR_FIRST_RECORD == +xp::layers::kFirstRecord);
static_assert(+DFX_LYR_REC_LEN == +xp::layers::kRecLen && +DFX_LYR_LAYER_NR == +xp::layers::kLayerNr);
static_assert(+DFX_LYR_LAYER_FLAGS == +xp::layers::kLayerFlags && +DFX_LYR_NAME == +xp::layers::kName);
static_assert(+DFX_LYR_ENTITIES_MOVED == +xp::layers::kEntitiesMoved);

// Every request kind the host answers is in the header, and no other.
constexpr int32_t kKitKinds[] = {DFX_ASK_REAL,     DFX_ASK_TEXT,      DFX_ASK_SELECTION,
                                 DFX_ASK_PICK,     DFX_ASK_INTEGER,   DFX_ASK_DISTANCE,
                                 DFX_ASK_COLOR,    DFX_ASK_LAYER,     DFX_ASK_LINE_STYLE,
                                 DFX_ASK_FILL_STYLE};
// Expands the host's list into its bare codes and drops the other columns, so a kind added there
// appears here without an edit.
constexpr int32_t kHostKinds[] = {
#define KIT_HOST_KIND(code, takes, asks, words, name) xp::code,
    STANDIN_REQUEST_KINDS(KIT_HOST_KIND)
#undef KIT_HOST_KIND
};
// Both arrays hold int32_t, so equal byte sizes mean equal counts.
static_assert(sizeof kKitKinds == sizeof kHostKinds, "the header's request kinds are the host's");
// Looks for each host code among the header's, in whatever order they stand. Together with the
// equal count this also rules out an extra kind in the header, as long as the host's codes are
// distinct: n different codes fill all n places.
constexpr bool kindsAgree() {
  for (int32_t k : kHostKinds) {
    bool found = false;
    for (int32_t m : kKitKinds) found = found || k == m;
    if (!found) return false;
  }
  return true;
}
static_assert(kindsAgree(), "the header's request kinds are the host's");

// ---- entity fields, list against list -------------------------------------
struct FieldShape {
  // The common form into which both field lists are brought, so that they can be compared although
  // their macros have different columns.
  const char* name;
  size_t offset, size;
};
// #name turns the field's name into text, so that a renamed field is noticed even where offset and
// size still agree.
constexpr FieldShape kKitFields[] = {
#define KIT_FIELD(ID, name, offset, type) {#name, offset, sizeof(type)},
    DFX_ENTITY_FIELDS(KIT_FIELD)
#undef KIT_FIELD
};
constexpr FieldShape kHostFields[] = {
#define KIT_HOST_FIELD(Id, name, member, offset, Storage, kind, initial) \
  {#name, offset, sizeof(Storage)},
    STANDIN_ENTITY_FIELDS(KIT_HOST_FIELD)
#undef KIT_HOST_FIELD
};
// fieldsAgree() counts by the header's list and uses the same index in the host's, so the two must
// be equally long.
static_assert(sizeof kKitFields / sizeof kKitFields[0] == sizeof kHostFields / sizeof kHostFields[0],
              "the header has every entity field of the host's, and no other");
// Compares characters, since == on two pointers would compare addresses, and std::strcmp cannot be
// relied on in a constant expression. b needs no end test of its own: the loop goes on only while
// both characters are equal and not 0. For "ab" and "abc" it stops at 0 against 'c' and returns
// false.
constexpr bool sameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}
// Compares entry i with entry i, so unlike the request kinds the fields must be listed in the same
// order.
constexpr bool fieldsAgree() {
  for (size_t i = 0; i < sizeof kKitFields / sizeof kKitFields[0]; ++i)
    if (!sameText(kKitFields[i].name, kHostFields[i].name) ||
        kKitFields[i].offset != kHostFields[i].offset || kKitFields[i].size != kHostFields[i].size)
      return false;
  return true;
}
static_assert(fieldsAgree(), "each entity field: the same name, offset and size, in record order");
static_assert(+DFX_ENT_FILL_STYLE == +xp::entity::kFillStyle && +DFX_ENT_STRETCH == +xp::entity::kStretch);

// ---- operations: the same result and parameters as the host's --------------
// The header's record types stand for the host's; every other parameter is
// the same type.
template <class K, class H>
struct Stands : std::is_same<K, H> {};
// This and the next two are the pairs of types that differ by name and still count as the same. A
// new record type passed to an operation needs its own line here, or the check of that operation
// fails.
template <>
struct Stands<DfxRegBlock, xp::RegBlock> : std::true_type {};
template <>
struct Stands<DfxRequest, xp::ReqDesc> : std::true_type {};
template <>
struct Stands<DfxPromptList, xp::PromptList> : std::true_type {};
// Pointers match when both or neither point to const and the types behind them match. So const
// DfxRequest* stands for const xp::ReqDesc*, while DfxRequest* does not. Pointers to pointers are
// taken apart one level at a time.
template <class K, class H>
struct Stands<K*, H*>
    : std::bool_constant<std::is_const_v<K> == std::is_const_v<H> &&
                         Stands<std::remove_cv_t<K>, std::remove_cv_t<H>>::value> {};

// A procedure's address: its calling convention, result and parameters.
template <class F>
struct Signature;
// The convention is part of the pointer's type, so it can be read by choosing a specialisation.
// This needs a target on which DFX_STDCALL makes a distinct type; elsewhere the two
// specialisations would be one defined twice, and the build would stop.
template <class R, class... A>
struct Signature<R(DFX_STDCALL*)(A...)> {
  static constexpr bool stdcall = true;
  using Result = R;
  using Parameters = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  // Kept apart because the convention decides who takes the arguments off the stack: the called
  // function under stdcall, the caller otherwise. A mismatch would upset the stack at run time.
  static constexpr bool stdcall = false;
  using Result = R;
  using Parameters = std::tuple<A...>;
};
template <class K, class H, size_t... I>
constexpr bool sameParameters(std::index_sequence<I...>) {
  // With no parameters the fold over && is true, so operations without arguments match.
  return (Stands<std::tuple_element_t<I, K>, std::tuple_element_t<I, H>>::value && ...);
}
template <class K, class H>
constexpr bool sameShape() {
  using KS = Signature<K>;
  using HS = Signature<H>;
  using KP = typename KS::Parameters;
  using HP = typename HS::Parameters;
  // The counts are compared first, and with if constexpr, because std::tuple_element_t past the
  // end of the shorter tuple would not compile. This way the other branch is not instantiated, and
  // a differing count gives false and the message of the static_assert.
  if constexpr (std::tuple_size_v<KP> != std::tuple_size_v<HP>)
    return false;
  else
    return KS::stdcall == HS::stdcall && Stands<typename KS::Result, typename HS::Result>::value &&
           sameParameters<KP, HP>(std::make_index_sequence<std::tuple_size_v<KP>>());
}

// &::name is the function the module header declares in the global namespace; decltype takes its
// type without a call. The host's type is put together from the list's result, convention and
// parameters, where params brings its own parentheses.
#define KIT_SAME_OPERATION(ret, conv, name, exportName, method, params, args)                  \
  static_assert(sameShape<decltype(&::name), ret(conv*) params>(),                              \
                #name ": the header declares it with the host's convention, result and parameters");
// Pastes the operation's name onto the prefix to choose its check: DLScan gives
// KIT_OPERATION_DLScan, which becomes KIT_SAME_OPERATION and then takes the arguments that follow.
#define KIT_OPERATION(ret, conv, name, exportName, method, params, args) \
  KIT_OPERATION_##name(ret, conv, name, exportName, method, params, args)
// SetPickA is looked up at run time, never imported: the header gives its
// export name and the type of its address.
#define KIT_OPERATION_SetPickA(ret, conv, name, exportName, method, params, args)          \
  static_assert(sameShape<DfxSetPickAProc, ret(conv*) params>(),                          \
                "SetPickA: the header's DfxSetPickAProc");                                 \
  static_assert(sameText(DFX_SET_PICK_A_EXPORT, exportName), "SetPickA's export name");
// From here on, one line for each operation that a module calls directly by its declared name.
#define KIT_OPERATION_XPRegCmd KIT_SAME_OPERATION
#define KIT_OPERATION_XPUnregCmd KIT_SAME_OPERATION
#define KIT_OPERATION_ReqData KIT_SAME_OPERATION
#define KIT_OPERATION_CmdEnd KIT_SAME_OPERATION
#define KIT_OPERATION_FormSt KIT_SAME_OPERATION
#define KIT_OPERATION_SetVar KIT_SAME_OPERATION
#define KIT_OPERATION_ErrorBox KIT_SAME_OPERATION
#define KIT_OPERATION_DLScan KIT_SAME_OPERATION
#define KIT_OPERATION_EUndraw KIT_SAME_OPERATION
#define KIT_OPERATION_EDraw KIT_SAME_OPERATION
#define KIT_OPERATION_DLSelect KIT_SAME_OPERATION
#define KIT_OPERATION_DLClone KIT_SAME_OPERATION
#define KIT_OPERATION_DLErase KIT_SAME_OPERATION
#define KIT_OPERATION_ClearSel KIT_SAME_OPERATION
#define KIT_OPERATION_MarkUndo KIT_SAME_OPERATION
#define KIT_OPERATION_GetHeaderAdr KIT_SAME_OPERATION
#define KIT_OPERATION_GetLayerNr KIT_SAME_OPERATION
#define KIT_OPERATION_AddLayer KIT_SAME_OPERATION
#define KIT_OPERATION_UpdScreenTools KIT_SAME_OPERATION
#define KIT_OPERATION_GetIBlk KIT_SAME_OPERATION
#define KIT_OPERATION_IBlkSVC KIT_SAME_OPERATION
#define KIT_OPERATION_GetColorNr KIT_SAME_OPERATION
// An operation the host adds has no KIT_OPERATION_<name> line: this list
// stops compiling until the header declares it and gets its line.
DFX_HOST_OPERATIONS(KIT_OPERATION)

}  // namespace
