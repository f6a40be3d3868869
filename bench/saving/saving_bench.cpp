// Times apply_plan as the page calls it (request JSON read, then the command
// through invoke_handler, sources already open) beside qpdf doing the same
// page selection in the same run:
// - merging two 1000-page documents page by page (a.1, b.1, a.2, b.2, ...)
//   beside `qpdf --empty --collate --pages a.pdf b.pdf`;
// - keeping 10 pages spread over a 2000-page document beside
//   `qpdf in.pdf --pages . <pages>`.
// --quick uses 50-page documents and one run, so the benchmark keeps working.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "sample/pdf_writer.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

using Backend = bench::BenchBackend;

// A document of `pages` text pages, each about 2 KB of content.
std::string make_document(int pages, std::string_view tag) {
  pdf::PdfWriter writer;
  const auto font = writer.add_object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::vector<pdf::PdfWriter::ObjectNumber> page_numbers;
  for (int i = 0; i < pages; ++i) {
    std::string content = "BT /F1 11 Tf 72 740 Td 14 TL\n";
    for (int line = 0; line < 40; ++line) {
      content += fmt::format("({} page {} line {}: the quick brown fox jumps over the lazy dog) '\n", tag, i + 1, line);
    }
    content += "ET";
    const auto stream = writer.reserve_object();
    writer.attach_stream(stream, std::move(content));
    page_numbers.push_back(writer.add_object(fmt::format(
        "<< /Type /Page /Parent {{PAGES}} 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 {} 0 R >> >> "
        "/Contents {} 0 R >>",
        font, stream)));
  }
  const std::vector<std::uint8_t> bytes = std::move(writer).write_pdf(page_numbers, page_numbers.size());
  return {bytes.begin(), bytes.end()};
}

using bench::run_tool;

void row(std::string_view what, double ms, std::string_view note = {}) {
  std::cout << fmt::format("  {:<58} {:>9.1f} ms  {}\n", what, ms, note);
}

std::uint32_t open(Backend& backend, const fs::path& path) {
  const std::string answer = backend.call("open_document", fmt::format(R"({{"path": "{}"}})", path.string()));
  const auto at = answer.find("\"docId\":");
  if (at == std::string::npos) throw std::runtime_error("cannot open " + path.string() + ": " + answer);
  return static_cast<std::uint32_t>(std::stoul(answer.substr(at + 8)));
}

std::string plan_request(const std::string& pages, const fs::path& out) {
  return fmt::format(R"({{"plan": {{"pages": [{}]}}, "path": "{}"}})", pages, out.string());
}

bool check_pages(Backend& backend, const fs::path& out, int expected) {
  const std::string answer = backend.call("open_document", fmt::format(R"({{"path": "{}"}})", out.string()));
  return answer.find(fmt::format("\"pageCount\":{}", expected)) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int half = quick ? 50 : 1000;
  const int runs = quick ? 1 : 5;
  std::string pattern = (fs::temp_directory_path() / "tavorin-saving-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  std::ofstream(dir / "a.pdf", std::ios::binary) << make_document(half, "A");
  std::ofstream(dir / "b.pdf", std::ios::binary) << make_document(half, "B");
  std::ofstream(dir / "big.pdf", std::ios::binary) << make_document(2 * half, "C");
  int status = 0;

  Backend backend;
  const std::uint32_t a = open(backend, dir / "a.pdf");
  const std::uint32_t b = open(backend, dir / "b.pdf");
  const std::uint32_t big = open(backend, dir / "big.pdf");

  std::cout << fmt::format("saving: merge two {}-page documents page by page\n", half);
  std::string interleaved;
  for (int i = 0; i < half; ++i) interleaved += fmt::format("{}[{}, {}, 0], [{}, {}, 0]", i ? ", " : "", a, i, b, i);
  const std::string merge_request = plan_request(interleaved, dir / "merged.pdf");
  std::string answer;
  const double merge = bench::median_ms(runs, [&] { answer = backend.call("apply_plan", merge_request); });
  if (answer.starts_with("error") || !check_pages(backend, dir / "merged.pdf", 2 * half)) {
    std::cout << "  apply_plan failed: " << answer << "\n";
    status = 1;
  }
  const std::string qpdf_merge = fmt::format("qpdf --empty --collate --pages '{}' '{}' -- '{}'", (dir / "a.pdf").string(),
                                             (dir / "b.pdf").string(), (dir / "qpdf-merged.pdf").string());
  bool peer_ok = true;
  const double merge_peer = bench::median_ms(runs, [&] { peer_ok = run_tool(qpdf_merge) && peer_ok; });
  row("apply_plan", merge);
  row("qpdf --collate --pages", merge_peer, fmt::format("ratio ours/peer {:.2f}", merge / merge_peer));
  if (!peer_ok) std::cout << "  (qpdf failed)\n";

  std::cout << fmt::format("saving: keep 10 pages of a {}-page document\n", 2 * half);
  std::string kept, qpdf_kept;
  for (int i = 0; i < 10; ++i) {
    const int page = i * (2 * half / 10) + 3;
    kept += fmt::format("{}[{}, {}, 0]", i ? ", " : "", big, page);
    qpdf_kept += fmt::format("{}{}", i ? "," : "", page + 1);
  }
  const std::string keep_request = plan_request(kept, dir / "kept.pdf");
  const double keep = bench::median_ms(runs, [&] { answer = backend.call("apply_plan", keep_request); });
  if (answer.starts_with("error") || !check_pages(backend, dir / "kept.pdf", 10)) {
    std::cout << "  apply_plan failed: " << answer << "\n";
    status = 1;
  }
  const std::string qpdf_keep = fmt::format("qpdf '{}' --pages . {} -- '{}'", (dir / "big.pdf").string(), qpdf_kept,
                                            (dir / "qpdf-kept.pdf").string());
  peer_ok = true;
  const double keep_peer = bench::median_ms(runs, [&] { peer_ok = run_tool(qpdf_keep) && peer_ok; });
  row("apply_plan", keep, fmt::format("{} bytes written", fs::file_size(dir / "kept.pdf")));
  row("qpdf --pages", keep_peer,
      fmt::format("ratio ours/peer {:.2f}, {} bytes written", keep / keep_peer, fs::file_size(dir / "qpdf-kept.pdf")));
  if (!peer_ok) std::cout << "  (qpdf failed)\n";

  fs::remove_all(dir);
  return status;
}
