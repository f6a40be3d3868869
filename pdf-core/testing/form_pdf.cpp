/*
 * Builds test PDFs with interactive forms as strings of numbered objects, which assemble_pdf turns
 * into a file. Object numbers follow vector position, so index k becomes object k+1. The
 * generators rely on this by reserving a slot, filling in children that need the slot's number,
 * and writing the parent into the slot last. Field flags follow the PDF specification: 1
 * read-only, 2 required, 4096 multiline, 49152 radio with no toggle to off, 65536 push button,
 * 131072 combo box.
 */
#include "testing/form_pdf.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "testing/test_support.h"

namespace tavorin::testing {

namespace {

std::string stream(std::string_view dictionary, std::string_view data) {
  // /Length counts only `data`; the newline before "endstream" is an end-of-line marker and is not
  // part of the stream.
  return fmt::format("<< {} /Length {} >>\nstream\n{}\nendstream", dictionary, data.size(), data);
}

// A letter page of a generated form: Helvetica for its fields, `annots` its widgets.
std::string form_page(std::string_view annots) {
  // Every generated page refers to the shared font as object 3, so callers must place the font
  // there.
  return fmt::format(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /Helv 3 0 R >> >> "
      "/Annots [{}] >>",
      annots);
}

// The generated forms keep their catalog in object 1 and page tree in 2.
std::string assemble_form(std::vector<std::string>& objects, std::string_view fields,
                          std::string_view page_refs, int pages) {
  // Overwrites the two slots the caller reserved at the front. The form's default resources point
  // /Helv at object 3, as the pages do.
  objects[0] = fmt::format(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [{}] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 3 0 R >> >> >> >>",
      fields);
  // `page_refs` holds "N 0 R " for each page in order, and /Count must equal `pages`.
  objects[1] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", page_refs, pages);
  return assemble_pdf(objects);
}

}  // namespace

std::string make_form_pdf() {
  // Shared by the three appearance streams 11, 12 and 13: a 15-by-15 form XObject matching the
  // check box and radio widget rectangles.
  const char* box = "/Type /XObject /Subtype /Form /BBox [0 0 15 15]";
  return assemble_pdf({
      // 1 catalog, 2 pages, 3 page
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 14 0 R] "
      "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 8 0 R >> >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> "
      "/Annots [4 0 R 5 0 R 9 0 R 10 0 R 7 0 R 14 0 R] >>",
      // 4 text field
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /DA (/Helv 12 Tf 0 g) "
      "/Rect [100 700 300 720] /P 3 0 R /F 4 >>",
      // 5 check box with the on-state On
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Off /AS /Off "
      "/AP << /N << /On 11 0 R /Off 12 0 R >> >> /MK << /CA (4) >> /Rect [100 650 115 665] /P 3 0 R /F 4 >>",
      // 6 radio group
      "<< /FT /Btn /Ff 49152 /T (choice) /V /Off /Kids [9 0 R 10 0 R] >>",
      // 7 read-only text field
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 1 /T (locked) /V (fixed) /DA (/Helv 12 Tf 0 g) "
      "/Rect [100 500 300 520] /P 3 0 R /F 4 >>",
      // 8 font
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      // 9, 10 radio buttons
      "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /AS /Off /AP << /N << /a 13 0 R /Off 12 0 R >> >> "
      "/MK << /CA (l) >> /Rect [100 600 115 615] /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /AS /Off /AP << /N << /b 13 0 R /Off 12 0 R >> >> "
      "/MK << /CA (l) >> /Rect [150 600 165 615] /P 3 0 R /F 4 >>",
      // 11 on (blue), 12 off (empty), 13 radio on (green)
      stream(box, "0 0 1 rg 0 0 15 15 re f"),
      stream(box, ""),
      stream(box, "0 1 0 rg 0 0 15 15 re f"),
      // 14 push button
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (press) /Rect [100 400 150 420] /P 3 0 R /F 4 "
      ">>",
  });
}

