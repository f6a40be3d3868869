#include "files/pdf_syntax.h"

#include <gtest/gtest.h>

#include <optional>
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

TEST(DecodedPdfString, ReadsLiteralAndHexadecimalStrings) {
  const struct {
    std::string_view written;
    std::optional<std::string> bytes;
  } cases[] = {
      {"()", ""},
      {"(plain text)", "plain text"},
      {"(a (nested (twice)) pair)", "a (nested (twice)) pair"},  // balanced parentheses need no escape
      {"(a\\(b\\)\\\\)", "a(b)\\"},
      {"(\\n\\r\\t\\b\\f)", "\n\r\t\b\f"},
      {"(\\q\\/)", "q/"},            // a backslash before another character is dropped
      {"(\\101\\60\\7)", "A0\x07"},  // octal codes of one to three digits
      {"(\\1011)", "A1"},            // a fourth digit is a character of its own
      {"(\\0053)", "\0053"},         // \005 and a 3
      {"(\\08)", "\08"s},            // \0 and an 8: 8 is no octal digit
      {"(\\777)", "\xFF"},           // above 255: the low byte
      {"(one\\\ntwo)", "onetwo"},    // a line continued after LF,
      {"(one\\\r\ntwo)", "onetwo"},  // after CR LF,
      {"(one\\\rtwo)", "onetwo"},    // and after CR
      {"(one\r\ntwo\rthree\nfour)", "one\ntwo\nthree\nfour"},  // any end of line reads as LF
      {"(\\\r\n\r\n)", "\n"},
      {"(end\\)", "end"},  // a lone backslash at the end
      {"(\xD0\x9F\\0)", "\xD0\x9F\0"s},
      {"<>", ""},
      {"<414243>", "ABC"},
      {"<41 42\r\n\t43>", "ABC"},  // white space between digits
      {"<4 1>", "A"},
      {"<6a6B>", "jk"},      // either case
      {"<41 42 4>", "AB@"},  // an odd last digit stands for its high half
      {"<7>", "p"},
      {"<00ff>", "\0\xFF"s},
      {"/Name", std::nullopt},
      {"12", std::nullopt},
      {"(", std::nullopt},
      {"(unclosed", std::nullopt},
      {"<414", std::nullopt},
      {"<</A 1>>", std::nullopt},  // a dictionary
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decoded_pdf_string(c.written), c.bytes) << c.written;
  }
}

}  // namespace
}  // namespace tavorin::pdf
