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

// One page of a hand-made PDF.
struct TestPage {
  std::string media_box = "0 0 612 792";  // the four numbers of /MediaBox
  int rotate = 0;
  std::string content;                    // content stream; empty for none
  std::string extra;                      // further page dictionary entries
};

// A complete PDF with correct cross-reference offsets. Pages share one
// Helvetica font resource named /F1.
std::string make_pdf(const std::vector<TestPage>& pages);

}  // namespace tavorin::testing
