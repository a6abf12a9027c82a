// The pieces that the one list of entity fields gives: a record keeps every
// field apart from the others and from the host's own bytes, and the tool's
// filters and entity lines know every field by its name. Each field is set
// on its own, so a field left out of one piece (or two fields sharing a
// byte) shows as that field's failure.
#include "standin/drawing/entity_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "standin/model/record_layout.h"

namespace {

using standin::cli::Field;

// A value of the field that differs from the initial one and from every
// other field's, and shows in every byte the field takes.
standin::EntityFields withField(Field field) {
  standin::EntityFields f;
  switch (field) {
    case Field::Type:
      f.type = 0x81;
      break;
    case Field::Color:
      f.color = 0xc7;
      break;
    case Field::Layer:
      f.layer = -0x3e3d;
      break;
    case Field::LineStyle:
      f.lineStyle = 0x4b4a;
      break;
    case Field::FillStyle:
      f.fillStyle = -0x2d2c;
      break;
    case Field::LineWidth:
      f.lineWidthBits = 0x3ebfc0c1;
      break;
    case Field::Font:
      f.font = 0xa9a8;
      break;
    case Field::Stretch:
      f.stretchBits = 0x40a1a2a3;
      break;
  }
  return f;
}

TEST(EntityFields, EachFieldRoundTripsThroughARecordAndTouchesOnlyItsBytes) {
  for (Field field : standin::cli::kAllFields) {
    SCOPED_TRACE(standin::cli::fieldName(field));
    standin::EntityFields f = withField(field);
    EXPECT_NE(f, standin::EntityFields()) << "the test's value is the initial one";
    std::array<uint8_t, standin::kEntitySize> plain{}, set{};
    standin::fillRecord(plain.data(), 7, 3, standin::EntityFields());
    standin::fillRecord(set.data(), 7, 3, f);
    EXPECT_EQ(standin::readFields(set.data()), f);
    for (size_t off = 0; off < standin::kEntitySize; ++off) {
      if (plain[off] != set[off]) {
        EXPECT_TRUE(standin::isKnownEntityByte(off)) << "byte " << off << " is the host's";
      }
    }
  }
}

TEST(EntityFields, FiltersAndEntityLinesKnowEveryFieldByName) {
  std::string names;
  for (Field field : standin::cli::kAllFields) {
    const std::string name = standin::cli::fieldName(field);
    SCOPED_TRACE(name);
    names += (names.empty() ? "" : ", ") + name;
    standin::EntityFields f = withField(field);
    const std::string value = standin::cli::fieldText(f, field);
    standin::cli::EntityFilter filter;
    std::string error;
    ASSERT_TRUE(standin::cli::parseFilter(name + "=" + value, &filter, &error)) << error;
    EXPECT_TRUE(filter.matches(f));
    EXPECT_FALSE(filter.matches(standin::EntityFields()));
    EXPECT_NE(standin::cli::describeEntity(1, f).find(" " + name + "=" + value), std::string::npos);
  }
  standin::cli::EntityFilter filter;
  std::string error;
  EXPECT_FALSE(standin::cli::parseFilter("colour=1", &filter, &error));
  EXPECT_EQ(error, "unknown field \"colour\" (" + names + ")");
}

}  // namespace
