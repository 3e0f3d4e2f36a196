#include "source/models.h"

#include <gtest/gtest.h>

#include "source/parser.h"

namespace tallomar {
namespace {

using Items = std::vector<OrderedStringMap::Item>;

TEST(OrderedStringMap, KeepsFirstAppearanceOrderAndReplacesInPlace) {
    OrderedStringMap map;
    map.set("b", "1");
    map.set("a", "2");
    map.set("b", "3");
    EXPECT_EQ(map.items(), (Items{{"b", "3"}, {"a", "2"}}));
    ASSERT_NE(map.find("b"), nullptr);
    EXPECT_EQ(*map.find("b"), "3");
    EXPECT_EQ(map.find("c"), nullptr);

    OrderedStringMap copy = map;  // the copy's index is its own
    copy.set("c", "4");
    copy.set("a", "5");
    EXPECT_EQ(*copy.find("a"), "5");
    EXPECT_EQ(*map.find("a"), "2");
    EXPECT_NE(copy, map);
    map.set("c", "4");
    map.set("a", "5");
    EXPECT_EQ(copy, map);
}

// Every insert once scanned all keys before it: a 1 MB section took 14 s.  The
// hang guard on the core tests fails this case if that comes back.
TEST(OrderedStringMap, ASectionOfManyDistinctKeysIsReadInOnePass) {
    std::string text = "[event1]\n";
    constexpr std::size_t kKeys = 800000;  // about 8 MB
    for (std::size_t i = 0; i < kKeys; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "K17=again\n";
    const auto sections = parse_sections(text);
    ASSERT_EQ(sections.size(), 1u);
    const OrderedStringMap map = sections[0].map();
    EXPECT_EQ(map.size(), kKeys);
    EXPECT_EQ(*map.find("K799999"), "799999");
    EXPECT_EQ(*map.find("K17"), "again");
    EXPECT_EQ(map.items()[17], (OrderedStringMap::Item{"K17", "again"}));
}

}  // namespace
}  // namespace tallomar
