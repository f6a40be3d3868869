#include "forms/answer_appearances.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "annotations/annotation_strings.h"
#include "files/deflated.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_objects.h"
#include "forms/saved_field_look.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

constexpr int kMaxTreeDepth = 64;

std::string reference(std::uint32_t number) { return fmt::format("{} 0 R", number); }

std::string pdf_literal(std::string_view text) {
  std::string out = "(";
  for (const char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// A PDF text string: a literal for plain ASCII, else UTF-16BE with its byte
// order mark, written in hexadecimal.
std::string pdf_text_string(std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
  });
  if (ascii) return pdf_literal(utf8);
  std::string out = "<FEFF";
  for (const char16_t unit : text::utf8_to_utf16(utf8))
    out += fmt::format("{:04X}", static_cast<unsigned>(unit));
  return out + ">";
}

// The annotations of every page, in page order: each one's object number.
std::optional<std::vector<std::uint32_t>> page_annotations(SavedObjects& objects, const PdfValue& catalog) {
  const PdfValue* pages = catalog.find("Pages");
  if (!pages || pages->kind != Kind::Reference) return std::nullopt;
  std::vector<std::uint32_t> out;
  std::set<std::uint32_t> seen;
  std::vector<std::pair<std::uint32_t, int>> stack{{pages->object, 0}};
  while (!stack.empty()) {
    const auto [number, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxTreeDepth || !seen.insert(number).second) return std::nullopt;
    const PdfObject* node = objects.object(number);
    if (!node || node->is_stream || node->value.kind != Kind::Dictionary) return std::nullopt;
    if (const PdfValue* kids = objects.resolve(node->value.find("Kids")); kids && kids->kind == Kind::Array) {
      for (auto kid = kids->items.rbegin(); kid != kids->items.rend(); ++kid) {
        if (kid->kind != Kind::Reference) return std::nullopt;
        stack.emplace_back(kid->object, depth + 1);
      }
      continue;
    }
    const PdfValue* annotations = objects.resolve(node->value.find("Annots"));
    if (!annotations || annotations->kind != Kind::Array) continue;
    for (const PdfValue& item : annotations->items) {
      if (item.kind == Kind::Reference) out.push_back(item.object);
    }
  }
  return out;
}

bool is_widget(const PdfValue& annotation) {
  const PdfValue* subtype = annotation.find("Subtype");
  return subtype && subtype->kind == Kind::Name && subtype->text == "Widget";
}

bool has_normal_appearance(SavedObjects& objects, const PdfValue& annotation) {
  const PdfValue* appearances = objects.dictionary(annotation.find("AP"));
  return appearances && objects.resolve(appearances->find("N"));
}

// Whether the field of `widget` holds a text value (a text or a choice).
bool holds_text(SavedObjects& objects, const PdfValue& widget) {
  const PdfValue* value = objects.resolve(objects.inherited(widget, "V"));
  if (!value) return false;
  if (value->kind == Kind::Array) return !value->items.empty();
  if (value->kind != Kind::String) return false;
  const auto text = decoded_pdf_string(objects.file().text_of(*value));
  return !text || !text->empty();
}

// The answer a widget is marked with, if it is marked.
std::optional<std::size_t> mark_of(SavedObjects& objects, const PdfValue& widget) {
  const PdfValue* mark = objects.resolve(widget.find(kAnswerMarkKey));
  if (!mark || mark->kind != Kind::String) return std::nullopt;
  const auto digits = decoded_pdf_string(objects.file().text_of(*mark));
  if (!digits || digits->empty() || digits->size() > 9) return std::nullopt;
  std::size_t index = 0;
  for (const char c : *digits) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index;
}

// The Type0 fonts named `names`, looked for from the newest object down (the
// engine numbers the objects it adds after the file's own).
std::optional<std::map<std::string, std::uint32_t>> find_fonts(const SavedPdf& file,
                                                               std::set<std::string> names,
                                                               std::uint32_t size) {
  std::map<std::string, std::uint32_t> found;
  for (std::uint32_t number = size; number-- > 1 && !names.empty();) {
    const auto object = file.object(number);
    if (!object || object->value.kind != Kind::Dictionary) continue;
    const PdfValue& font = object->value;
    const PdfValue* type = font.find("Type");
    const PdfValue* subtype = font.find("Subtype");
    const PdfValue* base = font.find("BaseFont");
    if (!type || type->text != "Font" || !subtype || subtype->text != "Type0" || !base ||
        base->kind != Kind::Name) {
      continue;
    }
    const std::string name = decoded_pdf_name(base->text);
    if (names.erase(name) > 0) found.emplace(name, number);
  }
  if (!names.empty()) return std::nullopt;
  return found;
}

