/*
 * Runs outside PDF programs on a saved file through the shell and turns what they print or write
 * into values that tests can compare. Every command goes through `run`, which merges stderr into
 * the captured text and reports the exit status; paths and passwords are single-quoted first. The
 * renderers write a PPM into a TempDir, which `read_ppm` loads as an RgbImage. The engine's own
 * rendering is converted into the same RGB layout, so images from the three renderers can be
 * compared. The qpdf JSON helpers scan the printed text for references instead of parsing it.
 */
#include "testing/peer_readers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "document/open_file.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "testing/test_support.h"

namespace tavorin::testing {

namespace {

// Single quotes stop the shell from expanding anything. An embedded quote closes the quoting, adds
// an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string quoted(const std::filesystem::path& path) { return shell_quoted(path.string()); }

// `status` is -1 when popen fails and otherwise holds what pclose returns; the output holds both
// stdout and stderr because 2>&1 is appended.
std::string run(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return "cannot run " + command;
  }
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  status = ::pclose(pipe);
  return output;
}

// Only binary PPM (P6) with 8-bit samples is accepted. Another header, a size that is not
// positive, too few pixel bytes or a file that cannot be opened all give nullopt.
std::optional<RgbImage> read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  RgbImage image;
  int max_value = 0;
  in >> magic >> image.width >> image.height >> max_value;
  if (magic != "P6" || max_value != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  // Skips the single whitespace byte that separates the header from the pixel data.
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  if (!in) return std::nullopt;
  return image;
}

}  // namespace

// fy counts from the bottom while rows are stored from the top, so y is flipped. In a 100x50
// image, (0.5, 0.25) reads x 50 and y 37, from (1 - 0.25) * 50 = 37.5. Clamping maps 1.0 to the
// last column or row; the image must not be empty.
std::array<std::uint8_t, 3> RgbImage::at_fraction(double fx, double fy) const {
  const int x = std::clamp(static_cast<int>(fx * width), 0, width - 1);
  const int y = std::clamp(static_cast<int>((1.0 - fy) * height), 0, height - 1);
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Only the exit status decides the result: any non-zero exit returns the captured text, so a qpdf
// that cannot be started also gives a non-empty report.
std::string qpdf_problems(const std::filesystem::path& pdf, const std::optional<std::string>& password) {
  int status = 0;
  const std::string given = password ? "--password=" + shell_quoted(*password) + " " : "";
  std::string output = run("qpdf --check " + given + quoted(pdf), status);
  return status == 0 ? std::string() : output;
}

namespace {

// For each occurrence of `key` in `json`, the first quoted "N G R"
// reference after it and before `until` (or the next occurrence), or "".
std::vector<std::string> references_after(const std::string& json, std::string_view key,
                                          std::string_view until) {
  std::vector<std::string> found;
  // The search resumes one byte past each hit, so every occurrence of the key adds exactly one
  // entry to the result, possibly an empty one.
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
    // The window ends at whichever comes first, `until` or the next key; when neither is found it
    // runs to the end of the text.
    const std::size_t stop = std::min(json.find(until, at + key.size()), json.find(key, at + key.size()));
    std::string reference;  // none for a null destination
    // Quoted strings are tried in turn. After a string that is not a reference, the search resumes
    // past its closing quote. For `"dest": ["5 0 R", "/XYZ"]` the first string, "5 0 R", ends with
    // " R" and is taken.
    for (std::size_t open = json.find('"', at + key.size()); open < stop;) {
      const std::size_t close = json.find('"', open + 1);
      if (close == std::string::npos) break;
      const std::string value = json.substr(open + 1, close - open - 1);
      if (value.ends_with(" R")) {
        reference = value;
        break;
      }
      open = json.find('"', close + 1);
    }
    found.push_back(reference);
  }
  return found;
}

}  // namespace

