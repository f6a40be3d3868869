// A small hand-made PDF with an interactive form, for the form tests:
// text field "name" (value "old"), check box "agree" whose on-state is "On",
// radio group "choice" with buttons "a" and "b" (none on), read-only text
// field "locked", push button "press".
#pragma once

#include <string>
#include <vector>

namespace tavorin::testing {

std::string make_form_pdf();

// A complete PDF from its objects (object 1 is the catalog).
std::string assemble_pdf(const std::vector<std::string>& objects);

}  // namespace tavorin::testing