std::string rotation_matrix(int rotation) {
  switch (rotation) {
    case 90: return "0 1 -1 0 0 0";
    case 180: return "-1 0 0 -1 0 0";
    case 270: return "0 -1 1 0 0 0";
    default: return "1 0 0 1 0 0";
  }
}

class AnswerUpdate {
 public:
  AnswerUpdate(const SavedPdf& file, std::span<const DrawnAnswer> answers, const AnswerFonts& fonts,
               std::uint32_t next)
      : objects_(file), answers_(answers), fonts_(fonts), next_(next) {}

  const std::map<std::uint32_t, std::pair<std::uint32_t, std::string>>& objects() const { return written_; }

  bool write() {
    const PdfValue* root = objects_.file().trailer().find("Root");
    if (!root || root->kind != Kind::Reference) return false;
    const PdfObject* catalog = objects_.object(root->object);
    if (!catalog || catalog->value.kind != Kind::Dictionary) return false;
    form_ = objects_.dictionary(catalog->value.find("AcroForm"));
    const auto annotations = page_annotations(objects_, catalog->value);
    if (!annotations) return false;
    const PdfValue* flag = form_ ? objects_.resolve(form_->find("NeedAppearances")) : nullptr;
    const bool readers_draw = flag && flag->kind == Kind::Boolean && flag->text == "true";

    // Which widgets get an answer drawn, and whether some widget would be
    // left without an appearance.
    std::vector<std::pair<const PdfObject*, std::size_t>> marked;
    bool all_drawn = true;
    std::set<std::uint32_t> seen;
    for (const std::uint32_t number : *annotations) {
      if (!seen.insert(number).second) continue;
      const PdfObject* annotation = objects_.object(number);
      if (!annotation || annotation->is_stream || annotation->value.kind != Kind::Dictionary ||
          !is_widget(annotation->value)) {
        continue;
      }
      const auto mark = mark_of(objects_, annotation->value);
      if (mark && *mark < answers_.size()) {
        marked.emplace_back(annotation, *mark);
        const bool drawn = fonts_.answers.size() > *mark && fonts_.answers[*mark];
        if (!drawn) all_drawn = false;
        // A value written here whose answer no font shows: readers draw it.
        if (!drawn && answers_[*mark].value) start_asking_ = true;
      } else if (!has_normal_appearance(objects_, annotation->value) ||
                 (readers_draw && holds_text(objects_, annotation->value))) {
        // A text the form left to readers to draw: its own appearance may
        // well not show it (LibreOffice writes them empty).
        all_drawn = false;
      }
    }
    if (marked.empty()) return true;

    if (!find_answer_fonts(marked, readers_draw)) return false;
    // While the form still asks readers to draw the fields, a reader that
    // does (the engine among them) draws an answer the standard fonts show
    // best from the form's own default appearance.
    keeps_asking_ = (readers_draw && !all_drawn) || start_asking_;
    for (const auto& [widget, index] : marked) {
      const bool draw = answers_[index].filled || readers_draw;
      if (!write_widget(*widget, draw ? fonts_.answers[index] : std::nullopt, answers_[index])) return false;
    }
    return write_form(*catalog, readers_draw && all_drawn);
  }

