// The ring a worker's events go through natively: every event arrives
// whole and in order however the writes fall across the ring's end, and
// counts that do not fit (a module that overwrote them) give nothing.
#include "standin/validator/event_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace standin::cli {
namespace {

TEST(EventRing, EventsArriveWholeAndInOrderAcrossTheRingsEnd) {
  auto ring = std::make_unique<EventRing>();
  const auto channel = reinterpret_cast<intptr_t>(ring.get());
  EventDecoder decoder;
  std::vector<Event> sent, got;
  size_t bytes = 0;
  for (uint32_t k = 0; bytes < 3 * EventRing::kBytes; ++k) {
    // Texts of many lengths, some longer than what is left before the end.
    Event e{EventKind::Answer, k, std::string(k * 7919 % 40000, static_cast<char>('a' + k % 26))};
    std::string encoded;
    encodeEvent(e, &encoded);
    ASSERT_TRUE(writeToRing(channel, encoded.data(), encoded.size()));
    bytes += encoded.size();
    sent.push_back(e);
    if (k % 3 == 2) {  // the validator looks now and then
      ASSERT_TRUE(takeFromRing(*ring, decoder));
      for (Event out; decoder.next(&out);) got.push_back(out);
    }
  }
  ASSERT_TRUE(takeFromRing(*ring, decoder));
  for (Event out; decoder.next(&out);) got.push_back(out);
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(got[i].kind, sent[i].kind) << i;
    EXPECT_EQ(got[i].number, sent[i].number) << i;
    EXPECT_EQ(got[i].text, sent[i].text) << i;
  }
}

TEST(EventRing, CountsThatDoNotFitGiveNothing) {
  for (uint32_t written : {uint32_t{EventRing::kBytes} + 1, 0xFFFFFFFFu, 3u << 30}) {
    auto ring = std::make_unique<EventRing>();
    ring->written.store(written);
    EventDecoder decoder;
    EXPECT_FALSE(takeFromRing(*ring, decoder)) << written;
    EXPECT_EQ(ring->taken.load(), 0u) << written;
    Event e;
    EXPECT_FALSE(decoder.next(&e)) << written;
  }
}

}  // namespace
}  // namespace standin::cli