// Returns -1 when either qpdf call exits non-zero. It collects every page's "object" reference,
// then counts outline destinations whose first reference is not one of them. Destinations with no
// reference, such as null ones, are not counted.
int qpdf_dangling_bookmarks(const std::filesystem::path& pdf, const std::optional<std::string>& password) {
  int status = 0;
  const std::string given = password ? "--password=" + shell_quoted(*password) + " " : "";
  const std::string pages = run("qpdf --json --json-key=pages " + given + quoted(pdf), status);
  if (status != 0) return -1;
  const std::string outlines = run("qpdf --json --json-key=outlines " + given + quoted(pdf), status);
  if (status != 0) return -1;
  // Stopping at "\n" limits each page's search to the rest of the line that holds its "object"
  // key.
  const std::vector<std::string> page_objects = references_after(pages, "\"object\":", "\n");
  int dangling = 0;
  // qpdf shows each bookmark's destination resolved ("dest"), an array or a
  // dictionary whose /D holds one; its first reference is the page.
  for (const std::string& page : references_after(outlines, "\"dest\":", "\"destpageposfrom1\"")) {
    if (!page.empty() && std::find(page_objects.begin(), page_objects.end(), page) == page_objects.end()) {
      ++dangling;
    }
  }
  return dangling;
}

// The password is passed as the user password with -upw. The exit status is ignored, so an error
// message comes back as the output.
std::string pdfinfo(const std::filesystem::path& pdf, std::string_view options,
                    const std::optional<std::string>& password) {
  int status = 0;
  const std::string given = password ? "-upw " + shell_quoted(*password) + " " : "";
  return run(fmt::format("pdfinfo {} {}{}", options, given, quoted(pdf)), status);
}

std::string qpdf_readable(const std::filesystem::path& pdf) {
  int status = 0;
  // The rewritten file goes to standard output ("-"), so the string holds the file followed by any
  // messages, since stderr is merged.
  return run("qpdf --qdf --object-streams=disable " + quoted(pdf) + " -", status);
}

std::string qpdf_json(const std::filesystem::path& pdf, std::string_view key) {
  int status = 0;
  return run(fmt::format("qpdf --json --json-key={} {}", key, quoted(pdf)), status);
}

std::string qpdf_objects_with_data(const std::filesystem::path& pdf) {
  int status = 0;
  return run(
      "qpdf --json=2 --json-key=qpdf --json-stream-data=inline --decode-level=generalized " + quoted(pdf),
      status);
}

std::string text_with_poppler(const std::filesystem::path& pdf) {
  int status = 0;
  // "-" sends the text to standard output and -q suppresses pdftotext's messages; the exit status
  // is ignored.
  return run("pdftotext -q " + quoted(pdf) + " -", status);
}

namespace {

// The number written as `name="..."` in `line`, 0 when it is not there.
float attribute(const std::string& line, std::string_view name) {
  // strtof reads the number after the opening quote and stops at the closing one, so xMin="72.000"
  // gives 72.
  const std::string key = std::string(name) + "=\"";
  const std::size_t at = line.find(key);
  return at == std::string::npos ? 0.0f : std::strtof(line.c_str() + at + key.size(), nullptr);
}

}  // namespace

// The 0-based page becomes 1-based for -f and -l. The height from the <page> line turns poppler's
// downward y into upward y: with height 792, yMin 100 and yMax 112 give bottom 680 and top 692.
// Lines without a word tag only update the height.
std::vector<PopplerWord> words_with_poppler(const std::filesystem::path& pdf, int page) {
  int status = 0;
  const std::string output =
      run(fmt::format("pdftotext -q -cropbox -bbox -f {0} -l {0} {1} -", page + 1, quoted(pdf)), status);
  std::vector<PopplerWord> words;
  if (status != 0) return words;
  std::istringstream lines(output);
  float height = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<page ") != std::string::npos) height = attribute(line, "height");
    const std::size_t open = line.find("<word ");
    if (open == std::string::npos) continue;
    // The word's text between '>' and "</word>" is taken unchanged, with no unescaping.
    const std::size_t text_start = line.find('>', open) + 1;
    const std::size_t text_end = line.find("</word>", text_start);
    words.push_back(PopplerWord{line.substr(text_start, text_end - text_start), attribute(line, "xMin"),
                                height - attribute(line, "yMax"), attribute(line, "xMax"),
                                height - attribute(line, "yMin")});
  }
  return words;
}

