#include "forms/form_field_listing.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>

#include "document/page_access.h"
#include "engine/handles.h"
#include "forms/field_flags.h"
#include "forms/own_field.h"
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

// The record's place, kind-independent part: the widget's rectangle.
bool place_widget(const PdfiumApi& api, FPDF_ANNOTATION widget, std::uint32_t page_index, PageOrigin origin,
                  FormFieldInfo& field) {
  FS_RECTF rect{};
  if (!api.FPDFAnnot_GetRect(widget, &rect)) return false;
  const float left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
  const float bottom = std::min(rect.bottom, rect.top), top = std::max(rect.bottom, rect.top);
  field.page = page_index;
  field.x = left - origin.x;
  field.y = bottom - origin.y;
  field.width = right - left;
  field.height = top - bottom;
  return true;
}

void set_flags(FormFieldInfo& field, int flags) {
  field.required = (flags & field_flags::kRequired) != 0;
  field.read_only = (flags & field_flags::kReadOnly) != 0;
  field.multiline = field.kind == FieldKind::Text && (flags & field_flags::kMultiline) != 0;
}

// The value and, for buttons, the export value; `own` is what the widget's
// own dictionary already said, when it is its own field.
void read_value(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_ANNOTATION widget, int flags,
                const OwnField* own, FormFieldInfo& field) {
  switch (field.kind) {
    case FieldKind::Text:
      if (flags & field_flags::kRichText) {
        field.value = read_widget_string(api, widget, "RV");
      } else {
        field.value = own && own->text_value ? own->text_value : read_field_value(api, form, widget);
      }
      break;
    case FieldKind::Checkbox:
      if (own && own->on_state) {
        field.value = kCheckedValue;
        field.export_value = own->on_state;
        break;
      }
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
}

// The widget's record with every answer from the engine.
std::optional<FormFieldInfo> describe_by_engine(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                                FPDF_ANNOTATION widget, std::uint32_t page_index,
                                                PageOrigin origin) {
  const int field_type = api.FPDFAnnot_GetFormFieldType(form, widget);
  if (field_type < 0) return std::nullopt;
  FormFieldInfo field;
  if (!place_widget(api, widget, page_index, origin, field)) return std::nullopt;
  field.name = read_field_name(api, form, widget).value_or("");
  field.kind = kind_of(field_type);
  const int flags = api.FPDFAnnot_GetFormFieldFlags(form, widget);
  set_flags(field, flags);
  read_value(api, form, widget, flags, nullptr, field);
  return field;
}

// The record of a widget that is its own field: everything a text field,
// a push button or a signature field has comes from its dictionary; the
// engine still reads choices and what a button's appearance says.
std::optional<FormFieldInfo> describe_own(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_ANNOTATION widget,
                                          const OwnField& own, std::uint32_t page_index, PageOrigin origin) {
  FormFieldInfo field;
  if (!place_widget(api, widget, page_index, origin, field)) return std::nullopt;
  field.name = own.name;
  field.kind = kind_of(own.type);
  set_flags(field, own.flags);
  read_value(api, form, widget, own.flags, &own, field);
  return field;
}

// Whether the engine is asked anything about a widget that is its own field
// (the buttons' states and export values, the choices, a text value its
// dictionary does not hold as text): its answers need the form's view of
// the page.
bool asks_the_engine(const OwnField& own) {
  switch (kind_of(own.type)) {
    case FieldKind::Text: return !(own.flags & field_flags::kRichText) && !own.text_value;
    case FieldKind::Checkbox: return !own.on_state;
    case FieldKind::Radio:
    case FieldKind::ComboBox:
    case FieldKind::ListBox: return true;
    default: return false;
  }
}

// One page while it is walked, with the form's view of it made only when
// an answer needs it: making it registers every widget of the page with
// the engine's form, which itself searches the field tree for each.
class WalkedPage {
 public:
  WalkedPage(const PdfiumApi& api, FPDF_FORMHANDLE form, FPDF_PAGE page)
      : api_(api), form_(form), page_(page) {}
  ~WalkedPage() {
    if (viewed_) api_.FORM_OnBeforeClosePage(page_, form_);
  }
  WalkedPage(const WalkedPage&) = delete;
  WalkedPage& operator=(const WalkedPage&) = delete;

  void ensure_view() {
    if (viewed_) return;
    viewed_ = true;
    // The form knows a button's export value only on a page it has a view of.
    api_.FORM_OnAfterLoadPage(page_, form_);
  }

 private:
  const PdfiumApi& api_;
  FPDF_FORMHANDLE form_;
  FPDF_PAGE page_;
  bool viewed_ = false;
};

// Where a listed record came from, for the second look at shared names.
struct Listed {
  std::uint32_t page = 0;
  int annotation = 0;
  bool own = false;  // read from the widget's own dictionary
};

// Widgets of one name are one field to the engine, which answers for all
// of them from the first it found: records read from a widget's own
// dictionary whose name is listed more than once are read again by the
// engine.
void reread_shared_names(const LoadedDocument& document, std::vector<FormFieldInfo>& fields,
                         const std::vector<Listed>& listed) {
  std::unordered_map<std::string_view, int> uses;
  for (const FormFieldInfo& field : fields) ++uses[field.name];
  std::map<std::uint32_t, std::vector<std::size_t>> by_page;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (listed[i].own && uses[fields[i].name] > 1) by_page[listed[i].page].push_back(i);
  }
  const PdfiumApi& api = document.api();
  FPDF_FORMHANDLE form = document.form();
  for (const auto& [page_index, records] : by_page) {
    const PagePtr page(api.FPDF_LoadPage(document.handle(), static_cast<int>(page_index)), PageCloser{&api});
    if (!page) continue;
    WalkedPage walked(api, form, page.get());
    walked.ensure_view();
    const PageOrigin origin = page_origin(api, page.get());
    for (const std::size_t i : records) {
      const AnnotationPtr widget(api.FPDFPage_GetAnnot(page.get(), listed[i].annotation),
                                 AnnotationCloser{&api});
      if (!widget) continue;
      if (auto field = describe_by_engine(api, form, widget.get(), page_index, origin))
        fields[i] = std::move(*field);
    }
  }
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

std::vector<FormFieldInfo> list_form_fields_by_engine(const PdfiumLock&, const LoadedDocument& document,
                                                      std::size_t most) {
  std::vector<FormFieldInfo> fields;
  FPDF_FORMHANDLE form = document.form();
  if (!form) return fields;
  const PdfiumApi& api = document.api();
  std::vector<Listed> listed;
  const int page_count = api.FPDF_GetPageCount(document.handle());
  for (int p = 0; p < page_count && fields.size() < most; ++p) {
    // A page that cannot be loaded lists nothing; the pages after it do.
    FPDF_PAGE raw_page = api.FPDF_LoadPage(document.handle(), p);
    if (!raw_page) continue;
    const PagePtr page(raw_page, PageCloser{&api});
    WalkedPage walked(api, form, page.get());
    const PageOrigin origin = page_origin(api, page.get());
    const auto page_index = static_cast<std::uint32_t>(p);
    const int count = api.FPDFPage_GetAnnotCount(page.get());
    for (int a = 0; a < count && fields.size() < most; ++a) {
      const AnnotationPtr widget(api.FPDFPage_GetAnnot(page.get(), a), AnnotationCloser{&api});
      if (!widget) break;
      if (api.FPDFAnnot_GetSubtype(widget.get()) != ec::kAnnotWidget) continue;
      OwnField own;
      const OwnFieldReading reading = read_own_field(api, widget.get(), own);
      if (reading == OwnFieldReading::NotAField) continue;
      std::optional<FormFieldInfo> field;
      if (reading == OwnFieldReading::Field) {
        if (asks_the_engine(own)) walked.ensure_view();
        field = describe_own(api, form, widget.get(), own, page_index, origin);
      } else {
        walked.ensure_view();
        field = describe_by_engine(api, form, widget.get(), page_index, origin);
      }
      if (!field) continue;
      fields.push_back(std::move(*field));
      listed.push_back({page_index, a, reading == OwnFieldReading::Field});
    }
  }
  reread_shared_names(document, fields, listed);
  return fields;
}

}  // namespace tavorin::pdf
