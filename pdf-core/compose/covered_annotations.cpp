#include "compose/covered_annotations.h"

#include <set>
#include <vector>

#include "engine/handles.h"
#include "forms/field_flags.h"
#include "forms/form_page_view.h"
#include "objects/object_bounds.h"

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;

CoreError refused(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

AnnotationPtr annotation_at(const PdfiumApi& api, FPDF_PAGE page, int index) {
  return AnnotationPtr(api.FPDFPage_GetAnnot(page, index), AnnotationCloser{&api});
}

// The page's annotations under `rect`, with the pop-ups that belong to them.
std::set<int> covered_annotations(const PdfiumApi& api, FPDF_PAGE page, const PdfRect& rect) {
  std::set<int> covered;
  const int count = api.FPDFPage_GetAnnotCount(page);
  for (int i = 0; i < count; ++i) {
    const AnnotationPtr annotation = annotation_at(api, page, i);
    FS_RECTF box{};
    if (!annotation || !api.FPDFAnnot_GetRect(annotation.get(), &box)) continue;
    if (!overlaps_strictly(rect_between(box.left, box.bottom, box.right, box.top), rect)) continue;
    covered.insert(i);
    const AnnotationPtr popup(api.FPDFAnnot_GetLinkedAnnot(annotation.get(), "Popup"),
                              AnnotationCloser{&api});
    if (popup) {
      const int at = api.FPDFPage_GetAnnotIndex(page, popup.get());
      if (at >= 0) covered.insert(at);
    }
  }
  return covered;
}

// Empties the fields of the covered widgets through the form, where the
// value may sit in a parent field the widget's own entries do not reach.
void empty_fields_through_form(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_PAGE page,
                               const std::set<int>& covered) {
  const FormPageView view(api, form, page);
  for (const int index : covered) {
    const AnnotationPtr widget = annotation_at(api, page, index);
    if (!widget || api.FPDFAnnot_GetSubtype(widget.get()) != ec::kAnnotWidget) continue;
    if (api.FPDFAnnot_GetFormFieldFlags(form, widget.get()) & field_flags::kReadOnly) continue;
    const int type = api.FPDFAnnot_GetFormFieldType(form, widget.get());
    if (!api.FORM_SetFocusedAnnot(form, widget.get())) continue;
    if (type == ec::kFieldTextField || type == ec::kFieldComboBox) {
      const char16_t nothing[] = u"";
      api.FORM_SelectAllText(form, page);
      api.FORM_ReplaceSelection(form, page, reinterpret_cast<FPDF_WIDESTRING>(nothing));
    } else if (type == ec::kFieldCheckBox && api.FPDFAnnot_IsChecked(form, widget.get())) {
      api.FORM_OnChar(form, page, ' ', 0);
    }
    api.FORM_ForceToKillFocus(form);
  }
}

// Empties the texts and values the annotation itself holds and drops its
// appearances, so that nothing of it is written should anything still
// refer to it (a pop-up, a reply, a parent field).
bool scrub(const PdfiumApi& api, FPDF_ANNOTATION annotation) {
  const char16_t nothing[] = u"";
  std::vector<const char*> keys = {"Contents", "RC"};
  if (api.FPDFAnnot_GetSubtype(annotation) == ec::kAnnotWidget) keys.insert(keys.end(), {"V", "DV", "RV"});
  for (const char* key : keys) {
    if (api.FPDFAnnot_HasKey(annotation, key) &&
        !api.FPDFAnnot_SetStringValue(annotation, key, reinterpret_cast<FPDF_WIDESTRING>(nothing))) {
      return false;
    }
  }
  return api.FPDFAnnot_SetAP(annotation, ec::kAppearanceNormal, nullptr);
}

}  // namespace

std::expected<void, CoreError> remove_covered_annotations(const PdfiumLock&, const LoadedDocument& document,
                                                          FPDF_PAGE page, const PdfRect& rect) {
  const PdfiumApi& api = document.api();
  const std::set<int> covered = covered_annotations(api, page, rect);
  if (covered.empty()) return {};
  if (FPDF_FORMHANDLE form = document.form()) empty_fields_through_form(api, form, page, covered);
  // From the highest index down, so the lower ones stay where they are.
  for (auto it = covered.rbegin(); it != covered.rend(); ++it) {
    {
      const AnnotationPtr annotation = annotation_at(api, page, *it);
      if (!annotation || !scrub(api, annotation.get()))
        return std::unexpected(refused("emptying a covered annotation"));
    }
    if (!api.FPDFPage_RemoveAnnot(page, *it))
      return std::unexpected(refused("removing a covered annotation"));
  }
  return {};
}

}  // namespace tavorin::pdf
