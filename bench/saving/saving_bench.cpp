// Times apply_plan as the page calls it (request JSON read, then the command
// through invoke_handler, sources already open) beside qpdf doing the same
// page selection in the same run:
// - merging two 1000-page documents page by page (a.1, b.1, a.2, b.2, ...)
//   beside `qpdf --empty --collate --pages a.pdf b.pdf`;
// - keeping 10 pages spread over a 2000-page document beside
//   `qpdf in.pdf --pages . <pages>`.
// - page numbers, a highlight, and a watermark (a turned, translucent
//   stamp), on every page of 500, 1000 and 2000 pages, beside the plain save
//   and beside `qpdf --pages` copying the same pages, so the growth with the
//   page count shows; with the output's size beside the plain save's, whose
//   shared font and picture (and the watermark's) must not be copied page by
//   page.
// - one page kept of 10,000 and of 50,000 pages, and 1,000 copies of a
//   picture page, beside `qpdf --pages` doing the same.
// --quick uses small documents and one run, so the benchmark keeps working.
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
#include "real_steps.h"
#include "sample/pdf_writer.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

using Backend = bench::BenchBackend;

// A document of `pages` text pages, each about 2 KB of content; with
// `picture`, every page also shows one shared 64 KB picture.
std::string make_document(int pages, std::string_view tag, bool picture = false) {
  pdf::PdfWriter writer;
  const auto font = writer.add_object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string xobjects;
  if (picture) {
    std::string pixels(256 * 256, '\0');
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>((i * 7919) >> 5);
    const auto image =
        writer.add_object(fmt::format("<< /Type /XObject /Subtype /Image /Width 256 /Height 256 /ColorSpace "
                                      "/DeviceGray /BitsPerComponent 8 "
                                      "/Length {} >>\nstream\n{}\nendstream",
                                      pixels.size(), pixels));
    xobjects = fmt::format(" /XObject << /Im1 {} 0 R >>", image);
  }
  std::vector<pdf::PdfWriter::ObjectNumber> page_numbers;
  for (int i = 0; i < pages; ++i) {
    std::string content = "BT /F1 11 Tf 72 740 Td 14 TL\n";
    for (int line = 0; line < 40; ++line) {
      content += fmt::format("({} page {} line {}: the quick brown fox jumps over the lazy dog) '\n", tag,
                             i + 1, line);
    }
    content += "ET";
    if (picture) content += "\nq 100 0 0 100 450 80 cm /Im1 Do Q";
    const auto stream = writer.reserve_object();
    writer.attach_stream(stream, std::move(content));
    page_numbers.push_back(
        writer.add_object(fmt::format("<< /Type /Page /Parent {{PAGES}} 0 R /MediaBox [0 0 612 792] "
                                      "/Resources << /Font << /F1 {} 0 R >>{} >> "
                                      "/Contents {} 0 R >>",
                                      font, xobjects, stream)));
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

std::string all_pages(std::uint32_t doc, int pages) {
  std::string list;
  for (int i = 0; i < pages; ++i) list += fmt::format("{}[{}, {}, 0]", i ? ", " : "", doc, i);
  return list;
}

// Page numbers, and a highlight, on every page of documents of each size,
// beside the plain save and `qpdf --pages` copying the same pages.
int bench_every_page_steps(Backend& backend, const fs::path& dir, const std::vector<int>& sizes, int runs) {
  int status = 0;
  std::cout << "saving: a step on every page (each document's pages share one font and one 64 KB picture)\n";
  std::cout << fmt::format("  {:>6} {:>14} {:>14} {:>14} {:>14} {:>14} {:>16} {:>16} {:>16}\n", "pages",
                           "plain save ms", "numbering ms", "highlight ms", "watermark ms", "qpdf --pages ms",
                           "numbered/plain", "highlit/plain", "watermark/plain");
  // The watermark's picture: a 600 x 120 band of letter-like blocks on a transparent ground.
  std::string rgba;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 600; ++x) {
      const bool ink = y > 20 && y < 100 && (x / 12) % 5 != 4 && ((x * 7 + y * 3) / 9) % 3 != 0;
      rgba += fmt::format("{}40,40,40,{}", rgba.empty() ? "" : ",", ink ? 255 : 0);
    }
  }
  const std::string added =
      backend.call("add_signature", fmt::format(R"({{"width": 600, "height": 120, "rgba": [{}]}})", rgba));
  const auto id_at = added.find("\"id\":");
  const std::string signature =
      id_at == std::string::npos ? "0" : added.substr(id_at + 5, added.find(',', id_at) - id_at - 5);
  for (const int pages : sizes) {
    const fs::path in = dir / fmt::format("steps-{}.pdf", pages);
    std::ofstream(in, std::ios::binary) << make_document(pages, "D", true);
    const std::uint32_t doc = open(backend, in);
    const std::string list = all_pages(doc, pages);
    const fs::path plain_out = dir / "plain.pdf", numbered_out = dir / "numbered.pdf",
                   highlit_out = dir / "highlit.pdf", watermarked_out = dir / "watermarked.pdf";
    std::string highlights, stamps;
    for (int i = 0; i < pages; ++i) {
      highlights +=
          fmt::format("{}[\"highlight\", {}, 0.1, 0.1, 0.5, 0.05, [255, 230, 0], 0.4]", i ? ", " : "", i);
      stamps += fmt::format(
          R"({}{{"signature": {}, "page": {}, "x": 0.15, "y": 0.4, "width": 0.7, "rotationDeg": 30, )"
          R"("opacity": 0.18}})",
          i ? ", " : "", signature, i);
    }
    const std::string plain_request = plan_request(list, plain_out);
    const std::string numbered_request = fmt::format(
        R"({{"plan": {{"pages": [{}], "numbering": {{"place": {{"bottomCenter": null}}, "format": "{{n}} / {{всего}}", )"
        R"("start": 1, "from": 0, "to": {}, "sizePt": 10, "marginPt": 24, "color": [0, 0, 0]}}}}, "path": "{}"}})",
        list, pages - 1, numbered_out.string());
    const std::string highlit_request =
        fmt::format(R"({{"plan": {{"pages": [{}], "markups": [{}]}}, "path": "{}"}})", list, highlights,
                    highlit_out.string());
    const std::string watermark_request =
        fmt::format(R"({{"plan": {{"pages": [{}], "stamps": [{}]}}, "path": "{}"}})", list, stamps,
                    watermarked_out.string());
    std::string answer;
    auto timed = [&](const std::string& request, const fs::path& out) {
      const double ms = bench::median_ms(runs, [&] { answer = backend.call("apply_plan", request); });
      if (answer.starts_with("error") || !check_pages(backend, out, pages)) {
        std::cout << "  apply_plan failed: " << answer << "\n";
        status = 1;
      }
      return ms;
    };
    const double plain = timed(plain_request, plain_out);
    const double numbered = timed(numbered_request, numbered_out);
    const double highlit = timed(highlit_request, highlit_out);
    const double watermarked = timed(watermark_request, watermarked_out);
    const std::string qpdf =
        fmt::format("qpdf '{}' --pages . 1-z -- '{}'", in.string(), (dir / "qpdf.pdf").string());
    bool peer_ok = true;
    const double peer = bench::median_ms(runs, [&] { peer_ok = run_tool(qpdf) && peer_ok; });
    if (!peer_ok) std::cout << "  (qpdf failed)\n";
    const double plain_bytes = static_cast<double>(fs::file_size(plain_out));
    std::cout << fmt::format(
        "  {:>6} {:>14.1f} {:>14.1f} {:>14.1f} {:>14.1f} {:>14.1f} {:>16.3f} {:>16.3f} {:>16.3f}\n", pages,
        plain, numbered, highlit, watermarked, peer, fs::file_size(numbered_out) / plain_bytes,
        fs::file_size(highlit_out) / plain_bytes, fs::file_size(watermarked_out) / plain_bytes);
    std::cout << fmt::format(
        "  {:>6} numbering/qpdf {:.2f}, highlight/qpdf {:.2f}; bytes: plain {}, numbered {}, "
        "highlit {}, qpdf {}\n",
        "", numbered / peer, highlit / peer, fs::file_size(plain_out), fs::file_size(numbered_out),
        fs::file_size(highlit_out), fs::file_size(dir / "qpdf.pdf"));
    // What a page gains: its new content, its dictionary's new version and their cross-reference entries;
    // a shared font or picture copied per page would add kilobytes here.
    std::cout << fmt::format(
        "  {:>6} watermark/qpdf {:.2f}; bytes added per page: numbered {:.0f}, highlit {:.0f}, "
        "watermarked {:.0f}\n",
        "", watermarked / peer, (static_cast<double>(fs::file_size(numbered_out)) - plain_bytes) / pages,
        (static_cast<double>(fs::file_size(highlit_out)) - plain_bytes) / pages,
        (static_cast<double>(fs::file_size(watermarked_out)) - plain_bytes) / pages);
    backend.call("close_document", fmt::format(R"({{"docId": {}}})", doc));
  }
  return status;
}

