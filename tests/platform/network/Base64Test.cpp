// Base64 against the RFC 4648 test vectors, and refusal of text that is not canonical.
#include "platform/network/Base64.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},  // the last two alphabet letters and a NUL byte
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64::encode(bytes), text) << text;
        EXPECT_EQ(Base64::decode(text), bytes) << text;
    }
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    for (const char* text : {"Zg", "Zg=", "Zh==", "Zm9=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm-v", "====", "Zm8=Zm9v"}) {
        EXPECT_FALSE(Base64::decode(text)) << text;
    }
}

} // namespace
} // namespace platform
