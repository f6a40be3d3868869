/*
 * Generates repeatable filler text from two seeds and breaks text into lines of limited width.
 * replace_char is a plain character-by-character substitution used for escaping.
 */
#include "sample/sample_text.h"

namespace tavorin::pdf::sample {

std::string filler_paragraph(std::uint64_t a, std::uint64_t b) {
  // Unsigned arithmetic wraps, which the generator relies on.
  const std::uint64_t c = a * 7919 + b * 104729 + 17;
  // For (3, 0): c = 3 × 7919 + 17 = 23774, and 23774 mod 4 = 2 gives 6 sentences.
  const std::uint64_t sentences = c % 4 + 4;
  std::uint64_t d = c;
  std::string paragraph;
  for (std::uint64_t s = 0; s < sentences; ++s) {
    // Each sentence has 8 to 19 words; the count comes from the state the previous sentence left
    // in d.
    const std::uint64_t words = d % 12 + 8;
    std::uint64_t e = d;
    for (std::uint64_t w = 0; w < words; ++w) {
      e = e * 1103515245 + 12345;
      // A linear congruential step; dropping the low 8 bits before taking the index mod 48 picks
      // the word.
      std::string word(kFillerWords[(e >> 8) % kFillerWords.size()]);
      if (w == 0) {
        if (word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
      } else {
        paragraph += ' ';
      }
      paragraph += word;
    }
    paragraph += ". ";
    d = e;
  }
  return paragraph;
}

std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = text.find_first_not_of(kSpace);
  while (at != std::string_view::npos) {
    const std::size_t end = text.find_first_of(kSpace, at);
    const std::string_view word = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line = word;
    } else {
      line += ' ';
      line += word;
    }
    at = end == std::string_view::npos ? end : text.find_first_not_of(kSpace, end);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string replace_char(std::string_view text, char character, std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == character) {
      result += replacement;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace tavorin::pdf::sample