// Unlike make_form_pdf, the page resources name the font /F1 for the label stream (object 7),
// while the fields use /Helv. Both refer to object 6.
TextFieldsForm make_text_fields_pdf() {
  return TextFieldsForm{assemble_pdf({
      // 1 catalog, 2 pages, 3 page
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 8 0 R] /NeedAppearances true "
      "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R "
      "/Resources << /Font << /F1 6 0 R >> >> /Annots [4 0 R 5 0 R 8 0 R] >>",
      // 4 one line, 5 several lines
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (line) /DA (/Helv 0 Tf 0 g) /Rect [72 700 372 724] "
      "/MK << /BC [0 0 0] /BG [0.9 0.9 1] >> /BS << /W 1 /S /S >> /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 4096 /T (notes) /DA (/Helv 11 Tf 0 0 0.5 rg) "
      "/Rect [72 520 372 660] /MK << /BC [0 0 0] >> /P 3 0 R /F 4 >>",
      // 6 font, 7 labels
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      stream("", "BT /F1 10 Tf 72 730 Td (Line) Tj 0 -60 Td (Notes) Tj 0 -200 Td (City) Tj ET"),
      // 8 filled before, by a program that left its drawing to readers
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (city) /V <FEFF041C043E0441043A04320430> "
      "/DA (/Helv 12 Tf 0 g) /Rect [72 440 372 464] /MK << /BC [0 0 0] >> /P 3 0 R /F 4 >>",
  })};
}

