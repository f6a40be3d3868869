// Times a cover saved through apply_plan (the request read from its JSON
// text, the source already open), each case in a child process so that its
// peak memory is its own, beside the same save of a plain text page:
// - a text field under a chain of N parent fields, its page used twice
//   (N = 10,000 and 2,500: the ratio of their times per field is 1.0 when
//   the work grows linearly);
// - a 1-bit picture 16,384 pixels square drawn 20 times under the cover
//   (and 8,192 square, for the growth per pixel);
// - a 1-bit picture 46,000 pixels square drawn once (its peak memory shows
//   whether it is cut in bands).
// Each case's result is read back: the saved file opens with the pages
// planned. Target: every case under 5 s. --quick: small files, to keep the
// benchmark working.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/child_measure.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A PDF file from its objects' texts (object i + 1), its catalog object 1.
std::string pdf_file(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += fmt::format("{} 0 obj\n", i + 1) + objects[i] + "\nendobj\n";
  }
  const std::size_t table = out.size();
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (const std::size_t offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
  out +=
      fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, table);
  return out;
}

std::string stream(const std::string& entries, const std::string& data) {
  return fmt::format("<< {} /Length {} >>\nstream\n", entries, data.size()) + data + "\nendstream";
}

// The first five objects of a one-page file: catalog (with `catalog_extra`),
// pages, the page (with `page_extra` and XObjects `xobjects`), its
// content, its font.
std::vector<std::string> one_page(const std::string& content, const std::string& xobjects = "",
                                  const std::string& page_extra = "", const std::string& catalog_extra = "") {
  return {
      "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> /XObject "
      "<< " +
          xobjects + " >> >> /Contents 4 0 R " + page_extra + " >>",
      stream("", content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
}

std::string text_content() {
  std::string content = "BT /F1 11 Tf 72 740 Td 14 TL\n";
  for (int line = 0; line < 40; ++line)
    content += fmt::format("(Line {}: the quick brown fox jumps over the lazy dog) '\n", line);
  return content + "ET";
}

std::string plain_page() { return pdf_file(one_page(text_content())); }

// A text field whose widget lies under `depth` parent fields, each the
// only kid of the next.
std::string deep_field(int depth) {
  auto objects = one_page(text_content(), "", "/Annots [6 0 R]",
                          fmt::format("/AcroForm << /Fields [{} 0 R] /DA (/Helv 0 Tf 0 g) >>", 6 + depth));
  objects.push_back(
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /V (answer) /Rect [72 100 300 130] /P 3 0 R" +
      std::string(depth ? " /Parent 7 0 R" : "") + " >>");
  for (int i = 0; i < depth; ++i) {
    const int number = 7 + i;
    objects.push_back(fmt::format("<< /T (p{}) /Kids [{} 0 R]{} >>", i, i == 0 ? 6 : number - 1,
                                  i + 1 < depth ? fmt::format(" /Parent {} 0 R", number + 1) : ""));
  }
  return pdf_file(objects);
}

// A 1-bit picture `side` pixels square (stripes, packed row by row, never
// held whole) drawn `draws` times over the middle of the page.
std::string big_picture(std::size_t side, int draws) {
  const std::size_t row = (side + 7) / 8;
  const std::string a(row, '\xaa'), b(row, '\x55');
  z_stream packer{};
  deflateInit(&packer, 9);
  std::string packed;
  auto pump = [&](const std::string* line, int flush) {
    packer.next_in = line ? reinterpret_cast<Bytef*>(const_cast<char*>(line->data())) : nullptr;
    packer.avail_in = line ? static_cast<uInt>(line->size()) : 0;
    int status = Z_OK;
    do {
      char buffer[1 << 16];
      packer.next_out = reinterpret_cast<Bytef*>(buffer);
      packer.avail_out = sizeof buffer;
      status = deflate(&packer, flush);
      packed.append(buffer, sizeof buffer - packer.avail_out);
    } while (packer.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  };
  for (std::size_t y = 0; y < side; ++y) pump(y % 2 ? &a : &b, Z_NO_FLUSH);
  pump(nullptr, Z_FINISH);
  deflateEnd(&packer);
  std::string content = text_content() + "\n";
  for (int i = 0; i < draws; ++i) content += "q 400 0 0 400 100 200 cm /Im1 Do Q\n";
  auto objects = one_page(content, "/Im1 6 0 R");
  objects.push_back(stream(fmt::format("/Type /XObject /Subtype /Image /Width {0} /Height {0} /ColorSpace "
                                       "/DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                                       side),
                           packed));
  return pdf_file(objects);
}

using tavorin::bench::Measure;

// Opens `path` and saves it with a cover over the lower left quarter of its
// first page (the page used `uses` times), in a child process; the saved
// file must open with that many pages.
Measure cover_save(const fs::path& path, int uses) {
  return tavorin::bench::in_child([&] {
    double seconds = -1;
    tavorin::bench::BenchBackend backend;
    const std::string opened =
        backend.call("open_document", fmt::format(R"({{"path": "{}"}})", path.string()));
    const auto at = opened.find("\"docId\":");
    if (at == std::string::npos) return seconds;
    const auto doc = std::stoul(opened.substr(at + 8));
    std::string pages;
    for (int i = 0; i < uses; ++i) pages += fmt::format("{}[{}, 0, 0]", i ? ", " : "", doc);
    const fs::path out = path.string() + ".covered.pdf";
    const std::string request = fmt::format(
        R"({{"plan": {{"pages": [{}], "markups": [["cover", 0, 0.1, 0.1, 0.5, 0.5, [255, 255, 255], 1]]}}, "path": "{}"}})",
        pages, out.string());
    const auto start = Clock::now();
    const std::string answer = backend.call("apply_plan", request);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string reopened =
        backend.call("open_document", fmt::format(R"({{"path": "{}"}})", out.string()));
    if (answer.starts_with("error") ||
        reopened.find(fmt::format("\"pageCount\":{}", uses)) == std::string::npos) {
      std::cerr << "  cover save failed: " << answer.substr(0, 300) << "\n";
      seconds = -1;
    }
    fs::remove(out);
    return seconds;
  });
}

void row(const std::string& what, std::size_t bytes, const Measure& m, double plain,
         const std::string& note) {
  std::cout << fmt::format("  {:<46} {:>9} B {:>9.2f} s {:>8.0f} MiB {:>9.1f}x plain  {}\n", what, bytes,
                           m.seconds, m.peak_mib, m.seconds / plain, note);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--quick") {
      quick = true;
    } else {
      std::cerr << "usage: cover_bench [--quick]\n";
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "tavorin-cover-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  int status = 0;
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return std::pair{dir / name, bytes.size()};
  };
  const double target = 5.0;
  auto judge = [&](const Measure& m) {
    if (m.seconds < 0) {
      status = 1;
      return std::string("FAILED");
    }
    return std::string(m.seconds < target ? "" : "over the 5 s target");
  };

  std::cout << "covers: a cover saved on hostile files beside the same save of a plain page\n";
  std::cout << fmt::format("  {:<46} {:>11} {:>11} {:>12} {:>15}\n", "file", "size", "time", "peak",
                           "vs plain");
  const auto [plain_path, plain_bytes] = write("plain.pdf", plain_page());
  const Measure plain = cover_save(plain_path, 2);
  row("plain text page, used twice", plain_bytes, plain, plain.seconds, judge(plain));

  const int deep = quick ? 1000 : 10000;
  const auto [deep_path, deep_bytes] = write("deep.pdf", deep_field(deep));
  const auto [shallow_path, shallow_bytes] = write("shallow.pdf", deep_field(deep / 4));
  const Measure deep_m = cover_save(deep_path, 2);
  const Measure shallow_m = cover_save(shallow_path, 2);
  row(fmt::format("field under {} parents, page used twice", deep / 4), shallow_bytes, shallow_m,
      plain.seconds, judge(shallow_m));
  row(fmt::format("field under {} parents, page used twice", deep), deep_bytes, deep_m, plain.seconds,
      judge(deep_m));
  std::cout << fmt::format("  {:<46} time per parent, {} against {}: {:.2f} (1.0 is linear)\n", "", deep,
                           deep / 4,
                           (deep_m.seconds - plain.seconds) / (shallow_m.seconds - plain.seconds) / 4.0);

  const std::size_t side = quick ? 2048 : 16384;
  const auto [drawn_path, drawn_bytes] = write("drawn.pdf", big_picture(side, 20));
  const auto [half_path, half_bytes] = write("half.pdf", big_picture(side / 2, 20));
  const Measure drawn = cover_save(drawn_path, 1);
  const Measure half = cover_save(half_path, 1);
  row(fmt::format("{0}x{0} 1-bit picture drawn 20 times", side / 2), half_bytes, half, plain.seconds,
      judge(half));
  row(fmt::format("{0}x{0} 1-bit picture drawn 20 times", side), drawn_bytes, drawn, plain.seconds,
      judge(drawn));
  std::cout << fmt::format("  {:<46} time per pixel, {} against {} square: {:.2f} (1.0 is linear)\n", "",
                           side, side / 2,
                           (drawn.seconds - plain.seconds) / (half.seconds - plain.seconds) / 4.0);

  const std::size_t huge = quick ? 4096 : 46000;
  const auto [huge_path, huge_bytes] = write("huge.pdf", big_picture(huge, 1));
  const Measure huge_m = cover_save(huge_path, 1);
  row(fmt::format("{0}x{0} 1-bit picture drawn once", huge), huge_bytes, huge_m, plain.seconds,
      judge(huge_m));
  std::cout << fmt::format(
      "  {:<46} its samples: {:.0f} MiB; peak memory above the plain save's: {:.0f} MiB\n", "",
      double(huge) * huge / 8 / 1048576, huge_m.peak_mib - plain.peak_mib);

  fs::remove_all(dir);
  return status;
}
