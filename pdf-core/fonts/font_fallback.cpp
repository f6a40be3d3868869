/*
 * For each character of a text, picks the index of a loaded font that has a glyph for it.
 * Preferred files are tried first, and installed folders are scanned only when some character is
 * missing from them. Loaded fonts accumulate in fonts_ in load order and are only ever appended,
 * so an index returned earlier keeps naming the same font. Each loading step runs at most once per
 * object, guarded by its flag, even when it loaded nothing.
 */
#include "fonts/font_fallback.h"

#include <algorithm>
#include <set>

#include "fonts/font_folder_scan.h"
#include "text/code_points.h"

namespace tavorin::fonts {

namespace {

// Characters that need no glyph of their own: spaces, line breaks and
// other controls.
bool needs_no_glyph(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || text::is_white_space(c); }

}  // namespace

FontFallback::FontFallback(std::vector<std::filesystem::path> preferred,
                           std::vector<std::filesystem::path> installed_folders)
    : preferred_(std::move(preferred)), installed_folders_(std::move(installed_folders)) {}

void FontFallback::load_preferred() {
  if (preferred_loaded_) return;
  preferred_loaded_ = true;
  // Paths that are not regular files, and files OutlineFont::load refuses, are skipped.
  for (const auto& path : preferred_) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) continue;
    if (auto font = pdf::OutlineFont::load(path)) {
      fonts_.push_back(std::make_unique<Loaded>(Loaded{path, std::move(*font)}));
    }
  }
}

void FontFallback::load_installed() {
  if (installed_loaded_) return;
  installed_loaded_ = true;
  std::set<std::filesystem::path> known;
  // A preferred file also found in a folder is not loaded twice; paths are compared as they are
  // spelled.
  for (const auto& loaded : fonts_) known.insert(loaded->path);
  std::vector<FontEntry> entries;
  for (const auto& folder : installed_folders_) scan_font_dir(folder.string(), 0, entries);
  // Regular faces before styled ones, then by path, so the choice does not
  // depend on the order the folders list their files in.
  std::stable_sort(entries.begin(), entries.end(), [](const FontEntry& a, const FontEntry& b) {
    // Faces without a style sort before those with one.
    if (a.style.has_value() != b.style.has_value()) return !a.style.has_value();
    return a.path < b.path;
  });
  for (const FontEntry& entry : entries) {
    if (!known.insert(entry.path).second) continue;
    if (auto font = pdf::OutlineFont::load(entry.path)) {
      fonts_.push_back(std::make_unique<Loaded>(Loaded{entry.path, std::move(*font)}));
    }
  }
}

std::optional<std::uint16_t> FontFallback::first_with(char32_t c) {
  // Only the first 65,536 fonts can be chosen, so each index fits 16 bits.
  for (std::size_t i = 0; i < fonts_.size() && i <= UINT16_MAX; ++i) {
    if (fonts_[i]->outline.has_glyph(c)) return static_cast<std::uint16_t>(i);
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint16_t>> FontFallback::choose(std::u32string_view text) {
  load_preferred();
  // An entry stays empty for a character that needs no glyph.
  std::vector<std::optional<std::uint16_t>> chosen(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (needs_no_glyph(text[i])) continue;
    chosen[i] = first_with(text[i]);
    if (!chosen[i]) {
      // After the installed fonts load, the search runs again over all fonts, preferred ones still
      // first. One character that no font has fails the whole text.
      load_installed();
      chosen[i] = first_with(text[i]);
      if (!chosen[i]) return std::nullopt;
    }
  }
  // Characters without ink go with the character before them (or, at the
  // start, the first one after).
  std::optional<std::uint16_t> previous;
  // Example: " ab c" with a→0, b→1, c→0 leaves the first space empty and gives the second space
  // font 1.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i]) {
      previous = chosen[i];
    } else if (previous) {
      chosen[i] = previous;
    }
  }
  const auto first = std::find_if(chosen.begin(), chosen.end(), [](const auto& f) { return f.has_value(); });
  // In that example lead is 0, so the output is 0,0,1,1,0. A text with no ink at all takes index
  // 0.
  const std::uint16_t lead = first != chosen.end() ? **first : 0;
  std::vector<std::uint16_t> out;
  out.reserve(chosen.size());
  for (const auto& font : chosen) out.push_back(font.value_or(lead));
  // With no font loaded, index 0 would name nothing, so even an all-space text fails.
  if (fonts_.empty()) return std::nullopt;
  return out;
}

}  // namespace tavorin::fonts
