// The host operations: the one list from which the stand-in's exported
// definitions (standin/operations/exported_ops.cpp), the Windows export table
// (dfx32.def, made from this file by platform/win32.cmake) and the older
// host's module without SetPickA are made.
//
// X(returnType, convention, name, exportName, method, (parameters), (arguments))
//   name        the symbol the stand-in defines, with C linkage;
//   exportName  the name the host exports it under, which a module imports;
//   method      the HostCore member that carries it out.
// All are stdcall, except IBlkSVC: exported as "_IBlkSVC@0", it reads three
// values from the stack and pops none of them, as a caller-cleans call.
// SetPickA is optional: an older host does not export it, and a module looks
// it up at run time. Its place in the list is free: win32.cmake leaves it out
// of the older host's table by its name.
//
// One entry per line: win32.cmake reads the export names from these lines.
#pragma once

#include <cstdint>

#include "standin/interface/calls.h"
#include "standin/interface/host_records.h"

// clang-format off
#define DFX_HOST_OPERATIONS(X) \
  X(int32_t, DFX_STDCALL, XPRegCmd, "__XPRegCmd@4", xpRegCmd, (::standin::xp::RegBlock* block), (block)) \
  X(int32_t, DFX_STDCALL, XPUnregCmd, "__XPUnregCmd@4", xpUnregCmd, (::standin::xp::RegBlock* block), (block)) \
  X(int32_t, DFX_STDCALL, ReqData, "__ReqData@4", reqData, (const ::standin::xp::ReqDesc* request), (request)) \
  X(int32_t, DFX_STDCALL, CmdEnd, "__CmdEnd@0", cmdEnd, (), ()) \
  X(int32_t, DFX_STDCALL, FormSt, "__FormSt@8", formSt, (const ::standin::xp::PromptList* list, char* output), (list, output)) \
  X(int32_t, DFX_STDCALL, SetVar, "__SetVar@8", setVar, (const char* name, const char* value), (name, value)) \
  X(int32_t, DFX_STDCALL, ErrorBox, "__ErrorBox@4", errorBox, (const char* message), (message)) \
  X(int32_t, DFX_STDCALL, DLScan, "_DLScan@20", dlScan, (int32_t zero, ::standin::xp::ScanProc proc, uint32_t scanFlags, int32_t p1, int32_t p2), (zero, proc, scanFlags, p1, p2)) \
  X(int32_t, DFX_STDCALL, EUndraw, "__EUndraw@4", eUndraw, (void* entity), (entity)) \
  X(int32_t, DFX_STDCALL, EDraw, "__EDraw@4", eDraw, (void* entity), (entity)) \
  X(int32_t, DFX_STDCALL, DLSelect, "_DLSelect@4", dlSelect, (void* entity), (entity)) \
  X(void*, DFX_STDCALL, DLClone, "_DLClone@4", dlClone, (void* entity), (entity)) \
  X(int32_t, DFX_STDCALL, DLErase, "_DLErase@4", dlErase, (void* entity), (entity)) \
  X(int32_t, DFX_STDCALL, ClearSel, "_ClearSel@0", clearSel, (), ()) \
  X(int32_t, DFX_STDCALL, MarkUndo, "_MarkUndo@0", markUndo, (), ()) \
  X(void*, DFX_STDCALL, GetHeaderAdr, "__GetHeaderAdr@0", getHeaderAdr, (), ()) \
  X(int32_t, DFX_STDCALL, GetLayerNr, "__GetLayerNr@4", getLayerNr, (const char* name), (name)) \
  X(int32_t, DFX_STDCALL, AddLayer, "__AddLayer@4", addLayer, (const char* name), (name)) \
  X(int32_t, DFX_STDCALL, UpdScreenTools, "_UpdScreenTools@0", updScreenTools, (), ()) \
  X(void*, DFX_STDCALL, GetIBlk, "__GetIBlk@4", getIBlk, (int32_t blockNr), (blockNr)) \
  X(int32_t, DFX_CDECL, IBlkSVC, "_IBlkSVC@0", iBlkSvc, (int32_t a, int32_t b, void* block), (a, b, block)) \
  X(int32_t, DFX_STDCALL, GetColorNr, "__GetColorNr@0", getColorNr, (), ()) \
  X(int32_t, DFX_STDCALL, SetPickA, "_SetPickA@4", setPickA, (int32_t aperture), (aperture))
// clang-format on

// The name each operation is exported under: kReqDataExport, ...
namespace standin::xp {
#define DFX_EXPORT_NAME(ret, conv, name, exportName, method, params, args) \
  constexpr const char* k##name##Export = exportName;
DFX_HOST_OPERATIONS(DFX_EXPORT_NAME)
#undef DFX_EXPORT_NAME

// The optional operation, which a module looks up with GetProcAddress in the
// module the host names in the registration block's hostModule.
constexpr const char* kSetPickAExportName = kSetPickAExport;
}  // namespace standin::xp

// Declares one operation with C linkage, as the stand-in defines it:
//   extern "C" { DFX_HOST_OPERATIONS(DFX_DECLARE_OPERATION) }
// Only the stand-in's own sources do so; a file that also sees a module's
// declarations of the same names must not.
#define DFX_DECLARE_OPERATION(ret, conv, name, exportName, method, params, args) \
  ret conv name params;
