// The documents the reading benchmark works on, made in a scratch folder:
// real documents repeated with qpdf, and dense text pages of our own.
#pragma once

#include <filesystem>
#include <string>

namespace tavorin::bench {

// `source` repeated until the result has `pages` pages (qpdf), or an empty
// path when qpdf fails.
std::filesystem::path repeat_document(const std::filesystem::path& source, int pages,
                                      const std::filesystem::path& out);

// One page holding about `characters` characters of text in small words,
// each word its own text object, or each glyph its own text object when
// `per_glyph` (as some typesetters and converters write every letter).
std::filesystem::path dense_text_page(int characters, const std::filesystem::path& out,
                                      bool per_glyph = false);

}  // namespace tavorin::bench
