/*
 * Turns a print dialog's page choice into page indexes, tests whether a list is the whole
 * document, and reads typed ranges such as "1-3,5". chosen_print_pages works in three passes: it
 * expands the ranges (or every page when there are none), keeps alternate entries for an odd or
 * even set, then reverses if asked.
 */
#include "core/print_pages.h"

#include <algorithm>
#include <charconv>

namespace tavorin::shell {

std::vector<std::uint32_t> chosen_print_pages(const PrintPageChoice& choice, std::uint32_t page_count) {
  std::vector<std::uint32_t> pages;
  if (choice.ranges.empty()) {
    pages.resize(page_count);
    for (std::uint32_t i = 0; i < page_count; ++i) pages[i] = i;
  }
  for (const PrintPageRange& range : choice.ranges) {
    // Clamped to the document in 64 bits, so a zero page count gives -1 without wrapping. With 5
    // pages, {3,9} gives 3..4, and {7,9} gives 7..4, which adds nothing.
    const std::int64_t first = std::max(range.first, 0);
    const std::int64_t last = std::min<std::int64_t>(range.last, std::int64_t{page_count} - 1);
    for (std::int64_t page = first; page <= last; ++page) pages.push_back(static_cast<std::uint32_t>(page));
  }
  if (choice.set != PrintPageSet::All) {
    // The 1st printed sheet is odd.
    const std::size_t keep = choice.set == PrintPageSet::Odd ? 0 : 1;
    std::vector<std::uint32_t> kept;
    // Alternates by position in the list, not by page number: the range 1..4 gives 1,2,3,4, and
    // Even keeps positions 1 and 3, that is pages 2 and 4.
    for (std::size_t i = keep; i < pages.size(); i += 2) kept.push_back(pages[i]);
    pages = std::move(kept);
  }
  if (choice.reverse) std::reverse(pages.begin(), pages.end());
  return pages;
}

bool is_whole_document(const std::vector<std::uint32_t>& pages, std::uint32_t page_count) {
  if (pages.size() != page_count) return false;
  for (std::uint32_t i = 0; i < page_count; ++i) {
    if (pages[i] != i) return false;
  }
  return true;
}

namespace {

std::optional<int> page_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects an empty part, trailing characters, zero or negatives, and values past int range such
  // as "2147483648" (from_chars reports result_out_of_range).
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::vector<PrintPageRange>> read_page_ranges(std::string_view text) {
  std::vector<PrintPageRange> ranges;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const std::size_t dash = part.find('-');
    const auto first = page_number(part.substr(0, dash));
    // No dash means a single page; "1-" leaves an empty second part, which is refused.
    const auto last = dash == std::string_view::npos ? first : page_number(part.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    // Converted to 0-based; both numbers are at least 1, so nothing goes negative.
    ranges.push_back({*first - 1, *last - 1});
    if (comma == std::string_view::npos) return ranges;
    // Continues after the comma, so "1,,2" meets an empty part and fails.
    text.remove_prefix(comma + 1);
  }
}

}  // namespace tavorin::shell
