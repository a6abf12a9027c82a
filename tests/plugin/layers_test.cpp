// ADDLAYER and FIXLAYER. FIXLAYER is held against a model: in table order,
// "MERGE" gets 0, "STANDARD" 1, every other layer the next number from 256;
// each entity ends on the new number of the first layer that carried its
// number when the run began; a layer's flags are 0x80 when entities of its own
// moved, else 0.

#include <algorithm>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class LayersTest : public PluginTest {};
ORVEL_BOTH_TIMINGS(LayersTest);

struct FixModel {
  std::vector<LayerSpec> layers;
  std::vector<int16_t> entityLayers;
  int16_t nextLayerNr;
  bool renumbers;  // some layer's number changes
};

FixModel fixlayer(const std::vector<LayerSpec>& layers, const std::vector<int16_t>& entityLayers) {
  FixModel m{layers, entityLayers, 256, false};
  std::vector<bool> moved(layers.size(), false);
  for (LayerSpec& l : m.layers) {
    l.number = l.name == "MERGE" ? 0 : l.name == "STANDARD" ? 1 : m.nextLayerNr++;
    m.renumbers = m.renumbers || l.number != layers[&l - m.layers.data()].number;
  }
  for (int16_t& e : m.entityLayers) {
    for (size_t i = 0; i < layers.size(); ++i) {
      if (layers[i].number != e) continue;
      if (m.layers[i].number != e) moved[i] = true;
      e = m.layers[i].number;
      break;
    }
  }
  for (size_t i = 0; i < layers.size(); ++i) m.layers[i].flags = moved[i] ? 0x80 : 0;
  return m;
}

struct FixCase {
  std::string name;
  std::vector<LayerSpec> layers;
  std::vector<int16_t> entityLayers;
};

const std::vector<FixCase> kFixCases = {
    {"worked example",
     {{"A", 300}, {"MERGE", 0}, {"B", 258}, {"STANDARD", 1}},
     {300, 258, 0, 1, 999, 300}},
    {"worked example, B without entities",
     {{"A", 300}, {"MERGE", 0}, {"B", 258}, {"STANDARD", 1}},
     {300, 0, 1}},
    {"A numbered 257 before B numbered 256", {{"A", 257}, {"B", 256}}, {257, 257, 256}},
    {"A numbered 257 before an empty B numbered 256", {{"A", 257}, {"B", 256}}, {257}},
    {"an empty A numbered 257 before B numbered 256", {{"A", 257}, {"B", 256}}, {256, 256}},
    {"a ring of three", {{"A", 258}, {"B", 256}, {"C", 257}}, {256, 257, 258, 258}},
    {"two STANDARD", {{"STANDARD", 5}, {"X", 300}, {"STANDARD", 7}}, {5, 7, 300}},
    {"two MERGE", {{"MERGE", 3}, {"MERGE", 0}}, {3, 0}},
    {"two records of one number: the first takes the entities",
     {{"X", 300}, {"Y", 300}},
     {300, 300}},
    {"STANDARD keeps 1 although a later record held 1 too", {{"STANDARD", 1}, {"X", 1}}, {1}},
    {"later MERGE and STANDARD records of a number A took",
     {{"A", 5}, {"MERGE", 5}, {"B", 7}, {"STANDARD", 5}, {"C", 5}},
     {5, 7, 5}},
    {"names are case-sensitive", {{"merge", 0}, {"Standard", 1}, {"MERGE", 5}}, {0, 1, 5}},
    {"a negative number is 0xFFFF on the entities", {{"A", -1}, {"B", -2}}, {-1, -2}},
    {"already in place",
     {{"MERGE", 0, 0x80}, {"STANDARD", 1, 0xFFFF}, {"A", 256, 0x80}, {"B", 257, 1}},
     {0, 1, 256, 257}},
    {"the end marker first", {}, {0, 1, 300}},
};

