/*
 * Keeps object bodies in objects_, where index k-1 is object k and an empty optional marks a
 * reserved number. Stream data sits in streams_ as pairs in call order. write_pdf appends the
 * catalog and page tree and fills the placeholder in every body. It then writes each object,
 * recording its byte offset, and builds the cross-reference table and a trailer pointing at that
 * table's offset.
 */
#include "sample/pdf_writer.h"

#include <fmt/format.h>

#include <unordered_map>

namespace tavorin::pdf {

namespace {

// The output buffer's first size: the 100-page sample fits with few regrowths.
constexpr std::size_t kInitialCapacity = 256 * 1024;

void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

std::string replace_placeholder(std::string_view body, std::string_view number) {
  std::string result;
  result.reserve(body.size());
  std::size_t start = 0;
  // The next search starts past the last match, so replaced text is never rescanned: "[{PAGES} 0 R
  // {PAGES}]" with "4" gives "[4 0 R 4]".
  for (std::size_t at = body.find(kPageTreePlaceholder); at != std::string_view::npos;
       at = body.find(kPageTreePlaceholder, start)) {
    result.append(body.substr(start, at - start));
    result.append(number);
    start = at + kPageTreePlaceholder.size();
  }
  result.append(body.substr(start));
  return result;
}

}  // namespace

PdfWriter::ObjectNumber PdfWriter::add_object(std::string_view body) {
  objects_.emplace_back(std::string(body));
  // The new size is the one-based number of the object just added.
  return objects_.size();
}

PdfWriter::ObjectNumber PdfWriter::reserve_object() {
  objects_.emplace_back(std::nullopt);
  return objects_.size();
}

void PdfWriter::set_body(ObjectNumber number, std::string_view body) {
  if (number == 0 || number > objects_.size()) return;
  objects_[number - 1] = std::string(body);
}

void PdfWriter::attach_stream(ObjectNumber number, std::string data) {
  streams_.emplace_back(number, std::move(data));
}

std::vector<std::uint8_t> PdfWriter::write_pdf(std::span<const ObjectNumber> pages,
                                               std::uint64_t page_count) && {
  // With the blank page's two objects, the catalog is 3 and the page tree 4.
  const ObjectNumber catalog = objects_.size() + 1;
  const ObjectNumber page_tree = catalog + 1;
  // The page tree is the last object, so its number is the object count.
  const ObjectNumber count = page_tree;

  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) kids += ' ';
    kids += fmt::format("{} 0 R", pages[i]);
  }
  objects_.emplace_back(fmt::format("<< /Type /Catalog /Pages {} 0 R >>", page_tree));
  objects_.emplace_back(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, page_count));

  const std::string tree_number = fmt::format("{}", page_tree);
  // This runs after the catalog and tree are appended, so their bodies are filled too.
  for (auto& body : objects_) {
    if (body) *body = replace_placeholder(*body, tree_number);
  }

  // Later data for the same number wins.
  std::unordered_map<ObjectNumber, const std::string*> stream_data;
  for (const auto& [number, data] : streams_) stream_data[number] = &data;

  std::vector<std::uint8_t> out;
  out.reserve(kInitialCapacity);
  append(out, "%PDF-1.7\n");

  // Index 0 stays unused, matching the free entry for object 0.
  std::vector<std::size_t> offsets(count + 1, 0);
  for (ObjectNumber k = 1; k <= count; ++k) {
    offsets[k] = out.size();
    // Stream data takes the number's place whatever body it has.
    if (auto found = stream_data.find(k); found != stream_data.end()) {
      const std::string& data = *found->second;
      append(out, fmt::format("{} 0 obj\n<< /Length {} >>\nstream\n", k, data.size()));
      append(out, data);
      append(out, "endstream\nendobj\n");
    } else {
      const auto& body = objects_[k - 1];
      append(out, fmt::format("{} 0 obj\n{}\nendobj\n", k, body ? std::string_view(*body) : "<< >>"));
    }
  }

  const std::size_t xref = out.size();
  append(out, fmt::format("xref\n0 {}\n0000000000 65535 f \n", count + 1));
  // Each offset is zero-padded to ten digits, so every entry is exactly 20 bytes, as the
  // cross-reference table format needs.
  for (ObjectNumber k = 1; k <= count; ++k) append(out, fmt::format("{:010} 00000 n \n", offsets[k]));
  append(out, fmt::format("trailer\n<< /Size {} /Root {} 0 R >>\nstartxref\n{}\n%%EOF\n", count + 1, catalog,
                          xref));
  return out;
}

}  // namespace tavorin::pdf
