// Printable data undone: hex digits and ASCII85, as pictures written inline carry them.
#include "files/ascii_filters.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavorin::pdf {
namespace {

// Views the literal's characters as bytes without copying; the span is valid only while the text
// it views lives, which for these string literals is the whole run.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An input and the result expected from it, where nullopt means the decoder must refuse it.
struct Spelled {
  const char* data;
  std::optional<std::string> bytes;
};

class AsciiHex : public ::testing::TestWithParam<Spelled> {};
TEST_P(AsciiHex, GivesTheBytesSpelled) {
  // A cap of 1024 is far above every case in this suite, so only the data decides each case.
  EXPECT_EQ(ascii_hex_decoded(bytes(GetParam().data), 1024), GetParam().bytes) << GetParam().data;
}
// "414>" pads a lone last digit with 0, "41>trailing" shows that everything after ">" is ignored,
// and "4G>" fails on a non-hex character.
INSTANTIATE_TEST_SUITE_P(Data, AsciiHex,
                         ::testing::Values(Spelled{"48 65\n6c6C6f>", "Hello"}, Spelled{"414>", "A@"},
                                           Spelled{"41>trailing", "A"}, Spelled{"", ""},
                                           Spelled{"4G>", std::nullopt}));

class Ascii85 : public ::testing::TestWithParam<Spelled> {};
TEST_P(Ascii85, GivesTheBytesSpelled) {
  EXPECT_EQ(ascii85_decoded(bytes(GetParam().data), 1024), GetParam().bytes) << GetParam().data;
}
// "z!!~>" gives four zero bytes from "z", then one zero byte from the short final group "!!".
INSTANTIATE_TEST_SUITE_P(Data, Ascii85,
                         ::testing::Values(Spelled{"87cURD]j7BEbo80~>", "Hello world!"},
                                           Spelled{"87cUR\nD]j7BEbo7~>",
                                                   "Hello world"},  // a last short group
                                           Spelled{"z!!~>", std::string(4, '\0') + std::string(1, '\0')},
                                           Spelled{"s8W-!~>", "\xff\xff\xff\xff"},
                                           Spelled{"s8W-\"~>", std::nullopt},  // above 2^32 - 1
                                           Spelled{"87cUR!~>", std::nullopt},  // a lone last character
                                           Spelled{"87c{R~>", std::nullopt}));

// "Hello world!" is 12 bytes, so a cap of 8 refuses it and a cap of exactly 12 accepts it; the cap
// is inclusive.
TEST(AsciiFilters, StopAtTheirLimit) {
  EXPECT_FALSE(ascii_hex_decoded(bytes("414243>"), 2));
  EXPECT_FALSE(ascii85_decoded(bytes("87cURD]j7BEbo80~>"), 8));
  EXPECT_EQ(ascii85_decoded(bytes("87cURD]j7BEbo80~>"), 12), "Hello world!");
}

}  // namespace
}  // namespace tavorin::pdf
