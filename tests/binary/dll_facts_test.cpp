// What the built files must be, read from the files themselves: orvel.dll
// is a 32-bit DLL that the host loads by its entry point alone, exports
// nothing and imports exactly the host operations and four system calls;
// the stand-in host programs export the operations under the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pe_image.h"
#include "standin/platform/windows_path.h"

namespace {

using pecheck::PeImage;
using Names = std::set<std::string>;

// The host operations as dfx32.exe exports them.
const Names kHostOperations = {
    "__XPRegCmd@4",     "__XPUnregCmd@4", "__ReqData@4",  "__CmdEnd@0",        "__FormSt@8",
    "__SetVar@8",       "__ErrorBox@4",   "_DLScan@20",   "__EUndraw@4",       "__EDraw@4",
    "_DLSelect@4",      "_DLClone@4",     "_DLErase@4",   "_ClearSel@0",       "_MarkUndo@0",
    "__GetHeaderAdr@0", "__GetLayerNr@4", "__AddLayer@4", "_UpdScreenTools@0", "__GetIBlk@4",
    "_IBlkSVC@0",       "__GetColorNr@0",
};
const char* const kSetPickA = "_SetPickA@4";

constexpr uint16_t kMachineI386 = 0x14c;
constexpr uint32_t kSectionExecutable = 0x20000000;

#if !defined(ORVEL_DLL_PATH)
#define ORVEL_DLL_PATH ""
#endif
#if !defined(ORVEL_HOST_EXE_PATH)
#define ORVEL_HOST_EXE_PATH ""
#endif
#if !defined(ORVEL_OLDER_HOST_PATH)
#define ORVEL_OLDER_HOST_PATH ""
#endif

PeImage readOrFail(const char* buildPath) {
  std::string path = standin::hostPath(buildPath);
  if (path.empty()) {
    ADD_FAILURE() << "this build names no such file";
    return {};
  }
  std::string error;
  auto image = pecheck::readPeFile(path, &error);
  if (!image) {
    ADD_FAILURE() << path << ": " << error;
    return {};
  }
  return *image;
}

Names asSet(const std::vector<std::string>& names) { return Names(names.begin(), names.end()); }

TEST(BuiltDll, IsA32BitDllWithItsOwnEntryPoint) {
  PeImage dll = readOrFail(ORVEL_DLL_PATH);
  EXPECT_EQ(dll.machine, kMachineI386);
  EXPECT_EQ(dll.optionalMagic, 0x10b) << "PE32";
  EXPECT_TRUE(dll.isDll());
  ASSERT_NE(dll.entryRva, 0u) << "the entry point registers the commands";
  const auto* code = dll.sectionAt(dll.entryRva);
  ASSERT_NE(code, nullptr);
  EXPECT_TRUE(code->characteristics & kSectionExecutable) << code->name;
  EXPECT_NE(dll.relocDirRva, 0u) << "relocations, so that a reload may land at another address";
  EXPECT_EQ(dll.tlsDirRva, 0u) << "no TLS callbacks run before the entry point";
}

TEST(BuiltDll, ExportsNothing) {
  PeImage dll = readOrFail(ORVEL_DLL_PATH);
  EXPECT_EQ(dll.exportDirRva, 0u);
  EXPECT_EQ(dll.exportDirSize, 0u);
  EXPECT_TRUE(dll.exportNames.empty());
}

TEST(BuiltDll, ImportsExactlyTheHostOperationsAndFourSystemCalls) {
  PeImage dll = readOrFail(ORVEL_DLL_PATH);
  std::set<std::string> dlls;
  for (const auto& d : dll.imports) {
    dlls.insert(d.dll);
    EXPECT_TRUE(d.ordinals.empty()) << d.dll << " imported by ordinal";
  }
  EXPECT_EQ(dlls, (Names{"dfx32.exe", "KERNEL32.dll", "USER32.dll"}));

  const auto* host = dll.importsFrom("dfx32.exe");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(asSet(host->names), kHostOperations);
  EXPECT_EQ(host->names.size(), kHostOperations.size()) << "an operation imported twice";
  EXPECT_EQ(std::count(host->names.begin(), host->names.end(), kSetPickA), 0)
      << "SetPickA is looked up at run time, never imported";

  const auto* kernel = dll.importsFrom("KERNEL32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(asSet(kernel->names), (Names{"GetProcAddress", "GetSystemTime", "lstrcmpA"}));
  const auto* user = dll.importsFrom("USER32.dll");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(asSet(user->names), (Names{"wsprintfA"}));
}

// The stand-in host programs the plug-in is loaded into.
TEST(BuiltHost, ExportsTheHostOperationsAndSetPickA) {
  PeImage host = readOrFail(ORVEL_HOST_EXE_PATH);
  Names exported = asSet(host.exportNames);
  for (const auto& op : kHostOperations) EXPECT_TRUE(exported.count(op)) << op;
  EXPECT_TRUE(exported.count(kSetPickA));
}

TEST(BuiltHost, TheOlderHostModuleLacksOnlySetPickA) {
  PeImage older = readOrFail(ORVEL_OLDER_HOST_PATH);
  EXPECT_EQ(asSet(older.exportNames), kHostOperations);
}

}  // namespace
