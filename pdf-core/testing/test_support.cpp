/*
 * Helpers for tests: fixture paths, a self-removing temporary folder, whole-file reads and writes,
 * and a small PDF writer. make_pdf lays out the catalog, the page tree, one shared font, and a
 * dictionary and content object per page as an ordered list of bodies. assemble_pdf numbers those
 * bodies from 1 and builds the cross-reference table from the byte offsets it records.
 * extra_object_id must follow the same numbering.
 */
#include "testing/test_support.h"

#include <stdlib.h>

#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tavorin::testing {

namespace fs = std::filesystem;

fs::path fixture_pdf(std::string_view name) { return fs::path(TAVORIN_FIXTURES_DIR) / "pdf" / name; }

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tavorin-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so afterwards pattern holds the created folder's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code form keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after the write, so failing to open and failing to write both
  // throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Objects 1 to 3 are the catalog, the page tree and the font, followed by two objects per page. In
// a one-page PDF, extra object 0 is therefore 4 + 2 + 0 = 6.
std::size_t extra_object_id(std::size_t page_count, std::size_t k) { return 4 + 2 * page_count + k; }

std::string make_stream(std::string_view dictionary_entries, std::string_view data) {
  return fmt::format("<< {} /Length {} >>\nstream\n{}\nendstream", dictionary_entries, data.size(), data);
}

std::string make_pdf(const std::vector<TestPage>& pages, const std::vector<std::string>& extra_objects) {
  std::vector<std::string> objects;  // object i+1
  const std::size_t page_count = pages.size();
  // 1: catalog, 2: pages, 3: font, then per page: page object and content.
  std::string kids;
  // Page i is object 4 + 2i and its content 5 + 2i, matching the order in which the loop below
  // pushes them.
  for (std::size_t i = 0; i < page_count; ++i) kids += fmt::format("{} 0 R ", 4 + 2 * i);
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, page_count));
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < page_count; ++i) {
    const TestPage& page = pages[i];
    const std::size_t content_id = 5 + 2 * i;
    objects.push_back(fmt::format(
        "<< /Type /Page /Parent 2 0 R /MediaBox [{}] /Rotate {} /Resources << /Font << /F1 3 0 R >> {} >> "
        "/Contents {} 0 R {} >>",
        page.media_box, page.rotate, page.resources, content_id, page.extra));
    objects.push_back(
        fmt::format("<< /Length {} >>\nstream\n{}\nendstream", page.content.size() + 0, page.content));
  }
  objects.insert(objects.end(), extra_objects.begin(), extra_objects.end());
  return assemble_pdf(objects);
}

std::string assemble_pdf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so each cross-reference entry points at
    // its "N 0 obj" line.
    offsets.push_back(out.size());
    out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = out.size();
  // Object 0 is the free list head, so the count and /Size are one more than the number of bodies.
  // Each entry is exactly 20 bytes, which is why offsets are zero-padded to ten digits.
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (std::size_t offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
  out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
  return out;
}

// The image is extra object 0, object 6 of this one-page PDF. Its ASCIIHex data ends with the '>'
// end marker.
std::string mixed_objects_pdf() {
  TestPage page{.content =
                    "BT /F1 24 Tf 72 700 Td (Hello) Tj ET\n"
                    "0 0 1 rg 100 100 200 50 re f\n"
                    "1 0 0 RG 4 w 50 400 m 300 400 l S\n"
                    "q 40 0 0 30 300 500 cm /Im0 Do Q\n",
                .resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 0))};
  return make_pdf({page},
                  {make_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                               "FF000000FF000000FF0000FF>")});
}

}  // namespace tavorin::testing
