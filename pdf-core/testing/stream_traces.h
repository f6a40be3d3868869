// Whether a saved file still holds what the user took away: looked for in
// the decoded data of every object as qpdf reads the file, and of every
// stream anywhere in its bytes, so an earlier version that an incremental
// update replaced is found too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::testing {

// The places holding `needle`: "object N G R" for an object qpdf reads,
// "stream at byte N" for a stream found in the file's bytes (its data
// inflated where it is deflated). One element "qpdf cannot read the file"
// when qpdf's answer is not read.
std::vector<std::string> places_holding(const std::filesystem::path& pdf, std::string_view needle);

// The decoded content of page `page` (0-based) as qpdf reads it, its
// streams one after another; "" when it cannot be read.
std::string page_content_with_qpdf(const std::filesystem::path& pdf, int page);

}  // namespace tavorin::testing
