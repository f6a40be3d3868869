// Text inside form XObjects under a cover. The engine keeps a form's
// objects apart from the page's, and other pages may draw the same form: so
// what a cover touches inside a form is recorded while the page is open,
// and the saved file's update gives the covered page a copy of the form of
// its own, written again without the covered glyphs, while every other
// page keeps drawing the original.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/pdfium_engine.h"
#include "files/saved_pdf_objects.h"
#include "geometry/pdf_rect.h"
#include "objects/redaction_check.h"
#include "page_content/covered_content.h"

namespace tavorin::pdf {

// What covers touch inside one drawing of a form, as the engine holds it.
struct CoveredForm {
  // From the space of the form's objects (its /Matrix applied) to page space.
  Matrix to_page{1, 0, 0, 1, 0, 0};
  std::vector<EngineObject> objects;           // the form's own objects, in order
  std::vector<CoveredFate> fates;              // by index: Blanked for text a cover touches
  std::map<std::uint32_t, CoveredForm> forms;  // forms drawn inside it that a cover touches, by index
  std::set<std::uint32_t> pictures;            // pictures drawn inside it that reach past a cover

  // Whether anything in it (or in a form inside it) is under a cover.
  bool covered() const;
  // Whether text in it (or in a form inside it) is under a cover.
  bool text_covered() const;
};

// The engine's record of a page object: its type, matrix and font size.
EngineObject engine_object(const PdfiumApi& api, FPDF_PAGEOBJECT object);

// Notes in `record` what of the form object `form` (drawn in a space that
// `parent_to_page` carries to the page) lies under `rect`: the text it
// touches, and the forms inside it that it touches, followed the same way
// down to kDeepestCoveredText.
// The first call fills the record's objects. Call with the PDFium lock held.
void note_form_under(const PdfiumApi& api, FPDF_PAGEOBJECT form, const Matrix& parent_to_page,
                     const PdfRect& rect, CoveredForm& record, int depth = 0);

// Makes a new object of the saved file's update from its text; answers its number.
using NewObject = std::function<std::uint32_t(std::string text)>;

// A name for a new entry of the XObject dictionary `xobjects` (null: none yet).
std::string free_xobject_name(const SavedPdf& file, const PdfValue* xobjects, int& counter);

// The copy of the form `stream` of `file` that `record` says covers touch:
// its content written again without the glyphs under `covers`, the forms
// inside it that covers touch drawn from copies of their own. `inherited`:
// the resources the form draws with when it names none. Answers the
// copy's object number, or nothing when its content cannot be read by the
// engine's rules into the objects recorded (nothing is then to be trusted).
// The originals of the copies made inside it go to `replaced`.
std::optional<std::uint32_t> write_covered_form(const SavedPdf& file, const PdfObject& stream,
                                                const CoveredForm& record, const PdfValue* inherited,
                                                const std::vector<PdfRect>& covers,
                                                const NewObject& new_object,
                                                std::set<std::uint32_t>& replaced);

// The content `content` of a page or form, drawn with `resources` (a
// dictionary or a reference; null: none), written again without what the
// covers take: `objects` and `fates` are the engine's objects and what the
// covers do to them, `forms` the forms inside it that covers touch and
// `pictures` the pictures that reach past a cover, each given a copy of its
// own (a picture: when its covered pixels can be painted out). Answers the content and the copies to add to
// the resources' XObject dictionary (name, object number) and the
// originals they stand for (the copies inside copies too), or nothing.
struct CoveredStream {
  std::string content;
  std::vector<std::pair<std::string, std::uint32_t>> xobjects;
  std::set<std::uint32_t> replaced;
};
std::optional<CoveredStream> covered_stream(const SavedPdf& file, const std::string& content,
                                            const PdfValue* resources, const Matrix& start,
                                            const Matrix& to_page, const std::vector<EngineObject>& objects,
                                            const std::vector<CoveredFate>& fates,
                                            const std::map<std::uint32_t, CoveredForm>& forms,
                                            const std::set<std::uint32_t>& pictures,
                                            const std::vector<PdfRect>& covers, const NewObject& new_object);

}  // namespace tavorin::pdf