 private:
  // The embedded fonts the drawn answers use, found in the file and named
  // for the resources.
  bool find_answer_fonts(const std::vector<std::pair<const PdfObject*, std::size_t>>& marked,
                         bool readers_draw) {
    std::set<std::uint16_t> used;
    for (const auto& [widget, index] : marked) {
      if (!(answers_[index].filled || readers_draw) || index >= fonts_.answers.size() ||
          !fonts_.answers[index]) {
        continue;
      }
      used.insert(fonts_.answers[index]->face.begin(), fonts_.answers[index]->face.end());
    }
    std::set<std::string> names;
    for (const std::uint16_t face : used) names.insert(fonts_.faces.at(face).base_name);
    const PdfValue* size = objects_.file().trailer().find("Size");
    const auto count = size ? size->number() : std::nullopt;
    if (!count || *count < 1 || *count > 8'000'000) return false;
    const auto found = find_fonts(objects_.file(), names, static_cast<std::uint32_t>(*count));
    if (!found) return false;

    std::set<std::string> taken;
    if (form_) {
      if (const PdfValue* resources = objects_.dictionary(form_->find("DR"))) {
        if (const PdfValue* fonts = objects_.dictionary(resources->find("Font"))) {
          for (const auto& [name, value] : fonts->entries) taken.insert(name);
        }
      }
    }
    int suffix = 0;
    for (const std::uint16_t face : used) {
      std::string name;
      do {
        name = suffix == 0 ? "TvAnswer" : fmt::format("TvAnswer{}", suffix);
        ++suffix;
      } while (taken.contains(name));
      face_names_[face] = {name, found->at(fonts_.faces.at(face).base_name)};
    }
    return true;
  }

  std::uint32_t add(std::string text) {
    const std::uint32_t number = next_++;
    written_[number] = {0, std::move(text)};
    return number;
  }

  bool rewrite(const PdfObject& object, std::string text) {
    return written_.emplace(object.number, std::pair{object.generation, std::move(text)}).second;
  }

  // The widget with its mark taken out and, for a drawn answer, its new
  // appearance and default appearance.
  bool write_widget(const PdfObject& widget, const std::optional<AnswerCharacters>& answer,
                    const DrawnAnswer& given) {
    const std::string_view text_shown = given.text;
    DictionaryText text(objects_.file(), widget.value);
    text.remove(kAnswerMarkKey);
    if (given.value && !write_value(widget, text, given)) return false;
    const auto look = answer ? read_field_look(objects_, widget.value, form_) : std::nullopt;
    // A value written without an appearance to show it: the old one goes,
    // and the form asks readers to draw the field.
    if (given.value && !look) {
      text.remove("AP");
      start_asking_ = true;
    }
    if (look) {
      // The answer's own faces, numbered from 0.
      std::map<std::uint16_t, std::uint16_t> local;
      std::vector<AnswerFontFace> faces;
      AnswerCharacters characters{answer->text, {}};
      std::string resources;
      for (const std::uint16_t face : answer->face) {
        auto [at, added] = local.emplace(face, static_cast<std::uint16_t>(faces.size()));
        if (added) {
          const auto& [name, number] = face_names_.at(face);
          faces.push_back({&fonts_.fallback.font(fonts_.faces[face].font), name});
          resources += fmt::format("/{} {} ", name, reference(number));
        }
        characters.face.push_back(at->second);
      }
      const std::string content = answer_appearance_content(look->look, characters, faces);
      const auto packed = deflated(content);
      if (!packed) return false;
      const std::uint32_t stream = add(fmt::format(
          "<</Type /XObject /Subtype /Form /BBox [0 0 {} {}] /Matrix [{}] /Resources <</Font <<{}>> >> "
          "/Filter /FlateDecode /Length {}>>\nstream\n{}\nendstream",
          look->look.width, look->look.height, rotation_matrix(look->rotation), resources, packed->size(),
          *packed));
      text.set("AP", fmt::format("<</N {}>>", reference(stream)));
      if (!faces.empty() && !(keeps_asking_ && in_standard_fonts(text_shown))) {
        text.set("DA",
                 pdf_literal(fmt::format("/{} {} Tf {}", faces.front().resource_name, look->look.font_size,
                                         fill_color_operator(look->look.text_color))));
        // A reader drawing the field looks for that font in the widget's
        // own resources first (LibreOffice writes some): the form's have it.
        text.remove("DR");
      }
    }
    return rewrite(widget, text.text());
  }

  // The field's value, written where the engine reads it: in the widget
  // when the widget is the field (it has a name), else in the field above
  // it (once for all its widgets), with the widget's modification date.
  bool write_value(const PdfObject& widget, DictionaryText& text, const DrawnAnswer& given) {
    const std::string value = pdf_text_string(*given.value);
    text.set("M", pdf_literal(pdf_date_now()));
    const PdfValue* parent = widget.value.find("Parent");
    if (widget.value.find("T") || !parent || parent->kind != Kind::Reference) {
      text.set("V", value);
      if (given.rich) text.set("RV", value);
      return true;
    }
    if (!valued_fields_.insert(parent->object).second) return true;
    const PdfObject* field = objects_.object(parent->object);
    if (!field || field->is_stream || field->value.kind != Kind::Dictionary) return false;
    DictionaryText field_text(objects_.file(), field->value);
    field_text.set("V", value);
    if (given.rich) field_text.set("RV", value);
    return rewrite(*field, field_text.text());
  }