TEST_P(LayersTest, FixlayerRenumbersAndMovesEntitiesAsTheModelSays) {
  for (const FixCase& c : kFixCases) {
    SCOPED_TRACE(c.name);
    reload();
    std::vector<LayerSpec> table = c.layers;
    for (LayerSpec& l : table)
      if (l.flags == 0) l.flags = 0x41;  // flags the run must clear
    host().setLayers(table, 999);
    std::vector<EntityId> ids;
    std::vector<EntityBytes> bytes;
    std::vector<EntityFields> fields;
    const uint8_t types[] = {1, standin::xp::kEntText, standin::xp::kEntNote,
                             standin::xp::kEntMpoly};
    for (size_t i = 0; i < c.entityLayers.size(); ++i) {
      EntityFields f = line(static_cast<uint8_t>(i), c.entityLayers[i], 2, 3);
      f.type = types[i % 4];
      ids.push_back(host().addEntity(f));
      bytes.push_back(host().recordBytes(ids.back()));
      fields.push_back(f);
    }
    const FixModel expected = fixlayer(c.layers, c.entityLayers);

    standin::RunReport report = run("FIXLAYER");
    EXPECT_EQ(host().layers(), expected.layers);
    EXPECT_EQ(host().nextLayerNr(), expected.nextLayerNr);
    for (size_t i = 0; i < ids.size(); ++i) {
      fields[i].layer = expected.entityLayers[i];
      EXPECT_EQ(host().recordBytes(ids[i]), withFields(bytes[i], fields[i])) << "entity " << i;
    }
    EXPECT_LE(report.count("DLScan"), 1u);
    if (!expected.renumbers) {
      EXPECT_EQ(report.count("DLScan"), 0u);
    }
    // The entities move while every record still holds the number they
    // carry, its flags already 0: a host that looks an entity's layer up in
    // the table during the scan finds the layer it is on.
    std::vector<LayerSpec> duringScan = c.layers;
    for (LayerSpec& l : duringScan) l.flags = 0;
    if (expected.entityLayers != c.entityLayers) {
      EXPECT_EQ(report.scans.size(), 1u) << "entities moved";
    }
    for (const standin::ScanLayers& seen : report.scans) {
      EXPECT_EQ(seen.atStart, duringScan);
      EXPECT_EQ(seen.atEnd, duringScan);
    }
    std::vector<std::string> order = {"GetIBlk", "DLScan", "IBlkSVC", "CmdEnd"};
    if (report.count("DLScan") == 0) order.erase(order.begin() + 1);
    EXPECT_EQ(report.opNames(0), order);
    std::vector<standin::TraceCall> blk = calls(report, "GetIBlk");
    std::vector<standin::TraceCall> svc = calls(report, "IBlkSVC");
    ASSERT_EQ(blk.size(), 1u);
    ASSERT_EQ(svc.size(), 1u);
    EXPECT_EQ(blk[0].args, std::vector<uint32_t>{3});
    EXPECT_EQ(svc[0].args, (std::vector<uint32_t>{3, 3, blk[0].result}));
    for (const standin::TraceCall& scan : calls(report, "DLScan")) {
      EXPECT_EQ(scan.args.at(0), 0u);
      EXPECT_EQ(scan.args.at(2), 0x2000u) << "scan flags";
    }
    for (const std::string& op : report.opNames(1))
      EXPECT_TRUE(op != "EUndraw" && op != "EDraw") << op;
    EXPECT_EQ(host().undoSteps(), 0u);

    // A second run finds every number in place.
    const standin::DrawingState settled = host().snapshot();
    standin::RunReport again = run("FIXLAYER");
    EXPECT_EQ(again.count("DLScan"), 0u);
    std::vector<LayerSpec> unflagged = expected.layers;
    for (LayerSpec& l : unflagged) l.flags = 0;
    EXPECT_EQ(host().layers(), unflagged);
    EXPECT_EQ(host().nextLayerNr(), expected.nextLayerNr);
    EXPECT_TRUE(host().snapshot().entities == settled.entities);
  }
}

// The worked example spelt out, so that the model itself is held to it.
TEST_P(LayersTest, FixlayerWorkedExample) {
  host().setLayers({{"A", 300}, {"MERGE", 0}, {"B", 258}, {"STANDARD", 1}});
  const std::vector<EntityId> ids = addEntities(host(), {line(1, 300), line(1, 258)});
  run("FIXLAYER");
  EXPECT_EQ(host().layers(),
            (std::vector<LayerSpec>{
                {"A", 256, 0x80}, {"MERGE", 0, 0}, {"B", 257, 0x80}, {"STANDARD", 1, 0}}));
  EXPECT_EQ(host().nextLayerNr(), 258);
  EXPECT_EQ(host().fields(ids[0]).layer, 256);
  EXPECT_EQ(host().fields(ids[1]).layer, 257);
}

TEST_P(LayersTest, FixlayerWithoutALayerBlockEnds) {
  host().options.layerBlockMissing = true;
  addEntities(host(), {line(1, 300)});
  const standin::DrawingState before = host().snapshot();
  standin::RunReport report = run("FIXLAYER");
  EXPECT_EQ(report.opNames(), (std::vector<std::string>{"GetIBlk", "CmdEnd"}));
  EXPECT_TRUE(host().snapshot() == before);
}

// The numbers FIXLAYER hands out run from 256 to 32766: 32,511 layers besides
// MERGE and STANDARD, leaving nextLayerNr at 32767 for the host's next new
// layer. One more would leave it wrapped to -32768 (the number the next
// ADDLAYER would get) and, 65,281 on, the numbers onto
// MERGE's and STANDARD's numbers, merging layers; such a table is left alone
// and a message says why. Every layer here is renumbered, with entities on
// MERGE, STANDARD, the first and the last other layer, and on a number no
// layer holds.
const char* const kTooManyLayers =
    "Too many layers to renumber: the numbers 256 to 32766 hold 32511 layers besides MERGE and "
    "STANDARD, and 32767 is kept for the next new layer. Nothing was changed.";

