#include "real_steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <sys/wait.h>

#include "../common/bench_tools.h"
#include "../common/real_documents.h"
#include "every_page_plans.h"

namespace tavorin::bench {

namespace fs = std::filesystem;

namespace {

// The targets, on the long joined document: every step at most qpdf's time
// for the same pages; a cover and numbers beyond Latin-1 also under 3 s.
constexpr double kRatioTarget = 1.0;
constexpr double kLongStepTargetMs = 3000;
constexpr int kJoinedPages = 2000;

bool absolute_target(const std::string& step) { return step == "cover" || step == "numbering \"Стр. {n}\""; }

std::uint32_t open(BenchBackend& backend, const fs::path& path) {
  const std::string answer = backend.call("open_document", fmt::format(R"({{"path": "{}"}})", path.string()));
  const auto at = answer.find("\"docId\":");
  if (at == std::string::npos) throw std::runtime_error("cannot open " + path.string() + ": " + answer);
  return static_cast<std::uint32_t>(std::stoul(answer.substr(at + 8)));
}

void close(BenchBackend& backend, std::uint32_t doc) {
  backend.call("close_document", fmt::format(R"({{"docId": {}}})", doc));
}

// What is wrong with a saved output, or nothing.
std::optional<std::string> output_fault(BenchBackend& backend, const fs::path& out, int pages) {
  const std::string answer = backend.call("open_document", fmt::format(R"({{"path": "{}"}})", out.string()));
  const auto id_at = answer.find("\"docId\":");
  if (id_at != std::string::npos)
    close(backend, static_cast<std::uint32_t>(std::stoul(answer.substr(id_at + 8))));
  if (answer.find(fmt::format("\"pageCount\":{}", pages)) == std::string::npos) {
    return "the saved file does not open with its pages: " + answer.substr(0, 200);
  }
  const int status = std::system(fmt::format("qpdf --check '{}' >/dev/null 2>&1", out.string()).c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "qpdf --check finds faults";
  return std::nullopt;
}

// The words pdftotext reads wholly inside the cover's band on each of the
// first `pages` pages.
std::vector<int> words_under_cover(const fs::path& file, int pages) {
  const std::string boxes = tool_output(fmt::format("pdftotext -bbox -l {} '{}' -", pages, file.string()));
  std::vector<int> words;
  double width = 0, height = 0;
  const CoverBand band = kCoverBand;
  for (std::size_t at = 0; (at = boxes.find('<', at)) != std::string::npos; ++at) {
    auto number = [&](const char* key) {
      const auto found = boxes.find(key, at);
      return found == std::string::npos ? 0.0 : std::atof(boxes.c_str() + found + std::strlen(key));
    };
    if (boxes.compare(at, 6, "<page ") == 0) {
      width = number("width=\"");
      height = number("height=\"");
      words.push_back(0);
    } else if (boxes.compare(at, 6, "<word ") == 0 && !words.empty()) {
      // pdftotext measures from the top-left corner; a word counts when its
      // whole box lies under the cover.
      const bool inside = number("xMin=\"") >= band.x * width &&
                          number("xMax=\"") <= (band.x + band.width) * width &&
                          number("yMin=\"") >= (1 - band.y - band.height) * height &&
                          number("yMax=\"") <= (1 - band.y) * height;
      if (inside) ++words.back();
    }
  }
  words.resize(static_cast<std::size_t>(pages));
  return words;
}

// Whether the cover's band on each page holds text inside a figure (a form
// that reaches past the band), which a cover hides but cannot take out of
// the file: the page warns the user before such a cover is saved.
std::vector<bool> covers_blocked(BenchBackend& backend, std::uint32_t doc, int pages) {
  std::vector<bool> blocked;
  const CoverBand band = kCoverBand;
  for (int page = 0; page < pages; ++page) {
    const std::string answer = backend.call(
        "redaction_blocked",
        fmt::format(R"({{"docId": {}, "page": {}, "x": {}, "y": {}, "width": {}, "height": {}}})", doc, page,
                    band.x, band.y, band.width, band.height));
    blocked.push_back(answer == "true");
  }
  return blocked;
}

// What is wrong with the covered output: words pdftotext still reads under
// a cover on a page without a warned figure.
std::optional<std::string> covered_fault(BenchBackend& backend, std::uint32_t doc, const fs::path& source,
                                         const fs::path& out, int pages) {
  const std::vector<int> before = words_under_cover(source, pages);
  const std::vector<int> after = words_under_cover(out, pages);
  const std::vector<bool> blocked = covers_blocked(backend, doc, pages);
  int total_before = 0, left = 0, left_in_figures = 0, warned_pages = 0;
  for (int page = 0; page < pages; ++page) {
    total_before += before[page];
    if (blocked[page]) {
      left_in_figures += after[page];
      ++warned_pages;
    } else {
      left += after[page];
    }
  }
  std::cout << fmt::format(
      "  {:<30} words under the covers: {} before, {} after; {} more in figures on the {} pages the page "
      "warns "
      "about\n",
      "", total_before, left, left_in_figures, warned_pages);
  if (left != 0) return fmt::format("pdftotext still reads {} covered words", left);
  return std::nullopt;
}

std::string verdict(bool met) { return met ? "met" : "MISSED"; }

// One document's table; false when a save or a check failed.
bool bench_document(BenchBackend& backend, const RealDocument& document, int pages,
                    const std::string& signature, const fs::path& dir, int runs, bool targets,
                    const std::vector<std::string>& only) {
  bool ok = true;
  const std::uint32_t doc = open(backend, document.path);
  const fs::path peer_out = dir / "qpdf.pdf";
  const std::string qpdf =
      fmt::format("qpdf '{}' --pages . 1-{} -- '{}'", document.path.string(), pages, peer_out.string());
  bool peer_ok = true;
  const double peer = median_ms(runs, [&] { peer_ok = run_tool(qpdf) && peer_ok; });
  std::cout << fmt::format("saving: {} pages of {} ({} pages); qpdf --pages {:.1f} ms{}\n", pages,
                           document.name, document.pages, peer, peer_ok ? "" : " (qpdf failed)");
  std::cout << fmt::format("  {:<30} {:>10} {:>12}  {}\n", "every page", "ms", "ours/qpdf", "target");
  for (const EveryPageStep& step : every_page_steps()) {
    if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& part) {
          return step.name.find(part) != std::string::npos;
        })) {
      continue;
    }
    const fs::path out = dir / "saved.pdf";
    const std::string request = plan_request(doc, pages, step.members(pages, signature), out);
    std::string answer;
    const double ms = median_ms(runs, [&] { answer = backend.call("apply_plan", request); });
    std::string target = "-";
    if (targets && step.name != "plain save") {
      const bool ratio_met = ms / peer <= kRatioTarget;
      target = fmt::format("<= {:.1f} x qpdf: {}", kRatioTarget, verdict(ratio_met));
      if (absolute_target(step.name)) {
        target += fmt::format("; < {:.0f} ms: {}", kLongStepTargetMs, verdict(ms < kLongStepTargetMs));
      }
    }
    std::cout << fmt::format("  {:<30} {:>10.1f} {:>12.2f}  {}\n", step.name, ms, ms / peer, target);
    std::optional<std::string> fault;
    if (answer.starts_with("error")) {
      fault = "apply_plan failed: " + answer.substr(0, 300);
    } else {
      fault = output_fault(backend, out, pages);
    }
    if (!fault && step.name == "cover") fault = covered_fault(backend, doc, document.path, out, pages);
    if (fault) {
      std::cout << "  FAILED: " << *fault << "\n";
      ok = false;
    }
  }
  close(backend, doc);
  return ok;
}

}  // namespace

bool bench_real_documents(BenchBackend& backend, const fs::path& dir, const RealBenchOptions& options) {
  const bool quick = options.quick;
  // Prepared once into the build folder and kept there between runs.
  const auto documents = real_documents(source_root() / "build/bench-documents",
                                        quick ? std::vector<int>{} : std::vector<int>{kJoinedPages});
  if (!documents) {
    std::cout << "saving: the real documents could not be prepared (see above)\n";
    return quick;  // the quick run keeps working on a machine without the manuals
  }
  const std::string added = backend.call("add_signature", watermark_signature_request());
  const auto id_at = added.find("\"id\":");
  const std::string signature = id_at == std::string::npos
                                    ? "0"
                                    : added.substr(id_at + 5, added.find_first_of(",}", id_at) - id_at - 5);
  if (quick) return bench_document(backend, documents->front(), 30, signature, dir, 1, false, options.steps);

  bool ok = true;
  for (const RealDocument& document : *documents) {
    // The targets hold on the long joined document.
    const bool targets = document.name.starts_with("joined-");
    ok = bench_document(backend, document, document.pages, signature, dir, 3, targets, options.steps) && ok;
  }
  return ok;
}

}  // namespace tavorin::bench
