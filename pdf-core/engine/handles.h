// Owning handles for engine objects, so no engine handle leaks on an error
// path. Each closes through the bound entry-point table; all of them must be
// released while the PDFium lock is held.
#pragma once

#include <memory>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

struct DocumentCloser {
  const PdfiumApi* api;
  void operator()(fpdf_document_t__* document) const { api->FPDF_CloseDocument(document); }
};
using DocumentPtr = std::unique_ptr<fpdf_document_t__, DocumentCloser>;

// A document's form-fill environment; its FPDF_FORMFILLINFO must outlive it.
struct FormEnvironmentCloser {
  const PdfiumApi* api;
  void operator()(fpdf_form_handle_t__* form) const { api->FPDFDOC_ExitFormFillEnvironment(form); }
};
using FormEnvironmentPtr = std::unique_ptr<fpdf_form_handle_t__, FormEnvironmentCloser>;

// A font loaded into a document; closed only after the document.
struct FontCloser {
  const PdfiumApi* api;
  void operator()(fpdf_font_t__* font) const { api->FPDFFont_Close(font); }
};
using FontPtr = std::unique_ptr<fpdf_font_t__, FontCloser>;

struct PageCloser {
  const PdfiumApi* api;
  bool owns = true;  // false for a page lent out by a document's page session
  void operator()(fpdf_page_t__* page) const {
    if (owns) api->FPDF_ClosePage(page);
  }
};
using PagePtr = std::unique_ptr<fpdf_page_t__, PageCloser>;

struct TextPageCloser {
  const PdfiumApi* api;
  void operator()(fpdf_textpage_t__* text_page) const { api->FPDFText_ClosePage(text_page); }
};
using TextPagePtr = std::unique_ptr<fpdf_textpage_t__, TextPageCloser>;

// The page's text layout, or null when the engine cannot build it.
inline TextPagePtr load_text_page(const PdfiumApi& api, FPDF_PAGE page) {
  return TextPagePtr(api.FPDFText_LoadPage(page), TextPageCloser{&api});
}

struct BitmapDestroyer {
  const PdfiumApi* api;
  void operator()(fpdf_bitmap_t__* bitmap) const { api->FPDFBitmap_Destroy(bitmap); }
};
using BitmapPtr = std::unique_ptr<fpdf_bitmap_t__, BitmapDestroyer>;

// A page object that belongs to no page (made, or taken off a page).
struct PageObjectDestroyer {
  const PdfiumApi* api;
  void operator()(fpdf_pageobject_t__* object) const { api->FPDFPageObj_Destroy(object); }
};
using PageObjectPtr = std::unique_ptr<fpdf_pageobject_t__, PageObjectDestroyer>;

struct AnnotationCloser {
  const PdfiumApi* api;
  void operator()(fpdf_annotation_t__* annotation) const { api->FPDFPage_CloseAnnot(annotation); }
};
using AnnotationPtr = std::unique_ptr<fpdf_annotation_t__, AnnotationCloser>;

inline BitmapPtr adopt_bitmap(const PdfiumApi& api, FPDF_BITMAP bitmap) {
  return BitmapPtr(bitmap, BitmapDestroyer{&api});
}

}  // namespace tavorin::pdf
