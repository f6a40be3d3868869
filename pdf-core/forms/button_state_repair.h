// Repair of check-box and radio-button states in saved PDF bytes. The engine
// writes a state set through its annotation interface as a string (/AS(/Yes)),
// which other readers do not take; the repair rewrites it as a name
// (/AS/Yes) in the same number of bytes, so every offset stays valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::pdf {

struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

// The objects of a button field: from " obj" to the next "endobj", when that
// stretch is at least 7 bytes and holds "/FT/Btn" or "/FT /Btn"; file order.
std::vector<ByteRange> find_button_objects(std::span<const std::uint8_t> bytes);

// A key followed by spaces and a literal string "(...)".
struct StringEntry {
  std::size_t offset = 0;  // of the key, within the range searched
  std::size_t length = 0;  // through the closing ")"
  std::string value;       // between the parentheses, invalid UTF-8 replaced
};
std::optional<StringEntry> find_string_entry(std::span<const std::uint8_t> range, std::string_view key);

// Rewrites the string entries /AS and /V of every button object as names
// ("/AS/On" padded with spaces), the on-state taken from the object's /AP /N.
// Never changes the length of `bytes`; an entry without room is left alone.
void read_field_appearance_states(std::span<std::uint8_t> bytes);

// Whether any button object still has a string /AS or /V.
bool range_has_state_key(std::span<const std::uint8_t> bytes);

}  // namespace tavorin::pdf
