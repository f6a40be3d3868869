#include "forms/form_field_listing.h"

#include <algorithm>

#include "document/page_access.h"
#include "engine/handles.h"
#include "forms/field_flags.h"
#include "forms/widget_reading.h"

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;

FieldKind kind_of(int field_type) {
  switch (field_type) {
    case ec::kFieldTextField: return FieldKind::Text;
    case ec::kFieldCheckBox: return FieldKind::Checkbox;
    case ec::kFieldRadioButton: return FieldKind::Radio;
    case ec::kFieldComboBox: return FieldKind::ComboBox;
    case ec::kFieldListBox: return FieldKind::ListBox;
    case ec::kFieldPushButton: return FieldKind::PushButton;
    case ec::kFieldSignature: return FieldKind::Signature;
    default: return FieldKind::Unknown;
  }
}

// A ticked box shows whichever on-state its appearance names ("Yes", "On",
// an export value...); only "Off" (or nothing) is unticked.
bool check_box_ticked(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_ANNOTATION widget) {
  if (auto state = read_widget_string(api, widget, "AS")) {
    std::string_view name = *state;
    while (name.starts_with('/')) name.remove_prefix(1);
    return !name.empty() && name != "Off";
  }
  if (api.FPDFAnnot_IsChecked(form, widget)) return true;
  return read_field_value(api, form, widget) == std::optional<std::string>("Yes");
}

// A button without a state of its own and a group without a value are not
// selected: only a present state equal to the group's value selects.
bool radio_selected(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_ANNOTATION widget) {
  if (api.FPDFAnnot_IsChecked(form, widget)) return true;
  const auto state = read_widget_string(api, widget, "AS");
  return state && *state != "Off" && read_field_value(api, form, widget) == state;
}

void read_choices(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_ANNOTATION widget, FormFieldInfo& field) {
  const int count = std::max(0, api.FPDFAnnot_GetOptionCount(form, widget));
  bool value_found = false;
  for (int i = 0; i < count; ++i) {
    auto label = read_option_label(api, form, widget, i);
    if (!value_found && api.FPDFAnnot_IsOptionSelected(form, widget, i)) {
      value_found = true;
      field.value = label;
    }
    if (label) field.options.push_back(std::move(*label));
  }
}

std::optional<FormFieldInfo> describe_widget(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                             FPDF_ANNOTATION widget, std::uint32_t page_index,
                                             PageOrigin origin) {
  if (api.FPDFAnnot_GetSubtype(widget) != ec::kAnnotWidget) return std::nullopt;
  const int field_type = api.FPDFAnnot_GetFormFieldType(form, widget);
  if (field_type < 0) return std::nullopt;
  FS_RECTF rect{};
  if (!api.FPDFAnnot_GetRect(widget, &rect)) return std::nullopt;
  const float left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
  const float bottom = std::min(rect.bottom, rect.top), top = std::max(rect.bottom, rect.top);

  FormFieldInfo field;
  field.name = read_field_name(api, form, widget).value_or("");
  field.kind = kind_of(field_type);
  field.page = page_index;
  field.x = left - origin.x;
  field.y = bottom - origin.y;
  field.width = right - left;
  field.height = top - bottom;
  const int flags = api.FPDFAnnot_GetFormFieldFlags(form, widget);
  field.required = (flags & field_flags::kRequired) != 0;
  field.read_only = (flags & field_flags::kReadOnly) != 0;
  field.multiline = field.kind == FieldKind::Text && (flags & field_flags::kMultiline) != 0;
  switch (field.kind) {
    case FieldKind::Text:
      field.value = (flags & field_flags::kRichText) ? read_widget_string(api, widget, "RV")
                                                     : read_field_value(api, form, widget);
      break;
    case FieldKind::Checkbox:
      field.value = check_box_ticked(api, form, widget) ? kCheckedValue : "";
      field.export_value = read_export_value(api, form, widget);
      break;
    case FieldKind::Radio:
      field.value = radio_selected(api, form, widget) ? kCheckedValue : "";
      field.export_value = read_export_value(api, form, widget);
      break;
    case FieldKind::ComboBox:
    case FieldKind::ListBox: read_choices(api, form, widget, field); break;
    default: break;
  }
  return field;
}

}  // namespace

const char* field_kind_name(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return "text";
    case FieldKind::Checkbox: return "checkbox";
    case FieldKind::Radio: return "radio";
    case FieldKind::ComboBox: return "comboBox";
    case FieldKind::ListBox: return "listBox";
    case FieldKind::PushButton: return "pushButton";
    case FieldKind::Signature: return "signature";
    case FieldKind::Unknown: return "unknown";
  }
  return "unknown";
}

std::vector<FormFieldInfo> list_form_fields(const PdfiumLock&, const LoadedDocument& document) {
  std::vector<FormFieldInfo> fields;
  FPDF_FORMHANDLE form = document.form();
  if (!form) return fields;
  const PdfiumApi& api = document.api();
  for (int p = 0;; ++p) {
    FPDF_PAGE raw_page = api.FPDF_LoadPage(document.handle(), p);
    if (!raw_page) break;
    const PagePtr page(raw_page, PageCloser{&api});
    // The form knows a button's export value only on a page it has a view of.
    api.FORM_OnAfterLoadPage(page.get(), form);
    const PageOrigin origin = page_origin(api, page.get());
    const int count = api.FPDFPage_GetAnnotCount(page.get());
    for (int a = 0; a < count; ++a) {
      const AnnotationPtr widget(api.FPDFPage_GetAnnot(page.get(), a), AnnotationCloser{&api});
      if (!widget) break;
      if (auto field = describe_widget(api, form, widget.get(), static_cast<std::uint32_t>(p), origin)) {
        fields.push_back(std::move(*field));
      }
    }
    api.FORM_OnBeforeClosePage(page.get(), form);
  }
  return fields;
}

}  // namespace tavorin::pdf
