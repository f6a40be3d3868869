// A page registered with the document's form for as long as the object
// lives: widgets on it can take the focus and be typed into, and the page is
// taken off the form again on every way out.
#pragma once

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

class FormPageView {
 public:
  FormPageView(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_PAGE page)
      : api_(api), form_(form), page_(page) {
    api_.FORM_OnAfterLoadPage(page_, form_);
  }
  ~FormPageView() { api_.FORM_OnBeforeClosePage(page_, form_); }
  FormPageView(const FormPageView&) = delete;
  FormPageView& operator=(const FormPageView&) = delete;

 private:
  const PdfiumApi& api_;
  FPDF_FORMHANDLE form_;
  FPDF_PAGE page_;
};

}  // namespace tavorin::pdf
