#include "text/pdf_number.h"

#include <fmt/format.h>

namespace tavorin::text {

std::string pdf_number(float value) {
  std::string text = fmt::format("{}", value);
  if (text.find_first_of("eE") == std::string::npos) return text;
  // Very large or small values: fixed notation, trailing zeros dropped.
  text = fmt::format("{:.10f}", value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace tavorin::text
