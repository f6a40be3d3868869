/*
 * Checks the in-place repair of button states on small hand-written objects. String /AS and /V
 * entries must become space-padded names of the same length. Entries that are left alone must
 * still be reported, and the tests also check how objects and string entries are located.
 */
#include "forms/button_state_repair.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Every repair must leave the byte count unchanged; this is checked for each case.
std::string repaired(std::string_view text) {
  auto bytes = bytes_of(text);
  read_field_appearance_states(bytes);
  EXPECT_EQ(bytes.size(), text.size());
  return text_of(bytes);
}

TEST(ButtonStateRepair, RewritesStringStatesAsNamesInTheSameBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 0 obj<</FT/Btn/AP<</N<</Off 7 0 R/On 8 0 R>>>>/AS(/Yes)/V(/Yes)>>endobj",
       "1 0 obj<</FT/Btn/AP<</N<</Off 7 0 R/On 8 0 R>>>>/AS/On   /V/On   >>endobj"},
      {"1 0 obj<</FT/Btn/AP<</N<</Off 7 0 R/On 8 0 R>>>>/AS(/Off)>>endobj",
       "1 0 obj<</FT/Btn/AP<</N<</Off 7 0 R/On 8 0 R>>>>/AS/Off  >>endobj"},
      {"1 0 obj<</FT /Btn/V(Yes)>>endobj", "1 0 obj<</FT /Btn/V/Yes >>endobj"},
      {"1 0 obj<</FT/Btn/AP 5 0 R/AS (/Yes)>>endobj", "1 0 obj<</FT/Btn/AP 5 0 R/AS/Yes   >>endobj"},
      // an on-state too long for the room stays as it was
      {"1 0 obj<</FT/Btn/AP<</N<</Accepted 8 0 R>>>>/AS(/Yes)>>endobj",
       "1 0 obj<</FT/Btn/AP<</N<</Accepted 8 0 R>>>>/AS(/Yes)>>endobj"},
      // a longer key and an entry that already holds a name are left alone
      {"1 0 obj<</FT/Btn/ASX(/Yes)/AS/Yes>>endobj", "1 0 obj<</FT/Btn/ASX(/Yes)/AS/Yes>>endobj"},
      // objects of other fields are not touched
      {"1 0 obj<</FT/Tx/V(Yes)>>endobj", "1 0 obj<</FT/Tx/V(Yes)>>endobj"},
  };
  // The input is printed with a failure, so the failing case can be told apart from the others.
  for (const auto& [before, after] : cases) EXPECT_EQ(repaired(before), after) << before;
}

TEST(ButtonStateRepair, FindsWhatIsLeft) {
  // The on-state "Accepted" did not fit, so a string /AS remains.
  EXPECT_TRUE(range_has_state_key(bytes_of("1 0 obj<</FT/Btn/AP<</N<</Accepted 8 0 R>>>>/AS(/Yes)>>endobj")));
  EXPECT_FALSE(range_has_state_key(bytes_of("1 0 obj<</FT/Btn/AS/Yes/V/Yes>>endobj")));
  EXPECT_FALSE(range_has_state_key(bytes_of("1 0 obj<</FT/Tx/V(x)>>endobj")));
}

TEST(ButtonStateRepair, ButtonObjectsAndStringEntries) {
  const auto bytes = bytes_of("1 0 obj<</FT/Btn>>endobj 2 0 obj<</FT/Tx>>endobj 3 0 obj<</FT /Btn>>endobj");
  const auto objects = find_button_objects(bytes);
  ASSERT_EQ(objects.size(), 2u);
  // The range runs from the space before "obj" (3) to the start of "endobj" (18).
  EXPECT_EQ(objects[0], (ByteRange{3, 18}));
  const auto entry = find_string_entry(bytes_of("<</V  (a b)/AS(x)>>"), "/V");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->offset, 2u);
  // The length of 9 covers "/V", two spaces and "(a b)".
  EXPECT_EQ(entry->length, 9u);
  EXPECT_EQ(entry->value, "a b");
  // A value written as a name is no string entry.
  EXPECT_FALSE(find_string_entry(bytes_of("<</V/Yes>>"), "/V").has_value());
  // A string without a closing ")" gives nothing.
  EXPECT_FALSE(find_string_entry(bytes_of("<</V (open"), "/V").has_value());
}

}  // namespace
}  // namespace tavorin::pdf
