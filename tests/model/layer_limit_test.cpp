// FIXLAYER at the end of the layer numbers, the plug-in against the model:
// a table of MERGE, STANDARD and 32,511 other layers is renumbered up to
// 32766, nextLayerNr ending at 32767; with 32,512 the plug-in must change
// nothing and say why, as the model does. Entities lie on the first, the
// 32,511th and the 32,512th other
// layer, on MERGE and STANDARD, and on a number no layer holds.
#include <gtest/gtest.h>

#include <string>

#include "model/session.h"

namespace orvel_model {
namespace {

TEST(LayerLimit, FixlayerAtTheLastNumberAgreesWithTheModel) {
  for (int others : {32511, 32512}) {
    SCOPED_TRACE(std::to_string(others) + " layers besides MERGE and STANDARD");
    Session session(standin::NextTiming::AfterReturn);
    ASSERT_TRUE(session.loaded()) << session.loadError();
    // Numbered from 300 up, past 32767 into the negative numbers, so that
    // every layer is renumbered and some onto numbers others held.
    std::vector<standin::LayerSpec> table;
    for (int i = 0; i < others; ++i)
      table.push_back({"L" + std::to_string(i), static_cast<int16_t>(300 + i), 0x41});
    table.insert(table.begin() + 1, {"MERGE", 1, 0});
    table.push_back({"STANDARD", 256, 0});
    session.host().setLayers(table, 999);
    for (int layer : {300, 256, 1, 300 + 32510, 300 + 32511, 200}) {
      standin::EntityFields f;
      f.type = 1;
      f.layer = static_cast<int16_t>(layer);
      session.host().addEntity(f);
    }
    session.adoptHostState();
    EXPECT_EQ(session.step("FIXLAYER", {}), "");
    EXPECT_EQ(session.host().messages().size(), others == 32511 ? 0u : 1u);
  }
}

}  // namespace
}  // namespace orvel_model