// Objects are laid out as the header describes. Each iteration reserves a page slot, appends its
// fields' objects, and fills the page in at the end, once its annotation list is known.
std::string make_large_form_pdf(int fields) {
  constexpr int kPerPage = 60;
  // Rounds up to whole pages of 60 and never goes below one: 130 fields give 3 pages, and 0 fields
  // give 1 empty page.
  const int pages = std::max(1, (fields + kPerPage - 1) / kPerPage);
  // 1 catalog, 2 pages, 3 font, 4 on appearance, 5 off appearance, then
  // each page followed by its fields' objects.
  std::vector<std::string> objects(5);
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  const char* box = "/Type /XObject /Subtype /Form /BBox [0 0 12 12]";
  objects[3] = stream(box, "0 0 0 rg 2 2 8 8 re f");
  objects[4] = stream(box, "");
  const char* field_box =
      "/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /Font << /Helv 3 0 R >> >>";
  std::string page_refs, field_refs;
  for (int p = 0; p < pages; ++p) {
    // The page's own number, taken before the empty placeholder is pushed, so its fields get the
    // numbers after it.
    const std::size_t page_id = objects.size() + 1;
    objects.emplace_back();
    page_refs += fmt::format("{} 0 R ", page_id);
    std::string annots;
    // Field numbers continue across pages: page 1 holds fields 60 to 119, and the last page stops
    // at `fields`.
    for (int i = p * kPerPage; i < std::min(fields, (p + 1) * kPerPage); ++i) {
      const int slot = i % kPerPage;
      // A 3-by-20 grid: columns at x 40, 220 and 400, rows 34 points apart downward from 740. Slot
      // 59, for example, lands at x 400 and y 94.
      const float x = 40 + static_cast<float>(slot % 3) * 180, y = 740 - static_cast<float>(slot / 3) * 34;
      const std::string widget = fmt::format("/Type /Annot /Subtype /Widget /P {} 0 R /F 4", page_id);
      const std::size_t id = objects.size() + 1;
      field_refs += fmt::format("{} 0 R ", id);
      // The last digit of the field number picks its kind: 0 to 5 text, 6 and 7 check box, 8 radio
      // group, 9 combo box.
      switch (i % 10) {
        case 6:
        case 7:
          // Only a case-6 field with a number divisible by four is ticked, such as 16 or 36; odd
          // case-7 numbers never are. /V and /AS always agree.
          objects.push_back(fmt::format(
              "<< {} /FT /Btn /T (f{}) /V /{} /AS /{} /AP << /N << /Yes 4 0 R /Off 5 0 R >> >> "
              "/Rect [{} {} {} {}] >>",
              widget, i, i % 4 == 0 ? "Yes" : "Off", i % 4 == 0 ? "Yes" : "Off", x, y, x + 12, y + 12));
          annots += fmt::format("{} 0 R ", id);
          break;
        case 8:
          // The radio parent takes `id` and is listed among the fields but not the annotations.
          // Its two kid widgets follow as id+1 and id+2, pushed by the loop below.
          objects.push_back(fmt::format("<< /FT /Btn /Ff 49152 /T (f{}) /V /b /Kids [{} 0 R {} 0 R] >>", i,
                                        id + 1, id + 2));
          for (int b = 0; b < 2; ++b) {
            const char* state = b == 0 ? "a" : "b";
            // The first button is /Off and the second is /b, matching the group's /V /b. Each
            // button's own on-state name is its letter, and the second sits 20 points to the
            // right.
            objects.push_back(fmt::format(
                "<< {} /Parent {} 0 R /AS /{} /AP << /N << /{} 4 0 R /Off 5 0 R >> >> /Rect [{} {} {} {}] >>",
                widget, id, b == 1 ? "b" : "Off", state, x + b * 20.0f, y, x + b * 20.0f + 12, y + 12));
            annots += fmt::format("{} 0 R ", id + 1 + b);
          }
          break;
        case 9:
          // The combo widget's appearance stream is pushed right after it, which is why it can
          // name id+1 before that object exists.
          objects.push_back(
              fmt::format("<< {} /FT /Ch /Ff 131072 /T (f{}) /Opt [(a) (b) (c)] /V (b) /DA (/Helv 10 Tf 0 g) "
                          "/AP << /N {} 0 R >> /Rect [{} {} {} {}] >>",
                          widget, i, id + 1, x, y, x + 150, y + 20));
          objects.push_back(stream(field_box, "/Tx BMC BT /Helv 10 Tf 0 g 2 6 Td (b) Tj ET EMC"));
          annots += fmt::format("{} 0 R ", id);
          break;
        default: {
          // Even fields get a value and odd ones none. An empty value leaves out /V and draws an
          // empty marked-content appearance.
          const std::string value = i % 2 == 0 ? fmt::format("answer {}", i) : "";
          objects.push_back(fmt::format(
              "<< {} /FT /Tx /T (f{}) {}/DA (/Helv 10 Tf 0 g) /AP << /N {} 0 R >> /Rect [{} {} {} {}] >>",
              widget, i, value.empty() ? "" : fmt::format("/V ({}) ", value), id + 1, x, y, x + 150, y + 20));
          objects.push_back(stream(
              field_box, value.empty()
                             ? "/Tx BMC EMC"
                             : fmt::format("/Tx BMC BT /Helv 10 Tf 0 g 2 6 Td ({}) Tj ET EMC", value)));
          annots += fmt::format("{} 0 R ", id);
        }
      }
    }
    // The page is written last, once its /Annots list is known; it fills the slot reserved at
    // page_id - 1.
    objects[page_id - 1] = form_page(annots);
  }
  // `field_refs` names each top-level field: the widget itself for most kinds, and the radio
  // parent for groups.
  return assemble_form(objects, field_refs, page_refs, pages);
}

std::string make_bare_form_pdf(int fields) {
  constexpr int kPerPage = 60;
  const int pages = std::max(1, (fields + kPerPage - 1) / kPerPage);
  // 1 catalog, 2 pages, 3 font, then each page followed by its fields.
  std::vector<std::string> objects(3);
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  std::string page_refs, field_refs;
  for (int p = 0; p < pages; ++p) {
    const std::size_t page_id = objects.size() + 1;
    objects.emplace_back();
    page_refs += fmt::format("{} 0 R ", page_id);
    std::string annots;
    for (int i = p * kPerPage; i < std::min(fields, (p + 1) * kPerPage); ++i) {
      const int slot = i % kPerPage;
      // The same 3-by-20 grid as make_large_form_pdf, with each field 150 by 20 points.
      const float x = 40 + static_cast<float>(slot % 3) * 180, y = 740 - static_cast<float>(slot / 3) * 34;
      const std::size_t id = objects.size() + 1;
      // The /V entry itself is built here, trailing space included, so odd fields leave a plain
      // gap before /DA.
      const std::string value = i % 2 == 0 ? fmt::format("/V (answer {}) ", i) : "";
      objects.push_back(fmt::format(
          "<< /Type /Annot /Subtype /Widget /P {} 0 R /F 4 /FT /Tx /T (f{}) {}/DA (/Helv 10 Tf 0 g) "
          "/MK << /BC [0 0 0] /BG [0.95 0.95 1] >> /Rect [{} {} {} {}] >>",
          page_id, i, value, x, y, x + 150, y + 20));
      field_refs += fmt::format("{} 0 R ", id);
      annots += fmt::format("{} 0 R ", id);
    }
    objects[page_id - 1] = form_page(annots);
  }
  // The catalog is written here rather than through assemble_form because it must also set
  // /NeedAppearances true. Without it, these widgets have no appearance at all.
  objects[0] = fmt::format(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [{}] /NeedAppearances true /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 3 0 R >> >> >> >>",
      field_refs);
  objects[1] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", page_refs, pages);
  return assemble_pdf(objects);
}

