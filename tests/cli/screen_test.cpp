// The screen's images of one slot form a multiset: drawn twice shows twice,
// an undraw takes off only an image that shows the record as it stands, and
// the images beyond a slot's first (kept aside) come back in its place.
#include "standin/model/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "standin/interface/host_records.h"

namespace {

using standin::Screen;

std::array<uint8_t, standin::kEntitySize> record(uint8_t color, int16_t layer = 0) {
  std::array<uint8_t, standin::kEntitySize> r{};
  r[standin::xp::entity::kColor] = color;
  r[standin::xp::entity::kLayer] = static_cast<uint8_t>(layer);
  return r;
}

TEST(Screen, ImagesOfASlotAreAMultiset) {
  Screen screen;
  auto red = record(1), blue = record(2);
  screen.draw(5, red.data());
  EXPECT_TRUE(screen.showsExactly(5, red.data(), true));
  EXPECT_FALSE(screen.showsExactly(5, blue.data(), true)) << "a field changed without a redraw";
  EXPECT_TRUE(screen.showsExactly(5, record(1, 7).data(), true)) << "a layer alone is not redrawn";
  EXPECT_TRUE(screen.showsExactly(4, red.data(), false)) << "a slot never drawn shows nothing";

  screen.draw(5, blue.data());
  screen.draw(5, red.data());
  EXPECT_FALSE(screen.showsExactly(5, red.data(), true)) << "three images";
  EXPECT_FALSE(screen.undraw(5, record(3).data())) << "no image shows that record";
  EXPECT_TRUE(screen.undraw(5, red.data()));   // the first: an image aside takes its place
  EXPECT_TRUE(screen.undraw(5, blue.data()));  // one aside
  EXPECT_TRUE(screen.showsExactly(5, red.data(), true));
  EXPECT_TRUE(screen.undraw(5, red.data()));
  EXPECT_FALSE(screen.undraw(5, red.data())) << "nothing left to take off";
  EXPECT_TRUE(screen.showsExactly(5, red.data(), false));

  screen.draw(5, red.data());
  screen.draw(5, blue.data());
  screen.erase(5);
  EXPECT_TRUE(screen.showsExactly(5, red.data(), false)) << "erased: every image goes";
  screen.draw(5, blue.data());
  EXPECT_TRUE(screen.showsExactly(5, blue.data(), true));
  screen.draw(5, red.data());
  EXPECT_TRUE(screen.undraw(5, red.data()));
  EXPECT_TRUE(screen.undraw(5, blue.data()));
  EXPECT_TRUE(screen.showsExactly(5, blue.data(), false)) << "an image erased came back";
  screen.draw(5, blue.data());
  screen.clear();
  EXPECT_TRUE(screen.showsExactly(5, blue.data(), false));
}

}  // namespace
