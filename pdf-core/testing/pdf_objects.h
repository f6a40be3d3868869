// A PDF file assembled from object bodies given in full, for tests that need
// resources make_pdf does not offer (several fonts, embedded font files,
// form XObjects).
#pragma once

#include <string>
#include <vector>

namespace tavorin::testing {

// Objects are numbered from 1 in the order given; object 1 must be the
// catalog. Cross-reference offsets are computed.
std::string make_pdf_from_objects(const std::vector<std::string>& objects);

// A stream object body holding `data`.
std::string stream_object(const std::string& dictionary_entries, const std::string& data);

}  // namespace tavorin::testing
