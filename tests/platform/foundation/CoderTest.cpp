// The keyed archive: write order kept, and reads that never fail.
#include "platform/foundation/Coder.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CoderTest, KeepsWriteOrderAndReadsBack) {
    Coder coder;
    coder.encodeInteger(-7, "b");
    coder.encodeBool(true, "a");
    coder.encodeInteger(INT64_MAX, "c");
    EXPECT_EQ(coder.values().keys(), (std::vector<std::string>{"b", "a", "c"}));

    const Coder reader(coder.values());
    EXPECT_EQ(reader.decodeInteger("b"), -7);
    EXPECT_TRUE(reader.decodeBool("a"));
    EXPECT_EQ(reader.decodeInteger("c"), INT64_MAX);
}

TEST(CoderTest, MissingOrOtherKindsReadAsZeroOrFalse) {
    const Coder reader(Dictionary{{"text", "1"}, {"flag", true}, {"number", 1}, {"real", 2.0}});
    EXPECT_EQ(reader.decodeInteger("absent"), 0);
    EXPECT_FALSE(reader.decodeBool("absent"));
    EXPECT_EQ(reader.decodeInteger("text"), 0);
    EXPECT_EQ(reader.decodeInteger("flag"), 0);
    EXPECT_EQ(reader.decodeInteger("real"), 0);
    EXPECT_FALSE(reader.decodeBool("number"));
    EXPECT_TRUE(reader.containsValue("text"));
    EXPECT_FALSE(reader.containsValue("absent"));
}

TEST(CoderTest, RewritingAKeyReplacesItInPlace) {
    Coder coder;
    coder.encodeInteger(1, "x");
    coder.encodeInteger(2, "y");
    coder.encodeInteger(3, "x");
    EXPECT_EQ(coder.values().keys(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(coder.decodeInteger("x"), 3);
}

} // namespace
} // namespace platform
