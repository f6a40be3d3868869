// Covers cleared in the saved file instead of by the engine. The engine
// writes a page's content only by walking every object of the document, so
// clearing covers page by page takes time in the square of the pages; and
// it knows only whole text objects, where a cover takes single glyphs. A
// cover's page is left as it is in memory (later steps that write through
// the engine, annotations among them, find nothing to write there), what
// the covers take is recorded here, and the saved file's update writes the
// page's own content again without it: the content is read by the engine's
// rules and checked object for object against what the engine held before
// the first cover; a page that does not match is left to the engine.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "compose/covered_forms.h"
#include "document/owned_document.h"
#include "errors/core_error.h"
#include "files/saved_pdf_objects.h"
#include "geometry/pdf_rect.h"
#include "page_content/covered_content.h"

namespace tavorin::pdf {

// Takes the marked-content properties that carry text of their own (the
// text that stands for what the object shows, an alternate description, an
// expanded abbreviation; readers extract them in place of the object's
// glyphs) off the sequences around a covered object. A sequence shared with
// neighbouring objects loses them as well: its text spoke for the covered
// object too, and the neighbours still read by their own glyphs.
void drop_covered_text_properties(const PdfiumApi& api, FPDF_PAGEOBJECT object);

class CoverRewrites {
 public:
  // `engine_pages`: pages a later step writes through the engine anyway,
  // whose covers the engine clears as well. `measured_pages`: pages a later
  // step measures as the covers left them in memory.
  explicit CoverRewrites(std::set<std::uint32_t> engine_pages = {},
                         std::set<std::uint32_t> measured_pages = {})
      : engine_pages_(std::move(engine_pages)), measured_pages_(std::move(measured_pages)) {}

  // Whether the covers of `page` are cleared in the saved file.
  bool takes(std::uint32_t page) const { return !engine_pages_.contains(page); }
  // Whether `page`, once its covers are done, may be closed: nothing later
  // needs it as they left it in memory. Kept pages of a long document slow
  // every later page down.
  bool may_close(std::uint32_t page) const { return takes(page) && !measured_pages_.contains(page); }

  // Records the objects of the open page `page` as the engine holds them,
  // before its first cover; nothing when already recorded.
  void begin_page(const PdfiumApi& api, FPDF_PAGE handle, std::uint32_t page);
  // A cover over `rect` (page space): the glyphs under it leave the page.
  void add_cover(std::uint32_t page, const PdfRect& rect);
  // The object at `index` of the page (which the covers leave unchanged in
  // memory) is touched by a cover (text) or removed.
  void blank(std::uint32_t page, std::uint32_t index);
  void remove(std::uint32_t page, std::uint32_t index);
  // The object at `index` lies wholly under a cover: nothing of it is left
  // to be seen, and a crop to the content passes it over.
  void hide(std::uint32_t page, std::uint32_t index);
  // The objects of `page` the covers leave nothing of, by index.
  std::set<std::uint32_t> hidden_objects(std::uint32_t page) const;

  // The recorded indices of the objects the covers of `page` blanked or removed.
  std::vector<std::uint32_t> covered_objects(std::uint32_t page) const;
  // Applies what was recorded for `page` to the open page `handle`, loaded
  // anew from the document (as it was before its first cover): for the
  // engine to write it.
  std::expected<void, CoreError> apply_to(const PdfiumApi& api, FPDF_PAGE handle, std::uint32_t page) const;

  bool has(std::uint32_t page) const { return pages_.contains(page); }
  // Whether covers of `page` touch text inside forms, which only the saved
  // file's update takes out (the engine writes a form's content never).
  bool covers_forms(std::uint32_t page) const;
  // Whether writing the covered content of `page` may make new objects:
  // copies of the forms or pictures it draws that a cover reaches into.
  bool makes_copies(std::uint32_t page) const;
  bool empty() const { return pages_.empty(); }
  std::vector<std::uint32_t> pages() const;
  // Leaves `page` to the engine.
  void forget(std::uint32_t page) { pages_.erase(page); }

  // The content of `page`, read from `file` (the engine's save), written
  // again with its covers applied; `resources` is the page's resources
  // dictionary (null: none). Nothing when the content cannot be read by the
  // engine's rules into the objects recorded, or not written back so.
  // The forms drawn by it that the covers touch are given copies of their
  // own, made by `new_object` and named in the answer's `xobjects`.
  std::optional<CoveredStream> covered_content_of(std::uint32_t page, const SavedPdf& file,
                                                  const PdfValue& page_dictionary, const PdfValue* resources,
                                                  const NewObject& new_object) const;

  // The form object at `index` of the open page `page` reaches past a
  // cover over `rect`: what of its text lies under it is noted.
  // The picture at `index` of the page reaches past a cover: its covered
  // pixels are painted out in the saved file when they can be read.
  void note_picture(std::uint32_t page, std::uint32_t index) { pages_.at(page).pictures.insert(index); }
  void note_form(const PdfiumApi& api, std::uint32_t page, std::uint32_t index, FPDF_PAGEOBJECT form,
                 const PdfRect& rect);

 private:
  struct Page {
    std::vector<EngineObject> objects;  // as recorded
    std::vector<CoveredFate> fates;     // by recorded index
    std::vector<PdfRect> covers;
    std::set<std::uint32_t> hidden;
    std::map<std::uint32_t, CoveredForm> forms;  // by index
    std::set<std::uint32_t> pictures;            // reaching past a cover, by index
  };
  std::set<std::uint32_t> engine_pages_;
  std::set<std::uint32_t> measured_pages_;
  std::map<std::uint32_t, Page> pages_;
};

}  // namespace tavorin::pdf
