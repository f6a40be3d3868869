#include "compose/unused_resources.h"

#include <optional>
#include <set>

#include "files/pdf_syntax.h"
#include "page_content/content_resource_names.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;
using UsedNames = std::map<std::string, std::set<std::string>, std::less<>>;

constexpr const char* kNamedKinds[] = {"XObject", "Font",       "ExtGState", "Shading",
                                       "Pattern", "ColorSpace", "Properties"};

// The dictionary `value` stands for: itself, or the object it refers to.
std::optional<PdfValue> dictionary_of(const SavedPdf& file, const PdfValue* value) {
  if (!value) return std::nullopt;
  if (value->kind == Kind::Dictionary) return *value;
  if (value->kind != Kind::Reference) return std::nullopt;
  auto object = file.object(value->object);
  if (!object || object->value.kind != Kind::Dictionary) return std::nullopt;
  return std::move(object->value);
}

// Whether the object `value` refers to is a `subtype` dictionary or stream
// without resources of its own: it draws with the resources it is drawn from.
bool borrows_resources(const SavedPdf& file, const PdfValue& value, std::string_view subtype) {
  if (value.kind != Kind::Reference) return false;
  const auto object = file.object(value.object);
  if (!object || object->value.kind != Kind::Dictionary) return false;
  const PdfValue* type = object->value.find("Subtype");
  return type && type->kind == Kind::Name && type->text == subtype && !object->value.find("Resources");
}

// The names to keep by kind, or nothing when all must stay.
std::optional<UsedNames> names_to_keep(const SavedPdf& file, const PdfValue& resources,
                                       std::string_view content) {
  auto used = used_resource_names(content);
  if (!used) return std::nullopt;
  for (const auto& [kind, subtype] : {std::pair{"XObject", "Form"}, std::pair{"Font", "Type3"}}) {
    const auto names = dictionary_of(file, resources.find(kind));
    if (!names) continue;
    const auto& listed = (*used)[kind];
    for (const auto& [key, value] : names->entries) {
      if (listed.contains(decoded_pdf_name(key)) && borrows_resources(file, value, subtype))
        return std::nullopt;
    }
  }
  return used;
}

}  // namespace

std::string resources_for(const SavedPdf& file, const PdfValue* resources, std::string_view content,
                          const AddedNames& added) {
  const auto dictionary = dictionary_of(file, resources);
  const PdfValue none;
  const PdfValue& home = dictionary ? *dictionary : none;
  const auto keep = names_to_keep(file, home, content);
  DictionaryText text(file, home);
  std::set<std::string, std::less<>> kinds(std::begin(kNamedKinds), std::end(kNamedKinds));
  for (const auto& [kind, entries] : added) kinds.insert(kind);
  for (const std::string& kind : kinds) {
    const auto listed = dictionary_of(file, home.find(kind));
    const auto extra = added.find(kind);
    const bool adds = extra != added.end() && !extra->second.empty();
    if (!listed && !adds) continue;
    DictionaryText names = listed ? DictionaryText(file, *listed) : DictionaryText(file, none);
    if (listed && keep) {
      const auto used = keep->find(kind);
      for (const auto& [key, value] : listed->entries) {
        if (used == keep->end() || !used->second.contains(decoded_pdf_name(key))) names.remove(key);
      }
    }
    if (adds) {
      for (const auto& [name, value] : extra->second) names.set(name, value);
    }
    text.set(kind, names.text());
  }
  return text.text();
}

}  // namespace tavorin::pdf
