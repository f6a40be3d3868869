// The pages of an output document put together from the saved files of its
// sources, with the document around them following: the form keeps only
// the fields of the pages that stay and takes in the fields of every other
// source, the outlines of later sources follow the first one's, the page
// labels are those of the pages where they came from, and a page used more
// than once or pages of one source share their fonts and pictures. Only
// what the output's pages and document reach is written, so nothing of a
// page left out (its text, its fields' answers) stays in the file.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compose/save_progress.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// A source's saved file as the output takes its pages from it (borrowed):
// its bytes, or the open file `file` of `file_size` bytes read in place.
// `page_count` is the number of pages the engine shows of it: its page tree
// is read slot for slot as the engine reads it.
struct AssemblySource {
  std::span<const std::uint8_t> bytes;
  std::optional<std::string> password;
  std::string label;  // for messages
  int file = -1;      // read in place of `bytes` when open
  std::uint64_t file_size = 0;
  std::uint32_t page_count = 0;
};

// What the assembly changed that the user is told.
struct AssemblyReport {
  // Fields of a later source renamed because the output already had a
  // field of that name: (old full name, new full name).
  std::vector<std::pair<std::string, std::string>> renamed_fields;
};

// The output file of `pages` (not empty; every source in `sources`, every
// page index checked): the first planned page's source keeps what it holds
// beyond its pages (metadata, security, named destinations), written anew
// with only what is reached, in time proportional to the pages and objects
// read. Malformed when a source cannot be read, or its page tree cannot be
// read page for page as the engine reads it (then the engine's own import
// can take it), or a planned page is not there or cannot be read. `counter`, when given, is
// told the pages as they are put in. With `packed`, the objects that are
// not streams are packed into object streams (the file is then final: our
// later updates read classic cross-reference tables only); without it, the
// file is laid out for those updates.
std::expected<std::vector<std::uint8_t>, CoreError> assemble_pages(
    std::span<const PlannedPage> pages, const std::map<std::uint32_t, AssemblySource>& sources,
    AssemblyReport* report = nullptr, SaveCounter* counter = nullptr, bool packed = false);

}  // namespace tavorin::pdf
