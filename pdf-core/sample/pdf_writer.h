// A small PDF writer that needs no engine: the caller collects numbered
// objects (bodies as finished text) and content streams and names the pages;
// the writer adds the catalog, the page tree, the cross-reference table and
// the trailer. The output depends only on the input, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::pdf {

// Page bodies refer to the page tree, whose number is fixed only by
// `write_pdf`, through this placeholder.
inline constexpr std::string_view kPageTreePlaceholder = "{PAGES}";

class PdfWriter {
 public:
  using ObjectNumber = std::uint64_t;

  // Appends an object holding a copy of `body`; answers its number (from 1).
  ObjectNumber add_object(std::string_view body);

  // Appends a number without a body. Give it one later with `set_body`, or
  // attach stream data; a number that gets neither is written as "<< >>".
  ObjectNumber reserve_object();

  // Gives a reserved (or any earlier) number its body. Numbers the writer
  // never handed out are ignored.
  void set_body(ObjectNumber number, std::string_view body);

  // Writes `number` as a stream object with exactly these bytes (no line feed
  // is added before "endstream"), whatever body it has. When a number gets
  // data twice, the later data wins.
  void attach_stream(ObjectNumber number, std::string data);

  // The whole file: header, objects in number order, then the catalog and the
  // page tree (the next two numbers; /Kids lists `pages` in the given order
  // and /Count is `page_count`), the cross-reference table and the trailer.
  // "{PAGES}" in every body (not in stream data) becomes the page tree's
  // number. Consumes the writer; cannot fail.
  std::vector<std::uint8_t> write_pdf(std::span<const ObjectNumber> pages, std::uint64_t page_count) &&;

 private:
  std::vector<std::optional<std::string>> objects_;
  std::vector<std::pair<ObjectNumber, std::string>> streams_;
};

}  // namespace tavorin::pdf