TEST_P(LayersTest, FixlayerRenumbersUpTo32766AndLeavesALargerTableAlone) {
  for (int others : {32511, 32512}) {
    SCOPED_TRACE(std::to_string(others) + " layers besides MERGE and STANDARD");
    reload();
    std::vector<LayerSpec> table = {{"MERGE", 5, 0x41}, {"STANDARD", 7, 0x41}};
    for (int i = 0; i < others; ++i)
      table.push_back({"L" + std::to_string(i), static_cast<int16_t>(-1 - i), 0x41});
    host().setLayers(table, 999);
    const std::vector<int16_t> onLayers = {5, 7, -1, static_cast<int16_t>(-others), 200};
    std::vector<EntityId> ids;
    for (int16_t l : onLayers) ids.push_back(host().addEntity(line(1, l)));
    const standin::DrawingState before = host().snapshot();

    standin::RunReport report = run("FIXLAYER");
    if (others == 32511) {
      EXPECT_TRUE(host().messages().empty());
      std::vector<LayerSpec> after = host().layers();
      ASSERT_EQ(after.size(), table.size());
      EXPECT_EQ(after[0], (LayerSpec{"MERGE", 0, 0x80}));
      EXPECT_EQ(after[1], (LayerSpec{"STANDARD", 1, 0x80}));
      EXPECT_EQ(after[2], (LayerSpec{"L0", 256, 0x80}));
      EXPECT_EQ(after[3], (LayerSpec{"L1", 257, 0}));
      EXPECT_EQ(after.back(), (LayerSpec{"L32510", 32766, 0x80}));
      EXPECT_EQ(host().nextLayerNr(), 32767) << "one above the last number, still a layer number";
      const std::vector<int16_t> expected = {0, 1, 256, 32766, 200};
      for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(host().fields(ids[i]).layer, expected[i]) << "entity " << i;
      // The host's next new layer takes nextLayerNr: a number no layer holds.
      run("ADDLAYER", {ans::text("NEW")});
      EXPECT_EQ(host().layers().back(), (LayerSpec{"NEW", 32767, 0}));
    } else {
      EXPECT_EQ(host().messages(), std::vector<std::string>{kTooManyLayers});
      EXPECT_TRUE(host().snapshot() == before) << "the table and the entities as they were";
      EXPECT_EQ(report.opNames(), (std::vector<std::string>{"GetIBlk", "ErrorBox", "CmdEnd"}));
      // Nothing of the refused plan is left over for the next run, whose
      // table holds some of the refused table's numbers (-1 and 5, which
      // entities still carry) in later records, and some not (300).
      host().setLayers({{"A", 300}, {"B", -1}, {"C", 5}}, 999);
      const EntityId onA = host().addEntity(line(1, 300));
      run("FIXLAYER");
      EXPECT_EQ(host().layers(),
                (std::vector<LayerSpec>{{"A", 256, 0x80}, {"B", 257, 0x80}, {"C", 258, 0x80}}));
      EXPECT_EQ(host().fields(onA).layer, 256);
      EXPECT_EQ(host().fields(ids[2]).layer, 257) << "the entity of -1 moves with B";
      EXPECT_EQ(host().fields(ids[0]).layer, 258) << "the entity of 5 moves with C";
      EXPECT_EQ(host().fields(ids[1]).layer, 7) << "no layer of the new table holds 7";
    }
  }
}

struct AddCase {
  std::string name;
  std::vector<LayerSpec> table;
  std::string answer;
  bool added;
};

const std::vector<LayerSpec> kTable = {{"MERGE", 0}, {"STANDARD", 1}, {"A", 256}};

const std::vector<AddCase> kAddCases = {
    {"a new name", kTable, "NEW", true},
    {"an existing name", kTable, "A", false},
    {"STANDARD", kTable, "STANDARD", false},
    {"MERGE", kTable, "MERGE", false},
    {"MERGE where the table has none", {{"STANDARD", 1}}, "MERGE", false},
    {"merge in lower case is another name", kTable, "merge", true},
    {"a name of 255 characters", kTable, std::string(255, 'N'), true},
};

