// Helpers shared by the PDF layer's tests: fixture paths, temporary folders
// and small hand-made PDF files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::testing {

// A real-world PDF from tests/fixtures/pdf.
std::filesystem::path fixture_pdf(std::string_view name);

// A fresh folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

// One page of a hand-made PDF.
struct TestPage {
  std::string media_box = "0 0 612 792";  // the four numbers of /MediaBox
  int rotate = 0;
  std::string content;    // content stream; empty for none
  std::string extra;      // further page dictionary entries
  std::string resources;  // further /Resources entries, e.g. "/XObject << /Fm0 9 0 R >>"
};

// A complete PDF with correct cross-reference offsets. Pages share one
// Helvetica font resource named /F1. `extra_objects` (bodies such as
// dictionaries or `make_stream` streams) follow the pages' own objects;
// `extra_object_id` gives their numbers.
std::string make_pdf(const std::vector<TestPage>& pages, const std::vector<std::string>& extra_objects = {});

// A complete PDF from its object bodies (object i + 1; object 1 is the catalog).
std::string assemble_pdf(const std::vector<std::string>& objects);

// The object number of extra object `k` (0-based) in a PDF of `page_count` pages.
std::size_t extra_object_id(std::size_t page_count, std::size_t k);

// A stream object body: the dictionary entries with /Length added, then the data.
std::string make_stream(std::string_view dictionary_entries, std::string_view data);

// One page holding a text run "Hello" (Helvetica 24 at 72, 700), a blue
// filled rectangle (100, 100, 200 x 50), a red stroked line of width 4 from
// (50, 400) to (300, 400) and a 2 x 2 picture drawn 40 x 30 at (300, 500),
// objects 0 to 3 in that order.
std::string mixed_objects_pdf();

}  // namespace tavorin::testing
