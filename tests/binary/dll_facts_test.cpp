// What the built files must be, read from the files themselves: orvel.dll
// is a 32-bit DLL that the host loads by its entry point alone, exports
// nothing and imports exactly the host operations and four system calls;
// the stand-in host programs export the operations under the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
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

// Every import is called through its import table slot (`call *slot`, or a
// tail `jmp *slot`), never through a jump stub that the linker adds for an
// operation not declared as imported.
TEST(BuiltDll, CallsItsImportsWithoutStubs) {
  PeImage dll = readOrFail(ORVEL_DLL_PATH);
  std::vector<uint32_t> stubs = dll.importStubs();
  EXPECT_TRUE(stubs.empty()) << stubs.size() << " import stubs, the first at RVA 0x" << std::hex
                             << (stubs.empty() ? 0 : stubs[0]);
}

// The about text as the DLL carries it: the NUL-ended text around its
// "Requires" line, in lines.
std::vector<std::string> aboutLinesIn(const std::vector<uint8_t>& file) {
  const std::string bytes(file.begin(), file.end());
  size_t at = bytes.find("\nRequires Draftix or Sketchix");
  if (at == std::string::npos) return {};
  size_t begin = bytes.rfind('\0', at);
  size_t end = bytes.find('\0', at);
  std::string text = bytes.substr(begin + 1, end - begin - 1);
  std::vector<std::string> lines;
  for (size_t from = 0;;) {
    size_t nl = text.find('\n', from);
    lines.push_back(text.substr(from, nl - from));
    if (nl == std::string::npos) return lines;
    from = nl + 1;
  }
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// The version resource says what the about text says: the version of its
// line "ORVEL <major>.<two-digit minor> commands:" as text and as the
// numbers 2.7.0.0, and its closing notice as the copyright line.
TEST(BuiltDll, ItsVersionResourceAgreesWithTheAboutText) {
  PeImage dll = readOrFail(ORVEL_DLL_PATH);
  ASSERT_TRUE(dll.version) << "no version resource";
  const pecheck::VersionInfo& v = *dll.version;

  std::vector<std::string> about = aboutLinesIn(fileBytes(standin::hostPath(ORVEL_DLL_PATH)));
  ASSERT_EQ(about.size(), 30u) << "the about text, from its heading to its notice";
  std::smatch m;
  ASSERT_TRUE(
      std::regex_match(about[4], m, std::regex(R"(ORVEL (([0-9]+)\.([0-9][0-9])) commands:)")))
      << about[4];
  const std::string shown = m[1];
  const uint32_t major = std::stoul(m[2]), minor = std::stoul(m[3]);

  EXPECT_EQ(v.fileVersionMS, major << 16 | minor);
  EXPECT_EQ(v.fileVersionLS, 0u);
  EXPECT_EQ(v.productVersionMS, major << 16 | minor);
  EXPECT_EQ(v.productVersionLS, 0u);
  EXPECT_EQ(v.fileType, 2u) << "a DLL";
  EXPECT_EQ(v.stringTable, "040904B0");
  auto str = [&](const char* key) {
    auto it = v.strings.find(key);
    return it == v.strings.end() ? std::string("(missing)") : it->second;
  };
  EXPECT_EQ(str("FileVersion"), shown);
  EXPECT_EQ(str("ProductVersion"), shown);
  EXPECT_EQ(str("ProductName"), "ORVEL");
  EXPECT_EQ(str("OriginalFilename"), "orvel.dll");
  EXPECT_NE(str("FileDescription").find("ORVEL"), std::string::npos) << str("FileDescription");
  EXPECT_EQ(str("LegalCopyright"), about[28] + " " + about[29]);
  EXPECT_EQ(dll.majorImageVersion, major);
  EXPECT_EQ(dll.minorImageVersion, minor);
}

// Nothing in the headers that differs from build to build, and the
// subsystem of the GUI program that loads the DLL.
TEST(BuiltDll, HasNoTimeStampAndTheWindowsGuiSubsystem) {
  PeImage dll = readOrFail(ORVEL_DLL_PATH);
  EXPECT_EQ(dll.timeDateStamp, 0u);
  EXPECT_EQ(dll.subsystem, 2) << "2: Windows GUI";
}

// The file at most 11 KB; the image, bss included, under 256 KB of the
// host's address space.
TEST(BuiltDll, IsSmallOnDiskAndInMemory) {
  PeImage dll = readOrFail(ORVEL_DLL_PATH);
  const size_t fileSize = fileBytes(standin::hostPath(ORVEL_DLL_PATH)).size();
  RecordProperty("FileSize", std::to_string(fileSize));
  RecordProperty("SizeOfImage", std::to_string(dll.sizeOfImage));
  std::printf("orvel.dll: %zu bytes on disk, SizeOfImage %u bytes (%u KB)\n", fileSize,
              dll.sizeOfImage, dll.sizeOfImage / 1024);
  EXPECT_LE(fileSize, 11u * 1024);
  EXPECT_LT(dll.sizeOfImage, 256u * 1024);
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
