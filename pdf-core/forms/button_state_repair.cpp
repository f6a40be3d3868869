/*
 * Finds button-field objects in raw PDF bytes by text search and rewrites their string /AS and /V
 * entries as names in place. find_button_objects finds each stretch from " obj" to "endobj",
 * find_string_entry finds a key followed by a literal string within it, and on_state_name takes
 * the replacement from the object's /AP /N. read_field_appearance_states writes the name over the
 * entry and pads it with spaces, so the byte count never changes. range_has_state_key reports
 * whether any string entry is left.
 */
#include "forms/button_state_repair.h"

#include <algorithm>
#include <cctype>

#include "text/utf8.h"

namespace tavorin::pdf {

namespace {

// Views the bytes as characters without copying; the view is valid only while the span's storage
// lives.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes taken as part of a name; a key followed by one of them is a longer name, so /AS does
// not match /ASX.
bool name_byte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// The state a button shows when it is on: the first name under /AP /N that
// is not "Off"; "Yes" when the object says nothing clearer.
std::string on_state_name(std::string_view object) {
  const std::size_t ap = object.find("/AP");
  if (ap == std::string_view::npos) return "Yes";
  const std::size_t n = object.find("/N", ap + 3);
  if (n == std::string_view::npos || n + 2 >= object.size()) return "Yes";
  std::size_t pos = n + 2;
  while (pos < object.size() && (object[pos] == '<' || object[pos] == ' ')) ++pos;
  // After the "<<" and any spaces are skipped, an /N given as a reference such as "5 0 R" starts
  // with a digit rather than "/", so "Yes" is used.
  if (pos >= object.size() || object[pos] != '/') return "Yes";
  while (true) {
    std::size_t end = pos + 1;
    while (end < object.size() && name_byte(object[end])) ++end;
    const std::string_view name = object.substr(pos + 1, end - pos - 1);
    // In "<</Off 7 0 R/On 8 0 R>>" the first name is Off, so the loop moves on and returns "On".
    if (!name.empty() && name != "Off") return std::string(name);
    // Skip to the next name of the dictionary; its end means no on-state was given.
    std::size_t next = end;
    while (next < object.size() && object[next] != '/' && object[next] != '>') ++next;
    if (next >= object.size() || object[next] == '>') return "Yes";
    pos = next;
  }
}

}  // namespace

std::vector<ByteRange> find_button_objects(std::span<const std::uint8_t> bytes) {
  const std::string_view text = as_text(bytes);
  std::vector<ByteRange> found;
  std::size_t pos = 0;
  // The condition leaves room for the four bytes of " obj" after pos.
  while (text.size() >= pos + 4) {
    const std::size_t start = text.find(" obj", pos);
    if (start == std::string_view::npos || text.size() - start < 6) break;
    const std::size_t end = text.find("endobj", start);
    if (end == std::string_view::npos) break;
    const std::string_view object = text.substr(start, end - start);
    // The range starts at the space before "obj" and ends where "endobj" begins; the type key may
    // be written with or without a space.
    if (end - start >= 7 && (object.find("/FT/Btn") != std::string_view::npos ||
                             object.find("/FT /Btn") != std::string_view::npos)) {
      found.push_back({start, end});
    }
    // The search continues after this endobj, so objects come in file order and never overlap.
    pos = end + 6;
  }
  return found;
}

std::optional<StringEntry> find_string_entry(std::span<const std::uint8_t> range, std::string_view key) {
  const std::string_view text = as_text(range);
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(key, from);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t pos = at + key.size();
    if (pos >= text.size()) return std::nullopt;
    // Moving one byte past the match keeps a rejected match from being found again.
    from = at + 1;
    if (name_byte(text[pos])) continue;  // a longer name such as /ASX
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size() || text[pos] != '(') continue;
    // The string is taken to end at the first ")" after its "(".
    const std::size_t close = text.find(')', pos + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // The offset is the key's position and the length runs through the ")": "/V  (a b)" at offset
    // 2 is 9 bytes long.
    return StringEntry{at, close + 1 - at, text::utf8_lossy(text.substr(pos + 1, close - pos - 1))};
  }
}

void read_field_appearance_states(std::span<std::uint8_t> bytes) {
  for (const ByteRange& object : find_button_objects(bytes)) {
    std::span<std::uint8_t> range = bytes.subspan(object.start, object.end - object.start);
    const std::string on_state = on_state_name(as_text(range));
    for (std::string_view key : {std::string_view("/AS"), std::string_view("/V")}) {
      const auto entry = find_string_entry(range, key);
      if (!entry) continue;
      // A value written as "/Yes" inside the string loses its leading slashes before the off test.
      std::string_view value = entry->value;
      while (value.starts_with('/')) value.remove_prefix(1);
      // "Off" is matched regardless of case; any other value is replaced by the on-state.
      const bool off = value.size() == 3 && std::tolower(static_cast<unsigned char>(value[0])) == 'o' &&
                       std::tolower(static_cast<unsigned char>(value[1])) == 'f' &&
                       std::tolower(static_cast<unsigned char>(value[2])) == 'f';
      const std::string replacement = std::string(key) + "/" + (off ? std::string("Off") : on_state);
      // The name must fit in the old entry's bytes: "/AS/Accepted" (12 bytes) cannot replace
      // "/AS(/Yes)" (9 bytes), so that entry stays as it was.
      if (replacement.size() > entry->length) continue;
      // The name goes at the key's offset and the rest of the old entry becomes spaces, which PDF
      // reads as white space, so every later offset stays valid.
      std::copy(replacement.begin(), replacement.end(), range.begin() + entry->offset);
      std::fill(range.begin() + entry->offset + replacement.size(),
                range.begin() + entry->offset + entry->length, ' ');
    }
  }
}

bool range_has_state_key(std::span<const std::uint8_t> bytes) {
  for (const ByteRange& object : find_button_objects(bytes)) {
    const auto range = bytes.subspan(object.start, object.end - object.start);
    // A button object that still holds a string entry, such as one skipped for lack of room, makes
    // this true.
    if (find_string_entry(range, "/AS") || find_string_entry(range, "/V")) return true;
  }
  return false;
}

}  // namespace tavorin::pdf
