// Which font objects of a saved file no page reaches, as qpdf reads the
// file: a font left behind by an edit is dead weight, and its program still
// holds the letters of text the user took away.
#pragma once

#include <filesystem>
#include <vector>

namespace tavorin::testing {

// The font dictionaries, font descriptors and font programs among the
// objects `qpdf --json` lists for `pdf` that no page reaches (following
// every reference from each page object, its /Parent aside), as "N 0 R".
// One element "qpdf cannot read the file" when qpdf's answer is not read.
std::vector<std::string> fonts_no_page_reaches(const std::filesystem::path& pdf);

}  // namespace tavorin::testing
