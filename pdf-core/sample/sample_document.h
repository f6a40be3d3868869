// The built-in 100-page A4 sample: a title page, chapter openings, text,
// checklists, tables and bar charts, every page numbered. Written with the
// small PDF writer and three standard Helvetica fonts; no engine involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavorin::pdf {

inline constexpr std::uint32_t kSamplePageCount = 100;

// The sample's file bytes. The same bytes on every call; cannot fail.
std::vector<std::uint8_t> sample_document();

namespace sample {

enum class PageKind : std::uint8_t { Title, ChapterOpening, Table, Figure, Checklist, Text };

// What page `page_number` (1 to 100) shows.
PageKind page_kind(std::uint32_t page_number);

// The content stream of page `page_number` (1 to 100).
std::string page_content(std::uint32_t page_number);

}  // namespace sample
}  // namespace tavorin::pdf
