// The tokens of a page's content stream: operands, operators and inline
// pictures, each with its place in the bytes, so that a rewriting can keep
// everything it does not change byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

struct ContentToken {
  enum class Kind { Operand, Operator, InlineImage };
  Kind kind = Kind::Operand;
  // An operand's value; an operator's name is `value.text` (a Keyword). An
  // inline picture runs from its BI to its EI, its dictionary's entries in
  // `value.entries`. `value.begin` and `value.end` are the token's bytes.
  PdfValue value;
  // An inline picture's data: [data_begin, data_end) of the content.
  std::size_t data_begin = 0;
  std::size_t data_end = 0;
};

// Every token of `content` in order, or nothing when its syntax cannot be
// followed (an unterminated string, array or dictionary, a stray closing
// bracket, an inline picture without its end).
std::optional<std::vector<ContentToken>> read_content_tokens(std::string_view content);

}  // namespace tavorin::pdf