std::optional<RgbImage> render_with_poppler(const std::filesystem::path& pdf, int page, int dpi,
                                            bool crop_box) {
  TempDir dir;
  int status = 0;
  // -singlefile makes pdftoppm write page.ppm without a page-number suffix, which is the name read
  // back below.
  run(fmt::format("pdftoppm -f {0} -l {0} -r {1} {2}-singlefile {3} {4}", page + 1, dpi,
                  crop_box ? "-cropbox " : "", quoted(pdf), quoted(dir / "page")),
      status);
  if (status != 0) return std::nullopt;
  return read_ppm(dir / "page.ppm");
}

std::string pdffonts(const std::filesystem::path& pdf) {
  int status = 0;
  return run("pdffonts " + quoted(pdf), status);
}

std::string poppler_complaints(const std::filesystem::path& pdf) {
  TempDir dir;
  int status = 0;
  // Every page is drawn at 10 dpi only to collect messages; the images stay in the temporary
  // directory.
  std::string said = run(fmt::format("pdftoppm -r 10 {} {}", quoted(pdf), quoted(dir / "page")), status);
  // A failure that prints nothing still gives non-empty text, so a caller checking for "" sees it.
  if (status != 0 && said.empty()) said = "pdftoppm failed";
  return said;
}

std::optional<RgbImage> render_with_mupdf(const std::filesystem::path& pdf, int page, int dpi) {
  TempDir dir;
  int status = 0;
  // mutool takes the 1-based page number after the file name.
  run(fmt::format("mutool draw -q -r {} -o {} {} {}", dpi, quoted(dir / "page.ppm"), quoted(pdf), page + 1),
      status);
  if (status != 0) return std::nullopt;
  return read_ppm(dir / "page.ppm");
}

std::string text_with_mupdf(const std::filesystem::path& pdf) {
  TempDir dir;
  int status = 0;
  run(fmt::format("mutool draw -q -F txt -o {} {}", quoted(dir / "text.txt"), quoted(pdf)), status);
  // Empty text when mutool exits non-zero.
  if (status != 0) return {};
  std::ifstream in(dir / "text.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<RgbImage> render_with_engine(const std::filesystem::path& pdf, int page, int dpi) {
  using namespace tavorin::pdf;
  // Opens the file with no password and holds the PDFium lock for every later engine call.
  auto opened = open_document_file(pdf.string(), std::nullopt);
  if (!opened) return std::nullopt;
  PdfiumLock lock;
  const LoadedDocument& document = opened->document->loaded();
  const PdfiumApi& api = document.api();
  auto opened_page = open_page(lock, document, static_cast<std::uint32_t>(page));
  if (!opened_page) return std::nullopt;
  FPDF_PAGE handle = opened_page->get();
  RgbImage image;
  // The size comes from the page size in points at 72 per inch: a 612x792 page at 36 dpi gives
  // 306x396, and each side is at least 1 pixel.
  image.width = std::max(1, static_cast<int>(api.FPDF_GetPageWidthF(handle) * dpi / 72.0f));
  image.height = std::max(1, static_cast<int>(api.FPDF_GetPageHeightF(handle) * dpi / 72.0f));
  BitmapPtr bitmap = adopt_bitmap(
      api, api.FPDFBitmap_CreateEx(image.width, image.height, engine_const::kBitmapBGRA, nullptr, 0));
  if (!bitmap) return std::nullopt;
  // White is filled first, so areas the page does not paint come out white.
  api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, image.width, image.height, 0xFFFFFFFF);
  api.FPDF_RenderPageBitmap(bitmap.get(), handle, 0, 0, image.width, image.height, 0,
                            engine_const::kRenderAnnot);
  // Form fields are drawn in a second pass onto the same bitmap, and only when the document has a
  // form handle.
  if (document.form()) {
    api.FPDF_FFLDraw(document.form(), bitmap.get(), handle, 0, 0, image.width, image.height, 0,
                     engine_const::kRenderAnnot);
  }
  const auto* pixels = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
  // Rows are reached through the stride, which may exceed width * 4. Each BGRA pixel is reordered
  // to RGB and its alpha is dropped.
  const int stride = api.FPDFBitmap_GetStride(bitmap.get());
  image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* bgra = pixels + static_cast<std::size_t>(y) * stride + x * 4;
      image.rgb.insert(image.rgb.end(), {bgra[2], bgra[1], bgra[0]});
    }
  }
  return image;
}

}  // namespace tavorin::testing
