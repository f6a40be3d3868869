#include "forms/form_fills.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <set>

#include "annotations/annotation_strings.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "forms/field_flags.h"
#include "forms/field_tree_listing.h"
#include "forms/form_field_listing.h"
#include "forms/form_page_view.h"
#include "forms/widget_reading.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;

constexpr int kSpace = 0x20;

CoreError refused(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

// One page of the output with its form view, open for the length of the walk over its widgets.
struct FormPage {
  const PdfiumApi& api;
  FPDF_FORMHANDLE form;
  FPDF_PAGE page;
};

struct FillState {
  PendingFills& pending;                 // fills no widget has taken yet
  std::set<std::string>& settled_radio;  // radio groups of this document already given their button
  FormFillOutcome& outcome;
  bool mark_answers = false;         // the saved bytes can be mended
  std::int64_t source = kAnySource;  // the document walked; kAnySource: every fill is for it

  // A widget of field `name` took its fill: every fill of that name meant for this document is done.
  void settle(const std::string& name) {
    for (auto at = pending.lower_bound({name, INT64_MIN}); at != pending.end() && at->first == name;) {
      if (source == kAnySource || at->second == kAnySource || at->second == source) {
        at = pending.erase(at);
      } else {
        ++at;
      }
    }
  }
};

// Presses the space bar on the focused button, as a user toggling it would;
// the form then records the state as a name and redraws the button.
void press_space(const FormPage& at, FPDF_ANNOTATION widget) {
  if (at.api.FORM_SetFocusedAnnot(at.form, widget)) {
    at.api.FORM_OnChar(at.form, at.page, kSpace, 0);
    at.api.FORM_ForceToKillFocus(at.form);
  }
}

std::expected<void, CoreError> set_string(const PdfiumApi& api, FPDF_ANNOTATION widget, const char* key,
                                          std::string_view value) {
  if (!set_annotation_string(api, widget, key, value))
    return std::unexpected(refused("setting a field value"));
  return {};
}

std::expected<void, CoreError> fill_text(const FormPage& at, FPDF_ANNOTATION widget, const FieldFill& fill,
                                         int flags) {
  const PdfiumApi& api = at.api;
  const std::u16string wide = text::utf8_to_utf16(fill.value);
  bool typed = false;
  if (api.FORM_SetFocusedAnnot(at.form, widget)) {
    api.FORM_SelectAllText(at.form, at.page);
    api.FORM_ReplaceSelection(at.form, at.page, reinterpret_cast<FPDF_WIDESTRING>(wide.c_str()));
    api.FORM_ForceToKillFocus(at.form);
    typed = read_field_value(api, at.form, widget) == fill.value;
  }
  // A value the form would not take as typed (a length limit, a script) is still kept.
  if (!typed) {
    if (auto set = set_string(api, widget, "V", fill.value); !set) return set;
  } else if (auto dated = set_string(api, widget, "M", pdf_date_now()); !dated) {
    return dated;
  }
  if (flags & field_flags::kRichText) return set_string(api, widget, "RV", fill.value);
  return {};
}

std::expected<void, CoreError> fill_check_box(const FormPage& at, FPDF_ANNOTATION widget,
                                              const FieldFill& fill, FillState& state) {
  const PdfiumApi& api = at.api;
  const bool wanted = fill.value == kCheckedValue;
  if (static_cast<bool>(api.FPDFAnnot_IsChecked(at.form, widget)) != wanted) press_space(at, widget);
  if (static_cast<bool>(api.FPDFAnnot_IsChecked(at.form, widget)) == wanted) return {};

  // The form would not toggle it: write the state into the widget itself.
  state.outcome.needs_state_repair = true;
  const char* text = wanted ? "/Yes" : "/Off";
  if (read_widget_string(api, widget, "AS") || api.FPDFAnnot_HasKey(widget, "AS")) {
    if (auto set = set_string(api, widget, "AS", text); !set) return set;
    return set_string(api, widget, "V", text);
  }
  return set_string(api, widget, "V", text + 1);
}

std::expected<void, CoreError> fill_radio(const FormPage& at, FPDF_ANNOTATION widget, const FieldFill& fill,
                                          FillState& state) {
  const PdfiumApi& api = at.api;
  if (state.settled_radio.contains(fill.name)) return {};
  const auto own_value = read_export_value(api, at.form, widget);
  const bool names_this_button = own_value && fill.value == *own_value;
  if (fill.value != kCheckedValue && !names_this_button) return {};  // not this button, or no choice at all
  if (!names_this_button) {
    const auto group_value = read_field_value(api, at.form, widget);
    if (group_value && !group_value->empty() && *group_value != "Off") {
      state.settled_radio.insert(fill.name);  // a button is on already: keep the user's earlier choice
      return {};
    }
  }
  state.settled_radio.insert(fill.name);
  if (!api.FPDFAnnot_IsChecked(at.form, widget)) press_space(at, widget);
  if (api.FPDFAnnot_IsChecked(at.form, widget)) return {};

  if (!own_value) {
    return std::unexpected(error_from_pdfium(EngineFailure::unknown("the button has no appearance state")));
  }
  state.outcome.needs_state_repair = true;
  const std::string on = "/" + *own_value;
  if (auto set = set_string(api, widget, "AS", on); !set) return set;
  return set_string(api, widget, "V", on);
}

// Marks a text widget with the answer it shows, for the saving to draw: a
// filled one always; another one when it has no appearance or its answer
// needs more than the standard fonts, in case the form asks readers to
// draw every field.
std::expected<void, CoreError> mark_answer(const FormPage& at, FPDF_ANNOTATION widget, bool filled,
                                           FillState& state) {
  if (!state.mark_answers) return {};
  std::string text = read_field_value(at.api, at.form, widget).value_or("");
  if (!filled && at.api.FPDFAnnot_HasKey(widget, "AP") && in_standard_fonts(text)) return {};
  if (at.api.FPDFAnnot_GetFormFieldFlags(at.form, widget) & field_flags::kPassword) {
    text = std::string(text::decode_utf8(text).size(), '*');
  }
  auto& answers = state.outcome.answers;
  // Written without a new modification date: the widget itself does not change.
  const std::u16string mark = text::utf8_to_utf16(std::to_string(answers.size()));
  if (!at.api.FPDFAnnot_SetStringValue(widget, kAnswerMarkKey,
                                       reinterpret_cast<FPDF_WIDESTRING>(mark.c_str()))) {
    return std::unexpected(refused("marking a text field"));
  }
  answers.push_back(DrawnAnswer{std::move(text), filled});
  return {};
}

std::expected<void, CoreError> fill_widget(const FormPage& at, FPDF_ANNOTATION widget,
                                           std::span<const FieldFill> fills, FillState& state) {
  const PdfiumApi& api = at.api;
  if (api.FPDFAnnot_GetSubtype(widget) != ec::kAnnotWidget) return {};
  const int type = api.FPDFAnnot_GetFormFieldType(at.form, widget);
  if (type < 0) return {};
  const auto name = read_field_name(api, at.form, widget);
  if (!name) return {};
  const FieldFill* fill = nullptr;
  for (const FieldFill& candidate : fills) {
    if (candidate.name == *name) {
      fill = &candidate;
      break;
    }
  }
  if (!fill)
    return type == ec::kFieldTextField ? mark_answer(at, widget, false, state)
                                       : std::expected<void, CoreError>{};

  const int flags = api.FPDFAnnot_GetFormFieldFlags(at.form, widget);
  if (flags & field_flags::kReadOnly) {
    return std::unexpected(CoreError::unsupported(fmt::format("поле «{}» только для чтения", *name)));
  }
  std::expected<void, CoreError> done;
  switch (type) {
    case ec::kFieldCheckBox: done = fill_check_box(at, widget, *fill, state); break;
    case ec::kFieldRadioButton: done = fill_radio(at, widget, *fill, state); break;
    case ec::kFieldTextField:
      done = fill_text(at, widget, *fill, flags);
      if (done) done = mark_answer(at, widget, true, state);
      break;
    default:
      return std::unexpected(
          CoreError::unsupported(fmt::format("поле «{}» такого типа заполнить нельзя", *name)));
  }
  if (!done) return done;
  state.settle(*name);
  return {};
}

// Answers of unfilled fields are drawn (see mark_answer) while they are
// this few; past that each would add an appearance stream to the file for a
// field nobody changed (megabytes in a form of thousands), and readers draw
// them as the form asks (it goes on asking while any widget lacks one).
constexpr std::size_t kMostUnfilledDrawn = 500;

// Whether a fill walk must look at `widget`: one of the fills names it, or
// `others` and it is a text widget whose answer the saving may draw (see
// mark_answer).
bool concerns_fills(const FileWidget& widget, const std::map<std::string, const FieldFill*>& names,
                    bool others) {
  if (names.contains(widget.name)) return true;
  return others && widget.kind == FieldKind::Text && !(widget.has_appearance && widget.plain_text);
}

// A text field filled from what the file says of it: marked for the saving,
// which writes its value and draws its answer; the engine's form is not asked.
std::expected<void, CoreError> fill_text_from_file(const PdfiumApi& api, FPDF_ANNOTATION widget,
                                                   const FileWidget& read, const FieldFill& fill,
                                                   FillState& state) {
  if (read.flags & field_flags::kReadOnly) {
    return std::unexpected(CoreError::unsupported(fmt::format("поле «{}» только для чтения", read.name)));
  }
  std::string shown = fill.value;
  if (read.flags & field_flags::kPassword) shown = std::string(text::decode_utf8(shown).size(), '*');
  auto& answers = state.outcome.answers;
  const std::u16string mark = text::utf8_to_utf16(std::to_string(answers.size()));
  if (!api.FPDFAnnot_SetStringValue(widget, kAnswerMarkKey,
                                    reinterpret_cast<FPDF_WIDESTRING>(mark.c_str()))) {
    return std::unexpected(refused("marking a text field"));
  }
  answers.push_back(
      DrawnAnswer{std::move(shown), true, fill.value, (read.flags & field_flags::kRichText) != 0});
  state.settle(read.name);
  return {};
}

}  // namespace

