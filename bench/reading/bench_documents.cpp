/*
 * Makes benchmark inputs as files. One is a PDF grown by concatenating whole copies of a source
 * through the qpdf command line. The other is a one-page PDF of small Helvetica words written
 * directly with PdfWriter. Each function returns the path it was given, except that
 * repeat_document returns an empty path when qpdf fails.
 */
#include "bench_documents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "sample/pdf_writer.h"

namespace tavorin::bench {

std::filesystem::path repeat_document(const std::filesystem::path& source, int pages,
                                      const std::filesystem::path& out) {
  // qpdf takes the source once per copy; a page range repeats its pages.
  std::string command = fmt::format("qpdf --empty --pages '{}' 1-z", source.string());
  // The source's page count sets how many copies are needed; if the probe cannot run or prints no
  // number, each copy counts as one page.
  std::string probe = fmt::format("qpdf --show-npages '{}'", source.string());
  int per_copy = 1;
  if (FILE* pipe = ::popen(probe.c_str(), "r")) {
    if (std::fscanf(pipe, "%d", &per_copy) != 1) per_copy = 1;
    ::pclose(pipe);
  }
  // Copies are whole, so the result has at least pages pages, rounded up: a 4-page source asked
  // for 10 gets three copies, 12 pages.
  for (int have = per_copy; have < pages; have += per_copy)
    command += fmt::format(" '{}' 1-z", source.string());
  command += fmt::format(" -- '{}' 2>/dev/null", out.string());
  const int status = std::system(command.c_str());
  // qpdf answers 3 for warnings, which still give a file.
  if (status != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 3)) return {};
  return out;
}

std::filesystem::path dense_text_page(int characters, const std::filesystem::path& out, bool per_glyph) {
  static const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "tempor", "magna", "aliqua"};
  // At size 5 each character advances 2.75 points, so a 1380-point line holds about 500. For
  // example, 1,000,000 characters need 2000 lines of 6 points, a page 12,040 tall, while 40,000
  // need only 520, which is raised to the 2000 minimum.
  constexpr float kWidth = 1400, kSize = 5, kLeading = 6;
  // Some 500 characters to a line; a page tall enough for all of them, up
  // to the largest page a PDF holds.
  const float kHeight =
      std::min(14400.0f, std::max(2000.0f, static_cast<float>(characters) / 500 * kLeading + 40));
  std::string content;
  float x = 10, y = kHeight - 10;
  int written = 0;
  for (int w = 0; written < characters; ++w) {
    const std::string word = kWords[w % 8];
    const float advance = (static_cast<float>(word.size()) + 1) * kSize * 0.55f;
    // Wraps to the next line when the word would cross the 10-point right margin.
    if (x + advance > kWidth - 10) {
      x = 10;
      y -= kLeading;
    }
    if (per_glyph) {
      for (std::size_t c = 0; c < word.size(); ++c) {
        content += fmt::format("BT /F1 {} Tf {:.2f} {:.2f} Td ({}) Tj ET\n", kSize,
                               x + static_cast<float>(c) * kSize * 0.55f, y, word[c]);
      }
    } else {
      content += fmt::format("BT /F1 {} Tf {:.2f} {:.2f} Td ({}) Tj ET\n", kSize, x, y, word);
    }
    x += advance;
    // Counts the word and its following space, so the page may pass characters by up to one word.
    written += static_cast<int>(word.size()) + 1;
  }
  pdf::PdfWriter writer;
  const auto font = writer.add_object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const auto stream = writer.reserve_object();
  writer.attach_stream(stream, content);
  // fmt turns the doubled braces into the literal text {PAGES} in the page dictionary.
  const auto page = writer.add_object(fmt::format(
      "<< /Type /Page /Parent {{PAGES}} 0 R /MediaBox [0 0 {} {}] /Resources << /Font << /F1 {} 0 R >> >> "
      "/Contents {} 0 R >>",
      kWidth, kHeight, font, stream));
  const std::vector<pdf::PdfWriter::ObjectNumber> pages = {page};
  const std::vector<std::uint8_t> bytes = std::move(writer).write_pdf(pages, 1);
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out;
}

}  // namespace tavorin::bench
