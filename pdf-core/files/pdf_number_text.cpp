#include "files/pdf_number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavorin::pdf {

std::string shortest_float_text(float value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, written.ptr);
  if (text == "-0") text = "0";
  return text;
}

namespace {

// The count of significant digits a number token carries, or nothing when it
// is not a plain real (sign, digits, one point, digits).
std::optional<int> significant_digits(std::string_view token) {
  std::size_t at = 0;
  if (at < token.size() && (token[at] == '-' || token[at] == '+')) ++at;
  bool point = false, seen_nonzero = false;
  int digits = 0, any = 0;
  for (; at < token.size(); ++at) {
    const char c = token[at];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++any;
    if (c != '0') seen_nonzero = true;
    if (seen_nonzero) ++digits;
  }
  if (!point || any == 0) return std::nullopt;
  return digits;
}

}  // namespace

std::optional<std::string> shortened_float_text(std::string_view token) {
  const auto digits = significant_digits(token);
  if (!digits || *digits == 0) return std::nullopt;
  const std::string text(token);
  const double written = std::strtod(text.c_str(), nullptr);
  const auto single = static_cast<float>(written);
  if (!std::isfinite(single) || single == 0) return std::nullopt;
  std::string shortest = shortest_float_text(single);
  const auto shortest_digits =
      significant_digits(shortest.find('.') == std::string::npos ? shortest + "." : shortest);
  if (!shortest_digits || *shortest_digits >= *digits) return std::nullopt;
  // The token must be the float's exact value cut to the token's own digits
  // (rounded or truncated): an author's 0.123456789 is not 0.12345679104...
  const double exact = single;
  char rounded[64];
  std::snprintf(rounded, sizeof rounded, "%.*e", *digits - 1, exact);
  if (std::strtod(rounded, nullptr) == written) return shortest;
  const double scale =
      std::pow(10.0, *digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(exact)))));
  if (std::trunc(exact * scale) / scale == written) return shortest;
  return std::nullopt;
}

}  // namespace tavorin::pdf
