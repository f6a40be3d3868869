#include "compose/drawn_resource_names.h"

#include <utility>

#include "files/pdf_syntax.h"
#include "page_content/content_resource_names.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Whether `value` refers to a `subtype` dictionary or stream without
// resources of its own: it draws with the resources it is drawn from.
bool borrows_resources(const SavedPdf& file, const PdfValue& value, std::string_view subtype) {
  if (value.kind != Kind::Reference) return false;
  const auto object = file.object(value.object);
  if (!object || object->value.kind != Kind::Dictionary) return false;
  const PdfValue* type = object->value.find("Subtype");
  return type && type->kind == Kind::Name && type->text == subtype && !object->value.find("Resources");
}

}  // namespace

std::optional<DrawnNames> drawn_resource_names(const SavedPdf& file, const PdfValue* resources,
                                               std::string_view content) {
  auto used = used_resource_names(content);
  if (!used) return std::nullopt;
  if (!resources) return used;
  for (const auto& [kind, subtype] : {std::pair{"XObject", "Form"}, std::pair{"Font", "Type3"}}) {
    const auto names = dictionary_of(file, resources->find(kind));
    if (!names) continue;
    const auto& listed = (*used)[kind];
    for (const auto& [key, value] : names->entries) {
      if (listed.contains(decoded_pdf_name(key)) && borrows_resources(file, value, subtype))
        return std::nullopt;
    }
  }
  return used;
}

}  // namespace tavorin::pdf
