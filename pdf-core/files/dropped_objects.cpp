/*
 * Cuts chosen objects out of a file that has one classic cross-reference table. It reads the table
 * named by the last startxref. Each dropped object's range runs from its own offset to the next
 * object's offset, or to the table. The function copies the file without those ranges, rewrites
 * each kept row's offset digits in place, and chains the freed rows into the free list headed by
 * object 0. A new startxref tail is then appended. Every refusal returns false before `bytes` is
 * touched; `bytes` is replaced only at the end.
 */
#include "files/dropped_objects.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>

namespace tavorin::pdf {

namespace {

// Offset digits occupy characters 0 to 9 of a row, the generation 11 to 15, and the type letter
// character 17.
constexpr std::size_t kEntryBytes = 20;  // a table row: 10 digits, space, 5 digits, space, type, end of line

// NUL counts as white space, as it does in PDF syntax.
bool is_space(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }

// Accepts only text made wholly of digits: empty text, a sign, anything after the digits, or a
// value above 2^64 - 1 gives nothing.
std::optional<std::uint64_t> digits(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

struct Entry {
  // This field holds the byte position of the entry's 20-byte row, so the row can be overwritten
  // in place later.
  std::size_t row = 0;  // where its row is in the file
  std::uint64_t offset = 0;
  bool in_use = false;
};

// The rows of the one table at `at`, by number, and where its trailer starts.
std::optional<std::pair<std::map<std::uint32_t, Entry>, std::size_t>> table_at(std::string_view all,
                                                                               std::size_t at) {
  // The offset from startxref must point at the keyword exactly; anything else counts as a layout
  // this reader does not follow.
  if (all.substr(at, 4) != "xref") return std::nullopt;
  std::size_t position = at + 4;
  // Skips white space and returns the next run of non-space bytes, or empty text at the end of the
  // file, which then fails digits().
  auto word = [&]() {
    while (position < all.size() && is_space(all[position])) ++position;
    const std::size_t begin = position;
    while (position < all.size() && !is_space(all[position])) ++position;
    return all.substr(begin, position - begin);
  };
  std::map<std::uint32_t, Entry> entries;
  for (;;) {
    const std::size_t before = position;
    const std::string_view first_text = word();
    // `before` is taken ahead of the skipped white space, so the trailer text begins right after
    // the last row.
    if (first_text == "trailer") return std::pair{std::move(entries), before};
    const auto first = digits(first_text);
    const auto count = digits(word());
    // Numbers past 32 bits are refused here, so the cast in the loop below cannot wrap.
    if (!first || !count || *first + *count > UINT32_MAX) return std::nullopt;
    while (position < all.size() && is_space(all[position])) ++position;
    // All the rows of this subsection must fit in the bytes that remain, so each substr below is a
    // full 20 bytes and row[17] is in range.
    if (*count > (all.size() - position) / kEntryBytes) return std::nullopt;
    for (std::uint64_t i = 0; i < *count; ++i, position += kEntryBytes) {
      const std::string_view row = all.substr(position, kEntryBytes);
      const auto offset = digits(row.substr(0, 10));
      if (!offset || (row[17] != 'n' && row[17] != 'f')) return std::nullopt;
      // If two subsections list the same number, the later row wins.
      entries[static_cast<std::uint32_t>(*first + i)] = {position, *offset, row[17] == 'n'};
    }
  }
}

}  // namespace

bool drop_objects(std::vector<std::uint8_t>& bytes, const std::set<std::uint32_t>& numbers) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Looks for the last "startxref", where a reader starts.
  const std::size_t keyword = all.rfind("startxref");
  if (keyword == std::string_view::npos) return false;
  std::size_t position = keyword + 9;
  while (position < all.size() && is_space(all[position])) ++position;
  std::size_t end = position;
  while (end < all.size() && all[end] >= '0' && all[end] <= '9') ++end;
  const auto xref = digits(all.substr(position, end - position));
  // The table must begin before the startxref keyword.
  if (!xref || *xref >= keyword) return false;
  auto table = table_at(all, static_cast<std::size_t>(*xref));
  if (!table) return false;
  auto& [entries, trailer] = *table;
  // A /Prev or /XRefStm means other entries exist beyond this table; object 0 is needed as the
  // head of the free list. Each of these cases is refused.
  const std::string_view trailer_text = all.substr(trailer, keyword - trailer);
  if (trailer_text.find("/Prev") != std::string_view::npos ||
      trailer_text.find("/XRefStm") != std::string_view::npos || !entries.contains(0)) {
    return false;
  }

