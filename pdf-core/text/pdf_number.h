// Numbers written into PDF content and dictionaries.
#pragma once

#include <string>

namespace tavorin::text {

// A 32-bit float in the shortest decimal form that reads back as the same
// value, never with an exponent, and without a fraction when whole.
std::string pdf_number(float value);

}  // namespace tavorin::text
