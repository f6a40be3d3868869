// The words of the built-in sample document: fixed lists and filler text
// drawn from a seeded generator, so every run produces the same text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::pdf::sample {

inline constexpr std::array<std::string_view, 5> kChapterTitles = {
    "Getting started", "Working with pages", "Signatures", "Splitting and merging", "Batch processing"};

inline constexpr std::array<std::string_view, 10> kChecklistItems = {
    "Check the page order before saving",     "Rotate scanned pages that came in sideways",
    "Remove blank pages left by the scanner", "Merge the appendix into the main document",
    "Split the contract into separate files", "Place the signature on the final page",
    "Keep the original file untouched",       "Verify the result opens correctly",
    "Store the signature for next time",      "Process the whole folder at once"};

inline constexpr std::array<std::string_view, 12> kTableItems = {
    "Alpha assembly", "Beta module", "Gamma unit",   "Delta bracket", "Epsilon panel", "Zeta housing",
    "Eta connector",  "Theta plate", "Iota fitting", "Kappa sleeve",  "Lambda ring",   "Mu bearing"};

inline constexpr std::array<std::string_view, 48> kFillerWords = {
    "lorem",      "ipsum",        "dolor",
    "sit",        "amet",         "consectetur",
    "adipiscing", "elit",         "sed",
    "do",         "eiusmod",      "tempor",
    "incididunt", "ut",           "labore",
    "et",         "dolore",       "magna",
    "aliqua",     "enim",         "ad",
    "minim",      "veniam",       "quis",
    "nostrud",    "exercitation", "ullamco",
    "laboris",    "nisi",         "aliquip",
    "ex",         "ea",           "commodo",
    "consequat",  "duis",         "aute",
    "irure",      "in",           "reprehenderit",
    "voluptate",  "velit",        "esse",
    "cillum",     "eu",           "fugiat",
    "nulla",      "pariatur",     "excepteur"};

// A paragraph of 4 to 7 sentences chosen by (a, b); each sentence starts with
// a capital letter and ends with ". ", so the paragraph ends with a space.
std::string filler_paragraph(std::uint64_t a, std::uint64_t b);

// The words of `text` (split at white space) in lines of at most `width`
// characters joined by single spaces; a word longer than `width` gets a line
// of its own. No empty lines.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

// `text` with every `character` replaced by `replacement`.
std::string replace_char(std::string_view text, char character, std::string_view replacement);

}  // namespace tavorin::pdf::sample
