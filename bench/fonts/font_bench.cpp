// Times the font commands as the page calls them (request JSON read, then
// the command through invoke_handler) beside a peer measured in the same run:
// - list_system_fonts beside `fc-list` (fontconfig's cache) and `fc-scan`
//   (fontconfig reading the same folders without its cache);
// - missing_glyphs on a large CJK collection beside `fc-query`, which builds
//   the same font's coverage through FreeType;
// - add_text with a 16 MB font argument beside missing_glyphs with the same
//   argument (the cost of carrying the font) and add_text with a small font;
// - the bytes ten text boxes in one 16 MB CJK font add to a saved document,
//   beside the font file's size (and the same for three boxes in DejaVu Sans).
// --quick runs each once, so the benchmark keeps working.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "fonts/glyph_coverage.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "protocol/invoke_handler.h"
#include "text/code_points.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kLargeFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr const char* kSmallFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Backend = bench::BenchBackend;

using bench::median_ms;
using bench::tool_output;

std::size_t count_lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string bytes_array(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  json::JsonWriter out(bytes.size() * 4);
  out.bytes(bytes);
  return out.take();
}

void row(const std::string& what, double ms, const std::string& note = "") {
  std::cout << fmt::format("  {:<44} {:>10.2f} ms  {}\n", what, ms, note);
}

bool system_fonts(int runs) {
  std::cout << "list_system_fonts beside fontconfig\n";
  Backend b;
  std::string answer;
  const double ours = median_ms(runs, [&] { answer = b.call("list_system_fonts", "{}"); });
  if (answer.starts_with("error")) {
    std::cout << "  " << answer << "\n";
    return false;
  }
  const auto families = static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '{'));
  std::string listed;
  const double fc_list = median_ms(runs, [&] { listed = tool_output("fc-list"); });
  std::string scanned;
  const double fc_scan = median_ms(runs, [&] {
    scanned = tool_output("fc-scan --format '%{family}\\n' /usr/share/fonts /usr/local/share/fonts");
  });
  row("list_system_fonts (one entry per family)", ours, fmt::format("{} families", families));
  row("fc-list (fontconfig cache)", fc_list,
      fmt::format("{} faces, ratio ours/peer {:.2f}", count_lines(listed), ours / fc_list));
  row("fc-scan of the same folders (no cache)", fc_scan,
      fmt::format("{} faces, ratio ours/peer {:.2f}", count_lines(scanned), ours / fc_scan));
  return true;
}

