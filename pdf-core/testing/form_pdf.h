// A small hand-made PDF with an interactive form, for the form tests:
// text field "name" (value "old"), check box "agree" whose on-state is "On",
// radio group "choice" with buttons "a" and "b" (none on), read-only text
// field "locked", push button "press".
#pragma once

#include <string>
#include <vector>

namespace tavorin::testing {

std::string make_form_pdf();

// A form as TeX and office programs write them: text fields without
// appearances, Helvetica as their font, and the form asking readers to draw
// the fields. "line" is one line ([72 700 372 724], automatic size, black
// border, light blue background), "notes" several lines ([72 520 372 660],
// 11 pt, dark blue), "city" one line holding "Москва" ([72 440 372 464]).
struct TextFieldsForm {
  std::string pdf;
  static constexpr float kLine[4] = {72, 700, 372, 724};
  static constexpr float kNotes[4] = {72, 520, 372, 660};
  static constexpr float kCity[4] = {72, 440, 372, 464};
};
TextFieldsForm make_text_fields_pdf();

// A form of `fields` fields named "f0", "f1", ... at the top of the form's
// field tree, 60 to a page, as large forms are written: of every ten, six
// text fields (those of even number answered "answer N"), two check boxes
// (every fourth field ticked), a radio group of two buttons (its second
// on) and a combo box of three options ("b" chosen); each field but the
// radio group's is one dictionary with its widget. Every widget carries its
// appearance stream, as form programs write them.
std::string make_large_form_pdf(int fields);

// A form of `fields` fields in sections of ten under parent fields "s0",
// "s1", ... (full names "s3.f31"), 60 fields to a page. Each section gives
// its text fields their type and the required flag; of every ten fields:
// text fields 0 to 5 (even ones answered "answer N"; field 4 a parent of
// two widgets without names of their own), check boxes 6 and 7 (every
// fourth ticked), a radio group 8 of two buttons "a" and "b" ("b" on) and
// a combo box 9 whose options ("x" shown as "Икс", "b", "c") and type sit
// on the field above its one widget ("b" chosen). Every widget carries its
// appearance.
std::string make_nested_form_pdf(int fields);

// A form of `fields` text fields named "f0", "f1", ... as TeX and office
// programs write large forms: no widget carries an appearance, the form
// asks readers to draw them, every other field holds "answer N"; 60 to a
// page, each field one dictionary with its widget, a border and a
// background.
std::string make_bare_form_pdf(int fields);

// Widgets in a form of `fields` fields as make_nested_form_pdf writes it.
int nested_form_widgets(int fields);

}  // namespace tavorin::testing