  // The form: the answers' fonts among its resources, and no longer asking
  // readers to draw the fields when every widget has been drawn (or asking
  // them when a value was written without an appearance).
  bool write_form(const PdfObject& catalog, bool stop_asking) {
    if (!form_) return true;
    DictionaryText form(objects_.file(), *form_);
    if (start_asking_) {
      form.set("NeedAppearances", "true");
    } else if (stop_asking) {
      form.remove("NeedAppearances");
    }
    if (!face_names_.empty() && !add_resources(form)) return false;
    if (!start_asking_ && !stop_asking && face_names_.empty()) return true;
    const PdfValue* home = catalog.value.find("AcroForm");
    if (home && home->kind == Kind::Reference) {
      const PdfObject* object = objects_.object(home->object);
      return object && rewrite(*object, form.text());
    }
    DictionaryText catalog_text(objects_.file(), catalog.value);
    catalog_text.set("AcroForm", form.text());
    return rewrite(catalog, catalog_text.text());
  }

  // The fonts added to the form's resources (DR), which may be written in
  // the form or in objects of their own.
  bool add_resources(DictionaryText& form) {
    auto with_fonts = [&](const PdfValue* fonts) {
      DictionaryText text =
          fonts ? DictionaryText(objects_.file(), *fonts) : DictionaryText(objects_.file(), PdfValue{});
      for (const auto& [face, named] : face_names_) text.set(named.first, reference(named.second));
      return text.text();
    };
    const PdfValue* resources_value = form_->find("DR");
    const PdfValue* resources = objects_.dictionary(resources_value);
    if (resources_value && !resources && resources_value->kind != Kind::Null) return false;
    DictionaryText resources_text =
        resources ? DictionaryText(objects_.file(), *resources) : DictionaryText(objects_.file(), PdfValue{});
    const PdfValue* fonts_value = resources ? resources->find("Font") : nullptr;
    const PdfValue* fonts = objects_.dictionary(fonts_value);
    if (fonts_value && !fonts && fonts_value->kind != Kind::Null) return false;
    if (fonts_value && fonts_value->kind == Kind::Reference) {
      const PdfObject* object = objects_.object(fonts_value->object);
      if (!object || !rewrite(*object, with_fonts(fonts))) return false;
    } else {
      resources_text.set("Font", with_fonts(fonts));
    }
    if (resources_value && resources_value->kind == Kind::Reference) {
      const PdfObject* object = objects_.object(resources_value->object);
      return object &&
             (fonts_value && fonts_value->kind == Kind::Reference ? true
                                                                  : rewrite(*object, resources_text.text()));
    }
    form.set("DR", resources_text.text());
    return true;
  }

  SavedObjects objects_;
  std::span<const DrawnAnswer> answers_;
  const AnswerFonts& fonts_;
  std::uint32_t next_;
  const PdfValue* form_ = nullptr;
  bool keeps_asking_ = false;
  bool start_asking_ = false;
  std::set<std::uint32_t> valued_fields_;                                      // fields given their value
  std::map<std::uint16_t, std::pair<std::string, std::uint32_t>> face_names_;  // face -> name, font object
  std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> written_;
};

}  // namespace

bool append_answer_appearances(std::vector<std::uint8_t>& bytes, std::span<const DrawnAnswer> answers,
                               const AnswerFonts& fonts) {
  if (answers.empty()) return true;
  const auto file = SavedPdf::read(bytes);
  if (!file || file->trailer().find("Encrypt")) return false;
  const PdfValue* size = file->trailer().find("Size");
  const auto next = size ? size->number() : std::nullopt;
  if (!next || *next < 1 || *next > 8'000'000) return false;
  AnswerUpdate update(*file, answers, fonts, static_cast<std::uint32_t>(*next));
  if (!update.write()) return false;
  if (!update.objects().empty()) append_update(bytes, *file, update.objects());
  return true;
}

}  // namespace tavorin::pdf
