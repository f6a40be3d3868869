#include "files/pdf_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavorin::pdf {
namespace {

using namespace std::literals;

TEST(DecodedPdfName, ReadsEscapesAndKeepsWhatIsNoEscape) {
  const struct {
    std::string_view written;
    std::string decoded;
  } cases[] = {
      {"Helv", "Helv"},
      {"", ""},
      {"ABCDEF+Font#20Name", "ABCDEF+Font Name"},
      {"Lime#20Green", "Lime Green"},
      {"paired#28#29parentheses", "paired()parentheses"},
      {"The_Key_of_F#23_Minor", "The_Key_of_F#_Minor"},
      {"A#42", "AB"},          // an escape of an ordinary letter
      {"#2f#2F", "//"},        // either case of hex digit
      {"#D0#9F", "\xD0\x9F"},  // bytes of a UTF-8 letter
      {"#20", " "},            // an escape as the whole name
      {"x#G1", "x#G1"},        // not hexadecimal: kept as written
      {"x#1G", "x#1G"},
      {"x#", "x#"},        // a trailing #
      {"x#2", "x#2"},      // one digit before the end
      {"x##41", "x#A"},    // a # before an escape
      {"x#00y", "x#00y"},  // a name holds no NUL
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decoded_pdf_name(c.written), c.decoded) << c.written;
  }
  // A NUL byte written raw is passed on, not treated as the end.
  EXPECT_EQ(decoded_pdf_name("a\0b"sv), "a\0b"s);
}

}  // namespace
}  // namespace tavorin::pdf