// Merging two documents page by page and keeping 10 pages of a long one,
// beside qpdf doing the same selection.
int bench_page_selection(Backend& backend, const fs::path& dir, bool quick) {
  const int half = quick ? 50 : 1000;
  const int runs = quick ? 1 : 5;
  std::ofstream(dir / "a.pdf", std::ios::binary) << make_document(half, "A");
  std::ofstream(dir / "b.pdf", std::ios::binary) << make_document(half, "B");
  std::ofstream(dir / "big.pdf", std::ios::binary) << make_document(2 * half, "C");
  int status = 0;

  const std::uint32_t a = open(backend, dir / "a.pdf");
  const std::uint32_t b = open(backend, dir / "b.pdf");
  const std::uint32_t big = open(backend, dir / "big.pdf");
  std::cout << fmt::format("saving: merge two {}-page documents page by page\n", half);
  std::string interleaved;
  for (int i = 0; i < half; ++i)
    interleaved += fmt::format("{}[{}, {}, 0], [{}, {}, 0]", i ? ", " : "", a, i, b, i);
  const std::string merge_request = plan_request(interleaved, dir / "merged.pdf");
  std::string answer;
  const double merge = bench::median_ms(runs, [&] { answer = backend.call("apply_plan", merge_request); });
  if (answer.starts_with("error") || !check_pages(backend, dir / "merged.pdf", 2 * half)) {
    std::cout << "  apply_plan failed: " << answer << "\n";
    status = 1;
  }
  const std::string qpdf_merge =
      fmt::format("qpdf --empty --collate --pages '{}' '{}' -- '{}'", (dir / "a.pdf").string(),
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
  const std::string qpdf_keep = fmt::format("qpdf '{}' --pages . {} -- '{}'", (dir / "big.pdf").string(),
                                            qpdf_kept, (dir / "qpdf-kept.pdf").string());
  peer_ok = true;
  const double keep_peer = bench::median_ms(runs, [&] { peer_ok = run_tool(qpdf_keep) && peer_ok; });
  row("apply_plan", keep, fmt::format("{} bytes written", fs::file_size(dir / "kept.pdf")));
  row("qpdf --pages", keep_peer,
      fmt::format("ratio ours/peer {:.2f}, {} bytes written", keep / keep_peer,
                  fs::file_size(dir / "qpdf-kept.pdf")));
  if (!peer_ok) std::cout << "  (qpdf failed)\n";

  for (const std::uint32_t doc : {a, b, big})
    backend.call("close_document", fmt::format(R"({{"docId": {}}})", doc));
  return status;
}

// One page kept of a long document (growth with the page count shows
// whether removing pages is linear), and one picture page copied many times
// (the copies must share the picture), beside `qpdf --pages` doing the same.
int bench_structure(Backend& backend, const fs::path& dir, bool quick) {
  int status = 0;
  std::string answer;
  std::cout << "saving: one page kept of a long document\n";
  const std::vector<int> sizes = quick ? std::vector<int>{200, 1000} : std::vector<int>{10000, 50000};
  for (const int pages : sizes) {
    const fs::path in = dir / fmt::format("long-{}.pdf", pages);
    std::ofstream(in, std::ios::binary) << make_document(pages, "L");
    const std::uint32_t doc = open(backend, in);
    const std::string request = plan_request(fmt::format("[{}, {}, 0]", doc, pages / 2), dir / "one.pdf");
    const double ours = bench::median_ms(1, [&] { answer = backend.call("apply_plan", request); });
    if (answer.starts_with("error") || !check_pages(backend, dir / "one.pdf", 1)) {
      std::cout << "  apply_plan failed: " << answer << "\n";
      status = 1;
    }
    const std::string qpdf = fmt::format("qpdf '{}' --pages . {} -- '{}'", in.string(), pages / 2 + 1,
                                         (dir / "qpdf-one.pdf").string());
    bool peer_ok = true;
    const double peer = bench::median_ms(1, [&] { peer_ok = run_tool(qpdf); });
    row(fmt::format("apply_plan, 1 of {} pages", pages), ours);
    row(fmt::format("qpdf --pages, 1 of {} pages", pages), peer,
        fmt::format("ratio ours/peer {:.2f}{}", ours / peer, peer_ok ? "" : " (qpdf failed)"));
    backend.call("close_document", fmt::format(R"({{"docId": {}}})", doc));
    fs::remove(in);
  }

  const int copies = quick ? 50 : 1000;
  std::cout << fmt::format("saving: {} copies of a page with a 64 KB picture\n", copies);
  const fs::path picture = dir / "picture-page.pdf";
  std::ofstream(picture, std::ios::binary) << make_document(1, "P", true);
  const std::uint32_t doc = open(backend, picture);
  std::string list, qpdf_list;
  for (int i = 0; i < copies; ++i) {
    list += fmt::format("{}[{}, 0, 0]", i ? ", " : "", doc);
    qpdf_list += i ? ",1" : "1";
  }
  const std::string request = plan_request(list, dir / "copies.pdf");
  const double ours = bench::median_ms(quick ? 1 : 3, [&] { answer = backend.call("apply_plan", request); });
  if (answer.starts_with("error") || !check_pages(backend, dir / "copies.pdf", copies)) {
    std::cout << "  apply_plan failed: " << answer << "\n";
    status = 1;
  }
  const std::string qpdf = fmt::format("qpdf '{}' --pages . {} -- '{}'", picture.string(), qpdf_list,
                                       (dir / "qpdf-copies.pdf").string());
  bool peer_ok = true;
  const double peer = bench::median_ms(quick ? 1 : 3, [&] { peer_ok = run_tool(qpdf) && peer_ok; });
  const double ours_bytes = static_cast<double>(fs::file_size(dir / "copies.pdf"));
  const double peer_bytes = peer_ok ? static_cast<double>(fs::file_size(dir / "qpdf-copies.pdf")) : 1.0;
  row("apply_plan", ours, fmt::format("{:.0f} bytes written", ours_bytes));
  row("qpdf --pages", peer,
      fmt::format("ratio ours/peer {:.2f}, {:.0f} bytes written, size ours/peer {:.2f}{}", ours / peer,
                  peer_bytes, ours_bytes / peer_bytes, peer_ok ? "" : " (qpdf failed)"));
  backend.call("close_document", fmt::format(R"({{"docId": {}}})", doc));
  return status;
}

}  // namespace

// saving_bench [--quick] [--real] [--step TEXT]...: --real measures only the
// real documents, --step only the steps on them whose names hold TEXT.
int main(int argc, char** argv) {
  bench::RealBenchOptions options;
  bool real_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--real") {
      real_only = true;
    } else if (arg == "--step" && i + 1 < argc) {
      options.steps.emplace_back(argv[++i]);
    } else {
      std::cerr << "usage: saving_bench [--quick] [--real] [--step TEXT]...\n";
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "tavorin-saving-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  int status = 0;
  Backend backend;
  if (!real_only) {
    status = bench_page_selection(backend, dir, options.quick);
    if (bench_structure(backend, dir, options.quick) != 0) status = 1;
    // One run each: at these sizes a run takes long enough to be its own median.
    const std::vector<int> sizes =
        options.quick ? std::vector<int>{25, 50} : std::vector<int>{500, 1000, 2000};
    if (bench_every_page_steps(backend, dir, sizes, 1) != 0) status = 1;
  }
  if (!bench::bench_real_documents(backend, dir, options)) status = 1;

  fs::remove_all(dir);
  return status;
}
