// A PDF assembled object by object, for tests that need structures the
// simple page maker does not write (outlines, annotations, signatures, an
// information dictionary, fonts with their own character maps).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavorin::testing {

class PdfBuilder {
 public:
  // Adds an object (its dictionary or stream text) and answers its number.
  int add(std::string body);
  // A number whose object is given later with `set`.
  int reserve();
  void set(int number, std::string body);

  // A stream object with a correct /Length; `dictionary` holds further entries.
  int add_stream(std::string_view data, std::string_view dictionary = "");

  // The file, with the catalog `root` and further trailer entries such as
  // "/Info 9 0 R".
  std::string finish(int root, std::string_view trailer_extra = "") const;

 private:
  std::vector<std::string> objects_;  // object i + 1
};

// A page for `PageTreeBuilder`.
struct BuiltPage {
  std::string media_box = "0 0 612 792";
  std::string content;  // content stream; fonts /F1 (Helvetica, WinAnsi) and /F2 (Helvetica, code 'A'..
                        // mapped by /ToUnicode)
  std::string extra;    // further page entries, e.g. "/Rotate 90 /CropBox [...]"
  std::vector<std::string> annotations;  // annotation dictionaries
};

// Writes a document of `pages`. The catalog gets `catalog_extra` (e.g.
// "/Outlines 5 0 R"); `page_numbers` receives the page objects' numbers so
// that destinations can name them. `to_unicode` is the /ToUnicode CMap of
// font /F2 (none when empty).
struct PageTree {
  int catalog = 0;
  int pages = 0;
  std::vector<int> page_numbers;
};
PageTree add_page_tree(PdfBuilder& pdf, const std::vector<BuiltPage>& pages,
                       std::string_view catalog_extra = "", std::string_view to_unicode = "");

// A ToUnicode CMap mapping single-byte codes to code points.
std::string to_unicode_cmap(const std::vector<std::pair<unsigned char, char32_t>>& mapping);

// Text for a PDF string literal: backslashes and parentheses escaped.
std::string pdf_literal(std::string_view text);

}  // namespace tavorin::testing
