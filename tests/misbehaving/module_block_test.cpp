// The validator's reading of a registration block at its edges: a block
// laid out in a buffer that plays the module's image, registered with the
// host as a module would, read through readModuleBlock with the buffer, or
// a part of it, as the image. Nothing outside the image is read.
#include "standin/validator/module_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "standin/interface/host_operations.h"

extern "C" {
DFX_HOST_OPERATIONS(DFX_DECLARE_OPERATION)
}

namespace {

using standin::Rule;
using standin::xp::CmdProc;

// The image: the block, a handler table, room for a handler's "code"
// (never run), the name list and a second table at the end.
struct Image {
  standin::xp::RegBlock block{};
  CmdProc procs[4]{};
  char code[4]{};
  char names[16]{};
  CmdProc tail[2]{};
};

struct ReadCase {
  const char* what;
  void (*shape)(Image&, size_t& imageEnd);  // imageEnd: the bytes of Image that are readable
  std::set<Rule> rules;
  std::vector<std::string> commands;
};

CmdProc codeOf(Image& i) { return reinterpret_cast<CmdProc>(static_cast<void*>(i.code)); }

void wellFormed(Image& i, size_t&) {
  i.block.cmdNames = i.names;
  i.block.cmdProcs = i.procs;
  i.procs[0] = i.procs[1] = i.procs[2] = codeOf(i);
  std::memcpy(i.names, "ONE\0TWO\0", 9);
}

const ReadCase kReadCases[] = {
    {"a well-formed block", wellFormed, {}, {"ONE", "TWO"}},
    {"the list's empty name is the image's last byte",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       std::memmove(i.names + 7, i.names, 9);  // "ONE\0TWO\0\0" at the image's end
       i.block.cmdNames = i.names + 7;
       end = offsetof(Image, names) + 16;
     },
     {},
     {"ONE", "TWO"}},
    {"the list runs to the image's end without its empty name",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       std::memmove(i.names + 8, i.names, 8);  // "ONE\0TWO\0" at the image's end
       i.block.cmdNames = i.names + 8;
       end = offsetof(Image, names) + 16;
     },
     {Rule::NameListEnds},
     {"ONE", "TWO"}},
    {"the last name runs to the image's end without its NUL",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       std::memmove(i.names + 9, i.names, 7);  // "ONE\0TWO" at the image's end
       i.block.cmdNames = i.names + 9;
       end = offsetof(Image, names) + 16;
     },
     {Rule::NameListEnds},
     {"ONE"}},
    {"the block's last byte lies outside the image",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       end = sizeof(standin::xp::RegBlock) - 1;
     },
     {Rule::BlockInModule},
     {}},
    {"the name list lies outside the image",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       end = offsetof(Image, names);
     },
     {Rule::BlockInModule},
     {}},
    {"the handler table's entry of the second name lies outside the image",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       i.tail[0] = i.tail[1] = codeOf(i);
       i.block.cmdProcs = i.tail;
     },
     {Rule::BlockInModule, Rule::HandlerForEveryName},
     {"ONE"}},
    {"a handler outside the image",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       i.procs[2] = reinterpret_cast<CmdProc>(0x10);
     },
     {Rule::BlockInModule},
     {"ONE"}},  // TWO's handler is never called
    {"an about entry outside the image",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       i.procs[0] = reinterpret_cast<CmdProc>(0x10);
     },
     {Rule::BlockInModule},
     {"ONE", "TWO"}},
    {"a blank in a name",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       i.names[1] = ' ';
     },
     {Rule::CommandNameText},
     {"TWO"}},
    {"a byte above 0x7e in a name",
     [](Image& i, size_t& end) {
       wellFormed(i, end);
       i.names[5] = '\x7f';
     },
     {Rule::CommandNameText},
     {"ONE"}},
};

TEST(ModuleBlockReading, EachFaultAtItsEdgeAndNothingOutsideTheImage) {
  for (const ReadCase& c : kReadCases) {
    auto* image = new Image{};
    size_t end = sizeof(Image);
    c.shape(*image, end);
    standin::Host host;
    XPRegCmd(&image->block);
    uintptr_t begin = reinterpret_cast<uintptr_t>(image);
    standin::cli::ModuleBlock read = standin::cli::readModuleBlock(host, {{begin, begin + end}});
    std::set<Rule> rules;
    for (const standin::Violation& v : read.breaks) rules.insert(v.rule);
    EXPECT_EQ(rules, c.rules) << c.what;
    EXPECT_EQ(read.commands, c.commands) << c.what;
    delete image;
  }
}

// The most commands the check takes, and one more: every name of the
// most is read, the last of them too; of one more, the one more is counted
// and not taken.
TEST(ModuleBlockReading, TakesTheMostCommandsAndCountsOneMore) {
  constexpr size_t kMost = standin::cli::kMostCommands;
  for (size_t count : {kMost, kMost + 1}) {
    std::vector<std::string> names;
    std::string list;
    for (size_t k = 1; k <= count; ++k) {
      names.push_back("C" + std::to_string(k));
      list += names.back() + '\0';
    }
    list += '\0';
    struct BigImage {
      standin::xp::RegBlock block{};
      char code[4]{};
    };
    auto* image = new BigImage{};
    std::vector<CmdProc> procs(count + 1,
                               reinterpret_cast<CmdProc>(static_cast<void*>(image->code)));
    image->block.cmdNames = list.data();
    image->block.cmdProcs = procs.data();
    standin::Host host;
    XPRegCmd(&image->block);
    auto range = [](const void* p, size_t n) {
      uintptr_t at = reinterpret_cast<uintptr_t>(p);
      return standin::ImageRange{at, at + n};
    };
    standin::cli::ModuleBlock read = standin::cli::readModuleBlock(
        host, {range(image, sizeof(BigImage)), range(list.data(), list.size()),
               range(procs.data(), procs.size() * sizeof(CmdProc))});
    EXPECT_TRUE(read.breaks.empty()) << count << ": " << read.problem;
    EXPECT_EQ(read.namesListed, count);
    names.resize(kMost);
    EXPECT_EQ(read.commands, names) << count << " commands";
    delete image;
  }
}

}  // namespace
