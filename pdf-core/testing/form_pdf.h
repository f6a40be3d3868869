// A small hand-made PDF with an interactive form, for the form tests:
// text field "name" (value "old"), check box "agree" whose on-state is "On",
// radio group "choice" with buttons "a" and "b" (none on), read-only text
// field "locked", push button "press".
#pragma once

#include <string>
#include <vector>

namespace tavorin::testing {

std::string make_form_pdf();

}  // namespace tavorin::testing