int nested_form_widgets(int fields) {
  int widgets = 0;
  // Field kinds 4 (a text parent with two widgets) and 8 (a two-button radio group) each add two
  // widgets, and every other kind adds one. Ten fields give 12, and 25 fields give 25 + 3 + 2 =
  // 30.
  for (int i = 0; i < fields; ++i) widgets += (i % 10 == 4 || i % 10 == 8) ? 2 : 1;
  return widgets;
}

std::string make_nested_form_pdf(int fields) {
  constexpr int kPerPage = 60;
  const int pages = std::max(1, (fields + kPerPage - 1) / kPerPage);
  // 1 catalog, 2 pages, 3 font, 4 on appearance, 5 off appearance, 6 field
  // appearance, then each page followed by its sections' objects.
  std::vector<std::string> objects(6);
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  const char* box = "/Type /XObject /Subtype /Form /BBox [0 0 12 12]";
  objects[3] = stream(box, "0 0 0 rg 2 2 8 8 re f");
  objects[4] = stream(box, "");
  // A single empty text appearance, object 6, shared by all text and combo widgets.
  objects[5] =
      stream("/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /Font << /Helv 3 0 R >> >>",
             "/Tx BMC EMC");
  std::string page_refs, section_refs;
  // Appends an object and returns its number, since after the push the vector's size equals the
  // new object's 1-based number.
  auto add = [&](std::string body) {
    objects.push_back(std::move(body));
    return objects.size();
  };
  for (int p = 0; p < pages; ++p) {
    // An empty placeholder, filled in at the end of the page once its annotations are known.
    const std::size_t page_id = add("");
    page_refs += fmt::format("{} 0 R ", page_id);
    std::string annots;
    const std::string widget = fmt::format("/Type /Annot /Subtype /Widget /P {} 0 R /F 4", page_id);
    // Sections of ten; because 60 is a multiple of ten, no section spans two pages.
    for (int first = p * kPerPage; first < std::min(fields, (p + 1) * kPerPage); first += 10) {
      // The section is reserved before its kids so they can name it as /Parent; its dictionary is
      // written after the inner loop.
      const std::size_t section = add("");
      section_refs += fmt::format("{} 0 R ", section);
      std::string kids;
      for (int i = first; i < std::min(fields, first + 10); ++i) {
        const int slot = i % kPerPage;
        const float x = 40 + static_cast<float>(slot % 3) * 180, y = 740 - static_cast<float>(slot / 3) * 34;
        // Most widgets here are 80 points wide, narrower than in make_large_form_pdf, so that
        // field 4's second widget fits 90 points to the right.
        const std::string rect = fmt::format("/Rect [{} {} {} {}]", x, y, x + 80, y + 20);
        const std::string value = i % 2 == 0 ? fmt::format("/V (answer {}) ", i) : "";
        switch (i % 10) {
          case 4: {
            // The parent field is reserved first, so its two nameless widgets can point at it. The
            // widgets take their type and value from it, and it takes /FT /Tx from the section.
            const std::size_t field = add("");
            std::string widgets;
            for (int w = 0; w < 2; ++w) {
              const std::size_t id =
                  add(fmt::format("<< {} /Parent {} 0 R /AP << /N 6 0 R >> /Rect [{} {} {} {}] >>", widget,
                                  field, x + w * 90.0f, y, x + w * 90.0f + 80, y + 20));
              widgets += fmt::format("{} 0 R ", id);
              annots += fmt::format("{} 0 R ", id);
            }
            // Only the field parent goes into the section's kids. Its widgets go into the page's
            // /Annots and its own /Kids.
            objects[field - 1] =
                fmt::format("<< /Parent {} 0 R /T (f{}) {}/DA (/Helv 10 Tf 0 g) /Kids [{}] >>", section, i,
                            value, widgets);
            kids += fmt::format("{} 0 R ", field);
            break;
          }
          case 6:
          case 7: {
            const char* state = i % 4 == 0 ? "Yes" : "Off";
            // The check box's own /FT /Btn and /Ff 0 take the place of the inheritable /FT /Tx and
            // /Ff 2 the section sets.
            const std::size_t id =
                add(fmt::format("<< {} /Parent {} 0 R /FT /Btn /Ff 0 /T (f{}) /V /{} /AS /{} /AP << /N << "
                                "/Yes 4 0 R /Off 5 0 R >> >> "
                                "{} >>",
                                widget, section, i, state, state, rect));
            kids += fmt::format("{} 0 R ", id);
            annots += fmt::format("{} 0 R ", id);
            break;
          }
          case 8: {
            // The group parent is reserved before its buttons, which name it as /Parent. It is
            // written after them with their numbers in /Kids, under the section.
            const std::size_t group = add("");
            std::string buttons;
            for (int b = 0; b < 2; ++b) {
              const char* on = b == 0 ? "a" : "b";
              const std::size_t id = add(fmt::format(
                  "<< {} /Parent {} 0 R /AS /{} /AP << /N << /{} 4 0 R /Off 5 0 R >> >> /Rect [{} {} {} {}] "
                  ">>",
                  widget, group, b == 1 ? "b" : "Off", on, x + b * 20.0f, y, x + b * 20.0f + 12, y + 12));
              buttons += fmt::format("{} 0 R ", id);
              annots += fmt::format("{} 0 R ", id);
            }
            objects[group - 1] = fmt::format(
                "<< /Parent {} 0 R /FT /Btn /Ff 49152 /T (f{}) /V /b /Kids [{}] >>", section, i, buttons);
            kids += fmt::format("{} 0 R ", group);
            break;
          }
          case 9: {
            const std::size_t field = add("");
            // The combo's type, flags, options and value sit on the field, and its one widget
            // holds only the placement and appearance. The first /Opt entry is a pair of export
            // value and display text.
            const std::size_t id =
                add(fmt::format("<< {} /Parent {} 0 R /AP << /N 6 0 R >> {} >>", widget, field, rect));
            objects[field - 1] = fmt::format(
                "<< /Parent {} 0 R /FT /Ch /Ff 131072 /T (f{}) /Opt [[(x) <FEFF0418043A0441>] (b) (c)] /V "
                "(b) "
                "/DA (/Helv 10 Tf 0 g) /Kids [{} 0 R] >>",
                section, i, id);
            kids += fmt::format("{} 0 R ", field);
            annots += fmt::format("{} 0 R ", id);
            break;
          }
          default: {
            // Text fields 0 to 3 and 5 carry no /FT or /Ff of their own; they inherit /FT /Tx and
            // the required flag from the section.
            const std::size_t id =
                add(fmt::format("<< {} /Parent {} 0 R /T (f{}) {}/DA (/Helv 10 Tf 0 g) "
                                "/AP << /N 6 0 R >> {} >>",
                                widget, section, i, value, rect));
            kids += fmt::format("{} 0 R ", id);
            annots += fmt::format("{} 0 R ", id);
          }
        }
      }
      // Sections have no /Parent and are the top of the field tree. Their names count from the
      // start of the form, so fields 60 to 69 fall under "s6".
      objects[section - 1] = fmt::format("<< /T (s{}) /FT /Tx /Ff 2 /Kids [{}] >>", first / 10, kids);
    }
    objects[page_id - 1] = form_page(annots);
  }
  // The top-level fields are the sections alone.
  return assemble_form(objects, section_refs, page_refs, pages);
}

}  // namespace tavorin::testing