bool cjk_glyph_check(int runs, bool quick) {
  std::cout << "missing_glyphs on a large CJK collection\n";
  if (!fs::exists(kCjkFont)) {
    std::cout << "  " << kCjkFont << " missing (fonts-noto-cjk)\n";
    return false;
  }
  // A text of common Han characters, Cyrillic and two the font lacks.
  std::u32string characters;
  for (char32_t c = 0x4E00; c < (quick ? 0x4F00u : 0x5E00u); ++c) characters.push_back(c);
  characters += U"Привет мир \U0001F600 \U00010000";
  const std::string text = text::encode_utf8(characters);
  json::JsonWriter text_json;
  text_json.string(text);
  const std::string args = R"({"text":)" + text_json.text() + R"(,"font":)" + bytes_array(kCjkFont) + "}";
  Backend b;
  std::string answer;
  const double ours = median_ms(runs, [&] { answer = b.call("missing_glyphs", args); });
  if (answer.starts_with("error")) {
    std::cout << "  " << answer << "\n";
    return false;
  }
  std::string charset;
  const double peer = median_ms(runs, [&] {
    charset = tool_output(fmt::format("fc-query --index 0 --format '%{{charset}}' {}", kCjkFont));
  });
  row("missing_glyphs, request read included", ours,
      fmt::format("{:.1f} MB argument, answer {}", args.size() / 1e6, answer));
  std::ifstream in(kCjkFont, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const double core = median_ms(runs, [&] { (void)fonts::font_code_points(bytes, text); });
  row("  of which the glyph check itself", core, "(font bytes already in memory)");
  row("fc-query coverage of the same font", peer, fmt::format("ratio ours/peer {:.2f}", ours / peer));
  return true;
}

bool place_with_large_font(int runs) {
  std::cout << "add_text with a 16 MB font argument\n";
  if (!fs::exists(kLargeFont)) {
    std::cout << "  " << kLargeFont << " missing (fonts-wqy-zenhei)\n";
    return false;
  }
  const std::string large = bytes_array(kLargeFont);
  const std::string small = bytes_array(kSmallFont);
  Backend b;
  const std::string opened = b.call("open_blank", "{}");
  if (opened.starts_with("error")) {
    std::cout << "  " << opened << "\n";
    return false;
  }
  const std::string doc_id = opened.substr(opened.find(':') + 1, opened.find(',') - opened.find(':') - 1);
  auto add_text = [&](const std::string& font) {
    return fmt::format(
        R"({{"docId":{},"pageIndex":0,"text":"Привет, мир","font":{{"name":"F","bytes":{}}},"sizePt":12,"x":72,"y":720,"color":[0,0,0]}})",
        doc_id, font);
  };
  const std::string large_request = add_text(large);
  const std::string small_request = add_text(small);
  const std::string check_request = R"({"text":"Привет, мир","font":)" + large + "}";
  std::string answer;
  const double ours = median_ms(runs, [&] { answer = b.call("add_text", large_request); });
  if (answer.starts_with("error")) {
    std::cout << "  " << answer << "\n";
    return false;
  }
  const double carrying = median_ms(runs, [&] { b.call("missing_glyphs", check_request); });
  const double small_font = median_ms(runs, [&] { b.call("add_text", small_request); });
  row("add_text, 16 MB font, request read included", ours,
      fmt::format("{:.1f} MB argument", large_request.size() / 1e6));
  row("missing_glyphs with the same font argument", carrying, fmt::format("ratio {:.2f}", ours / carrying));
  row("add_text with a 0.7 MB font", small_font, fmt::format("ratio {:.2f}", ours / small_font));
  return true;
}

// The saved size of document `doc_id` (a one-page plan), in bytes.
std::optional<std::uint64_t> saved_size(Backend& b, const std::string& doc_id, const fs::path& out) {
  const std::string answer = b.call(
      "apply_plan", fmt::format(R"({{"plan":{{"pages":[[{},0,0]]}},"path":"{}"}})", doc_id, out.string()));
  const auto at = answer.find("\"byteLen\":");
  if (at == std::string::npos) {
    std::cout << "  apply_plan: " << answer << "\n";
    return std::nullopt;
  }
  return std::stoull(answer.substr(at + 10));
}

// Places `boxes` texts of `per_box` characters each (the characters of one
// box following the last box's, from `first`) in the font at `path` on a
// blank page; answers the bytes they add to the saved document.
bool bytes_added_by_boxes(const char* path, int boxes, char32_t first, int per_box) {
  if (!fs::exists(path)) {
    std::cout << "  " << path << " missing\n";
    return false;
  }
  const std::string font = bytes_array(path);
  Backend b;
  const std::string opened = b.call("open_blank", "{}");
  if (opened.starts_with("error")) {
    std::cout << "  " << opened << "\n";
    return false;
  }
  const std::string doc_id = opened.substr(opened.find(':') + 1, opened.find(',') - opened.find(':') - 1);
  std::string pattern = (fs::temp_directory_path() / "tavorin-font-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const auto before = saved_size(b, doc_id, dir / "before.pdf");
  if (!before) return false;
  char32_t next = first;
  double placing = 0;  // the commands alone, each request read included
  for (int box = 0; box < boxes; ++box) {
    std::u32string characters;
    for (int i = 0; i < per_box; ++i) characters.push_back(next++);
    const std::string request = fmt::format(
        R"({{"docId":{},"pageIndex":0,"text":{},"font":{{"name":"F","bytes":{}}},"sizePt":12,"x":72,"y":{},"color":[0,0,0]}})",
        doc_id, json::json_string(text::encode_utf8(characters)), font, 700 - 20 * box);
    std::string answer;
    placing += median_ms(1, [&] { answer = b.call("add_text", request); });
    if (answer.starts_with("error")) {
      std::cout << "  add_text: " << answer << "\n";
      return false;
    }
  }
  const auto after = saved_size(b, doc_id, dir / "after.pdf");
  fs::remove_all(dir);
  if (!after) return false;
  const auto font_size = fs::file_size(path);
  const auto added = *after - *before;
  std::cout << fmt::format("  {} boxes of {} characters in {} ({:.1f} MB font file)\n", boxes, per_box,
                           fs::path(path).filename().string(), font_size / 1e6);
  std::cout << fmt::format("    bytes added to the saved document  {:>10}   {:.4f} of the font file's size\n",
                           added, static_cast<double>(added) / static_cast<double>(font_size));
  std::cout << fmt::format("    add_text per box, font argument read included  {:.1f} ms\n", placing / boxes);
  return true;
}

bool placed_text_bytes(bool quick) {
  std::cout << "bytes placed text adds to a saved document, beside the font file\n";
  // The first large CJK font installed; none is no failure of ours.
  const char* cjk = nullptr;
  for (const char* candidate : {kLargeFont, kCjkFont}) {
    if (fs::exists(candidate)) {
      cjk = candidate;
      break;
    }
  }
  bool ok = true;
  if (cjk) {
    ok = bytes_added_by_boxes(cjk, quick ? 2 : 10, U'\u4E00', 12);
  } else {
    std::cout
        << "  skipped the CJK figure: no large CJK font installed (fonts-wqy-zenhei or fonts-noto-cjk)\n";
  }
  ok = bytes_added_by_boxes(kSmallFont, 3, U'A', 20) && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int runs = quick ? 1 : 7;
  bool ok = system_fonts(runs);
  ok = cjk_glyph_check(quick ? 1 : 5, quick) && ok;
  ok = place_with_large_font(quick ? 1 : 5) && ok;
  ok = placed_text_bytes(quick) && ok;
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);
}