  // Each object runs up to the next one, the last one up to the table.
  std::vector<std::uint64_t> starts;
  for (const auto& [number, entry] : entries) {
    if (entry.in_use) starts.push_back(entry.offset);
  }
  // The table's own offset ends the last object. Example: with objects at 15, 80 and 200 and the
  // table at 300, dropping the object at 80 cuts bytes 80 to 200.
  starts.push_back(*xref);
  std::sort(starts.begin(), starts.end());
  std::map<std::uint64_t, std::uint64_t> cut;  // begin -> end of each range taken out
  std::vector<std::uint32_t> dropped;
  for (const std::uint32_t number : numbers) {
    const auto found = entries.find(number);
    // Absent numbers, free entries and object 0 are passed over, not refused.
    if (found == entries.end() || !found->second.in_use || number == 0) continue;
    const std::uint64_t begin = found->second.offset;
    const std::string head = fmt::format("{} ", number);
    // The row's offset must land on "N " for object N, for example "12 " for object 12; otherwise
    // the function refuses.
    if (begin >= *xref || all.substr(static_cast<std::size_t>(begin), head.size()) != head) return false;
    // upper_bound finds the first start strictly after this object's offset, which is where the
    // next object begins.
    const auto next = std::upper_bound(starts.begin(), starts.end(), begin);
    if (next == starts.end()) return false;
    cut.emplace(begin, *next);
    dropped.push_back(number);
  }
  // Nothing was found to drop: true, with the bytes unchanged.
  if (dropped.empty()) return true;

  std::sort(dropped.begin(), dropped.end());
  // Where each object starting at an offset lands, in one pass.
  std::map<std::uint64_t, std::uint64_t> moves;
  {
    // `before` sums the lengths of the cuts that start ahead of each start. In the example above,
    // the starts 15, 80, 200 and 300 move to 15, 80, 80 and 180.
    std::uint64_t before = 0;
    auto range = cut.begin();
    for (const std::uint64_t start : starts) {
      while (range != cut.end() && range->first < start) {
        before += range->second - range->first;
        ++range;
      }
      moves[start] = start - before;
    }
  }
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size());
  std::uint64_t copied = 0;
  // The cuts are ascending and do not overlap, since each ends at the next start, so copying the
  // gaps between them in order rebuilds the file.
  for (const auto& [begin, stop] : cut) {
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied),
               bytes.begin() + static_cast<std::ptrdiff_t>(begin));
    copied = stop;
  }
  // The copy stops at the old startxref; the table and trailer come along, and a new tail replaces
  // the old one.
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied),
             bytes.begin() + static_cast<std::ptrdiff_t>(keyword));
  const std::uint64_t new_xref = moves.at(*xref);
  // Every cut lies before the table, so `shift` is the total number of bytes removed, and a row
  // once at position p now sits at p - shift.
  const std::size_t shift = static_cast<std::size_t>(*xref - new_xref);

  // The rows written again in place: the freed ones chained from object 0 on.
  auto row_at = [&](std::size_t row) { return reinterpret_cast<char*>(out.data()) + (row - shift); };
  // The old head of the free list goes at the end of the new chain, so entries that were free
  // before stay linked.
  const std::uint64_t old_first_free = entries.at(0).offset;
  for (auto& [number, entry] : entries) {
    // Only the ten offset digits of a kept row change; its generation and type letter stay.
    if (std::binary_search(dropped.begin(), dropped.end(), number) || !entry.in_use) continue;
    {
      char* row = row_at(entry.row);
      const std::string offset = fmt::format("{:010}", moves.at(entry.offset));
      std::copy(offset.begin(), offset.end(), row);
    }
  }
  for (std::size_t i = 0; i < dropped.size(); ++i) {
    // Example: dropping 4 and 9 with an old head of 0 gives row 0 pointing to 4, row 4 pointing to
    // 9, and row 9 pointing to 0.
    const std::uint64_t next_free = i + 1 < dropped.size() ? dropped[i + 1] : old_first_free;
    char* row = row_at(entries.at(dropped[i]).row);
    const auto generation = digits(std::string_view(row + 11, 5)).value_or(0);
    const std::string text =
        fmt::format("{:010} {:05} f", next_free, std::min<std::uint64_t>(generation + 1, 65535));
    std::copy(text.begin(), text.end(), row);
  }
  const std::string first_free = fmt::format("{:010}", dropped.front());
  std::copy(first_free.begin(), first_free.end(), row_at(entries.at(0).row));
  const std::string tail = fmt::format("startxref\r\n{}\r\n%%EOF\r\n", new_xref);
  out.insert(out.end(), tail.begin(), tail.end());
  bytes = std::move(out);
  return true;
}

}  // namespace tavorin::pdf