bool in_standard_fonts(std::string_view text) {
  for (const char32_t c : text::decode_utf8(text)) {
    if (!((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))) return false;
  }
  return true;
}

FormFiller::FormFiller(std::span<const FieldFill> fills) : fills_(fills) {
  for (const FieldFill& fill : fills) pending_.emplace(fill.name, fill.source ? *fill.source : kAnySource);
  answer_count_ = static_cast<std::uint32_t>(pending_.size());
}

std::expected<void, CoreError> FormFiller::fill_pages(const PdfiumLock& lock, LoadedDocument& document,
                                                      std::span<const std::uint32_t> pages,
                                                      std::span<const std::uint8_t> file,
                                                      std::optional<std::uint32_t> source) {
  const PdfiumApi& api = document.api();
  // The fills meant for this document, in plan order, and the first of each name.
  std::vector<FieldFill> fills;
  for (const FieldFill& fill : fills_) {
    if (!source || !fill.source || *fill.source == *source) fills.push_back(fill);
  }
  std::map<std::string, const FieldFill*> first_fill;
  for (const FieldFill& fill : fills) first_fill.emplace(fill.name, &fill);
  // An encrypted file's strings cannot be read back from its saved bytes.
  const bool encrypted = api.FPDF_GetSecurityHandlerRevision(document.handle()) != -1;
  const auto page_count = static_cast<std::uint32_t>(std::max(0, api.FPDF_GetPageCount(document.handle())));
  const auto from_file = file.empty() ? std::nullopt : widgets_from_file(file, page_count);
  FPDF_FORMHANDLE form = document.form();
  if (!form) return {};
  std::set<std::string> settled_radio;
  FillState state{pending_, settled_radio, outcome_, !encrypted, source ? std::int64_t{*source} : kAnySource};
  bool others = state.mark_answers;
  if (from_file && others) {
    std::size_t unfilled = 0;
    for (const std::uint32_t p : pages) {
      if (p >= from_file->size()) continue;
      for (const FileWidget& widget : (*from_file)[p]) {
        if (!first_fill.contains(widget.name) && concerns_fills(widget, {}, true)) ++unfilled;
      }
    }
    others = unfilled <= kMostUnfilledDrawn;
  }
  std::vector<const FileWidget*> wanted;
  for (std::uint32_t p : pages) {
    tell();
    wanted.clear();
    if (from_file && p < from_file->size()) {
      for (const FileWidget& widget : (*from_file)[p]) {
        if (concerns_fills(widget, first_fill, others)) wanted.push_back(&widget);
      }
      if (wanted.empty()) continue;
    }
    auto page = open_page(lock, document, p);
    if (!page) return std::unexpected(page.error());
    // The form's view of the page, made only when a widget needs the engine's form.
    std::optional<FormPageView> view;
    const FormPage at{api, form, page->get()};
    const int count = api.FPDFPage_GetAnnotCount(page->get());
    auto fill_at = [&](int a) -> std::expected<void, CoreError> {
      const AnnotationPtr widget(api.FPDFPage_GetAnnot(page->get(), a), AnnotationCloser{&api});
      if (!widget) return {};
      if (!view) view.emplace(api, form, page->get());
      return fill_widget(at, widget.get(), fills, state);
    };
    if (!from_file) {
      for (int a = 0; a < count; ++a) {
        if (auto filled = fill_at(a); !filled) return filled;
      }
      continue;
    }
    for (const FileWidget* read : wanted) {
      if (read->annotation >= count) break;
      const auto fill = first_fill.find(read->name);
      if (!state.mark_answers || read->kind != FieldKind::Text || fill == first_fill.end()) {
        if (auto filled = fill_at(read->annotation); !filled) return filled;
        continue;
      }
      const AnnotationPtr widget(api.FPDFPage_GetAnnot(page->get(), read->annotation),
                                 AnnotationCloser{&api});
      if (!widget) continue;
      if (auto filled = fill_text_from_file(api, widget.get(), *read, *fill->second, state); !filled)
        return filled;
    }
  }
  tell();
  return {};
}

std::expected<FormFillOutcome, CoreError> FormFiller::finish() const {
  if (!pending_.empty()) {
    return std::unexpected(
        CoreError::unsupported(fmt::format("в документе нет поля «{}»", pending_.begin()->first)));
  }
  return outcome_;
}

std::expected<FormFillOutcome, CoreError> apply_form_fills(const PdfiumLock& lock, LoadedDocument& document,
                                                           std::span<const FieldFill> fills) {
  FormFiller filler(fills);
  std::vector<std::uint32_t> pages(
      static_cast<std::size_t>(std::max(0, document.api().FPDF_GetPageCount(document.handle()))));
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<std::uint32_t>(i);
  if (auto filled = filler.fill_pages(lock, document, pages); !filled) return std::unexpected(filled.error());
  return filler.finish();
}

}  // namespace tavorin::pdf
