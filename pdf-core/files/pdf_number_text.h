// Numbers as PDF files write them: the shortest text that reads back as the
// same 32-bit float, and the long texts a writer holding numbers as 32-bit
// floats leaves (3.84 written 3.8399999, 0.001 written .00100000005) told
// from numbers an author wrote with many digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavorin::pdf {

// The shortest plain decimal (no exponent, "0.001" not ".001") that reads
// back as `value`; integral values without a point. Not for NaN or infinity.
std::string shortest_float_text(float value);

// For a real number token that is exactly a 32-bit float printed with more
// digits than it needs, the shortest text of that float; nothing for any
// other token (an integer, a number as an author wrote it, not a number).
std::optional<std::string> shortened_float_text(std::string_view token);

}  // namespace tavorin::pdf