TEST_P(LayersTest, AddlayerAddsANewNameAndKeepsTheCurrentLayer) {
  for (const AddCase& c : kAddCases) {
    SCOPED_TRACE(c.name);
    reload();
    host().setLayers(c.table);
    host().setHeader(4, 256, 1.0f);
    const standin::DrawingState before = host().snapshot();

    standin::RunReport report = run("ADDLAYER", {ans::text(c.answer)});
    const uint32_t dest = decode(report.requests.at(0)).dest;
    std::vector<standin::TraceCall> lookups = calls(report, "GetLayerNr");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].args, std::vector<uint32_t>{dest});
    if (!c.added) {
      EXPECT_EQ(opsAfterLast(report, "ReqData"),
                (std::vector<std::string>{"GetLayerNr", "CmdEnd"}));
      EXPECT_TRUE(host().snapshot() == before);
      continue;
    }
    EXPECT_EQ(opsAfterLast(report, "ReqData"),
              (std::vector<std::string>{"GetLayerNr", "GetHeaderAdr", "AddLayer", "GetHeaderAdr",
                                        "UpdScreenTools", "CmdEnd"}));
    EXPECT_EQ(calls(report, "AddLayer").at(0).args, std::vector<uint32_t>{dest});
    std::vector<LayerSpec> after = host().layers();
    ASSERT_EQ(after.size(), c.table.size() + 1);
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [&](const LayerSpec& l) { return l.name == c.answer; }),
              1);
    EXPECT_EQ(host().curLayer(), 256);
    EXPECT_EQ(host().curColor(), 4);
  }
}

// The host's AddLayer refuses a layer without a name, and one more layer
// when every layer number is held; it never gives a number a layer holds:
// past nextLayerNr when that is held, from 256 on after 32767.
TEST_P(LayersTest, AddLayerRefusesAnEmptyNameAndNeverGivesAHeldNumber) {
  struct Case {
    const char* what;
    std::vector<LayerSpec> table;
    int16_t next;
    int16_t given;  // 0: refused, nothing added
    int16_t nextAfter;
  };
  std::vector<LayerSpec> full = {{"MERGE", 0}, {"STANDARD", 1}};
  for (int n = 256; n <= 32767; ++n) full.push_back({"L" + std::to_string(n), static_cast<int16_t>(n)});
  const std::vector<Case> cases = {
      {"nextLayerNr free", {{"A", 256}}, 257, 257, 258},
      {"nextLayerNr held", {{"A", 256}, {"B", 257}, {"C", 259}}, 256, 258, 259},
      {"the highest held", {{"A", 32767}, {"B", 256}}, 32767, 257, 258},
      {"the highest given", {{"A", 256}}, 32767, 32767, 256},
      {"nextLayerNr wrapped", {{"A", 256}}, -32768, 257, 258},
      {"every number held", full, 256, 0, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reload();
    host().setLayers(c.table, c.next);
    const standin::DrawingState before = host().snapshot();
    run("ADDLAYER", {ans::text("NEW")});
    if (c.given == 0) {
      EXPECT_TRUE(host().snapshot() == before);
      continue;
    }
    EXPECT_EQ(host().layers().back(), (LayerSpec{"NEW", c.given, 0}));
    EXPECT_EQ(host().nextLayerNr(), c.nextAfter);
  }
  reload();
  host().setLayers(kTable);
  const standin::DrawingState before = host().snapshot();
  standin::RunReport report = run("ADDLAYER", {ans::text("")});
  EXPECT_EQ(calls(report, "AddLayer").size(), 1u) << "the module passes the empty name on";
  EXPECT_TRUE(host().snapshot() == before) << "no nameless layer";
}

// A name that fills the whole 256-byte buffer without a NUL: the layer gets
// a bounded name, and nothing past the buffer is read. Raw bytes far longer
// than the buffer: the host writes no more than it holds.
TEST_P(LayersTest, AddlayerBoundsANameThatFillsTheBuffer) {
  for (size_t length : {256u, 4096u}) {
    SCOPED_TRACE(std::to_string(length) + " raw bytes");
    reload();
    host().setLayers(kTable);
    const std::string bytes(length, 'L');
    standin::RunReport report = run("ADDLAYER", {ans::raw(bytes)});
    std::vector<LayerSpec> after = host().layers();
    ASSERT_EQ(after.size(), kTable.size() + 1);
    const std::string& name = after.back().name;
    EXPECT_LE(name.size(), 256u) << "bounded by the buffer";
    EXPECT_EQ(name, std::string(name.size(), 'L'));
    for (const char* op : {"GetLayerNr", "AddLayer"}) {
      std::vector<standin::TraceCall> handed = calls(report, op);
      ASSERT_EQ(handed.size(), 1u);
      EXPECT_EQ(readUnbounded(handed[0].args.at(0)), name)
          << op << ": the name handed over ends within its buffer";
    }
    // A shorter name answered later is the name, not the rest of the earlier one.
    run("ADDLAYER", {ans::text("AB")});
    EXPECT_EQ(host().layers().back().name, "AB");
  }
}

}  // namespace
