// Which pages of a document a print job prints, as the print dialog chose
// them: ranges of pages, every page or only the even or odd ones of those,
// and in reverse. The job is then given exactly these pages, in this order,
// whatever the printer: a copy of the document holding only them, or these
// pages drawn, so the printer has nothing left to choose.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavorin::shell {

// Pages `first` to `last`, counted from 0 and both included, as GTK keeps them.
struct PrintPageRange {
  int first = 0;
  int last = 0;
  bool operator==(const PrintPageRange&) const = default;
};

enum class PrintPageSet { All, Even, Odd };

struct PrintPageChoice {
  std::vector<PrintPageRange> ranges;  // empty: every page
  // Even and odd count the printed sheets (the 2nd, 4th... printed), as printers do.
  PrintPageSet set = PrintPageSet::All;
  bool reverse = false;
};

// The pages to print, from 0, in printing order, of a document of
// `page_count` pages: the ranges in the order given (a page past the end
// is left out, a range given twice prints twice), then the set, then the
// order. Empty when nothing chosen is in the document.
std::vector<std::uint32_t> chosen_print_pages(const PrintPageChoice& choice, std::uint32_t page_count);

// Whether `pages` is every page of a `page_count`-page document once, in order.
bool is_whole_document(const std::vector<std::uint32_t>& pages, std::uint32_t page_count);

// Ranges as a person writes them, pages counted from 1: "1-3,5" gives
// 0..2 and 4..4. Nothing for any other text (an empty one included).
std::optional<std::vector<PrintPageRange>> read_page_ranges(std::string_view text);

}  // namespace tavorin::shell
