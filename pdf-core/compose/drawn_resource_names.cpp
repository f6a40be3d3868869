#include "compose/drawn_resource_names.h"

#include <string>
#include <utility>
#include <vector>

#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"
#include "page_content/content_resource_names.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

constexpr int kMaxDepth = 16;

// The contents `value` draws with the resources it is drawn from, when it
// refers to a `subtype` dictionary or stream without resources of its own:
// a form's content, or every glyph procedure of a Type3 font. Empty when it
// has resources of its own; nothing when they cannot be read.
std::optional<std::vector<std::string>> borrowing_contents(const SavedPdf& file, const PdfValue& value,
                                                           std::string_view subtype) {
  std::vector<std::string> contents;
  if (value.kind != Kind::Reference) return contents;
  const auto object = file.object(value.object);
  if (!object || object->value.kind != Kind::Dictionary) return contents;
  const PdfValue* type = object->value.find("Subtype");
  if (!type || type->kind != Kind::Name || type->text != subtype || object->value.find("Resources"))
    return contents;
  if (object->is_stream) {
    auto content = decoded_stream(file, *object);
    if (!content) return std::nullopt;
    contents.push_back(std::move(*content));
    return contents;
  }
  const auto procedures = dictionary_of(file, object->value.find("CharProcs"));
  if (!procedures) return std::nullopt;
  for (const auto& [name, procedure] : procedures->entries) {
    if (procedure.kind != Kind::Reference) return std::nullopt;
    const auto stream = file.object(procedure.object);
    auto content = stream && stream->is_stream ? decoded_stream(file, *stream) : std::nullopt;
    if (!content) return std::nullopt;
    contents.push_back(std::move(*content));
  }
  return contents;
}

bool add_drawn_names(const SavedPdf& file, const PdfValue& resources, std::string_view content, int depth,
                     DrawnNames& drawn) {
  auto used = used_resource_names(content);
  if (!used || depth > kMaxDepth) return false;
  DrawnNames fresh;  // names this content draws that were not counted yet
  for (auto& [kind, names] : *used) {
    for (const std::string& name : names) {
      if (drawn[kind].insert(name).second) fresh[kind].insert(name);
    }
  }
  // A form or a Type3 font without resources of its own looks its names up
  // in these resources: what it draws is drawn from them too.
  for (const auto& [kind, subtype] : {std::pair{"XObject", "Form"}, std::pair{"Font", "Type3"}}) {
    const auto names = dictionary_of(file, resources.find(kind));
    if (!names) continue;
    const auto& listed = fresh[kind];
    for (const auto& [key, value] : names->entries) {
      if (!listed.contains(decoded_pdf_name(key))) continue;
      const auto contents = borrowing_contents(file, value, subtype);
      if (!contents) return false;
      for (const std::string& inner : *contents) {
        if (!add_drawn_names(file, resources, inner, depth + 1, drawn)) return false;
      }
    }
  }
  return true;
}

}  // namespace

std::optional<DrawnNames> drawn_resource_names(const SavedPdf& file, const PdfValue* resources,
                                               std::string_view content) {
  if (!resources) return used_resource_names(content);
  DrawnNames drawn;
  if (!add_drawn_names(file, *resources, content, 0, drawn)) return std::nullopt;
  return drawn;
}

}  // namespace tavorin::pdf
