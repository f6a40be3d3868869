#include "compose/left_originals.h"

#include <optional>

#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"
#include "page_content/content_resource_names.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

std::optional<PdfValue> dictionary_of(const SavedPdf& file, const PdfValue* value) {
  if (!value) return std::nullopt;
  if (value->kind == Kind::Dictionary) return *value;
  if (value->kind != Kind::Reference) return std::nullopt;
  auto object = file.object(value->object);
  if (!object || object->value.kind != Kind::Dictionary) return std::nullopt;
  return std::move(object->value);
}

// Whether `value` refers to a `subtype` without resources of its own.
bool borrows_resources(const SavedPdf& file, const PdfValue& value, std::string_view subtype) {
  if (value.kind != Kind::Reference) return false;
  const auto object = file.object(value.object);
  if (!object || object->value.kind != Kind::Dictionary) return false;
  const PdfValue* type = object->value.find("Subtype");
  return type && type->kind == Kind::Name && type->text == subtype && !object->value.find("Resources");
}

// The XObject names the page draws, or nothing when it cannot be told.
std::optional<std::set<std::string>> drawn_names(const SavedPdf& file, const DrawingPage& page) {
  const auto content = page_content(file, *page.page);
  if (!content) return std::nullopt;
  auto used = used_resource_names(*content);
  if (!used) return std::nullopt;
  const auto resources = dictionary_of(file, page.resources);
  for (const auto& [kind, subtype] : {std::pair{"XObject", "Form"}, std::pair{"Font", "Type3"}}) {
    const auto names = resources ? dictionary_of(file, resources->find(kind)) : std::nullopt;
    if (!names) continue;
    const auto& listed = (*used)[kind];
    for (const auto& [key, value] : names->entries) {
      if (listed.contains(decoded_pdf_name(key)) && borrows_resources(file, value, subtype))
        return std::nullopt;
    }
  }
  return std::move((*used)["XObject"]);
}

}  // namespace

std::map<std::uint32_t, std::string> holders_without_originals(const SavedPdf& file,
                                                               const std::map<std::uint32_t, bool>& holders,
                                                               const std::set<std::uint32_t>& replaced,
                                                               const std::vector<DrawingPage>& pages) {
  std::map<std::uint32_t, std::string> out;
  for (const auto& [holder, resources] : holders) {
    const auto object = file.object(holder);
    if (!object || object->is_stream || object->value.kind != Kind::Dictionary) continue;
    // A resources dictionary names its pictures and forms in its XObject
    // entry (one given by reference is a holder of its own).
    const PdfValue* inner = object->value.find("XObject");
    if (resources && (!inner || inner->kind != Kind::Dictionary)) continue;
    const PdfValue& xobjects = resources ? *inner : object->value;
    std::set<std::string> names;  // as written
    for (const auto& [key, value] : xobjects.entries) {
      if (value.kind == Kind::Reference && replaced.contains(value.object)) names.insert(key);
    }
    if (names.empty()) continue;
    // The pages drawing from this holder.
    bool readable = true;
    for (const DrawingPage& page : pages) {
      if (!page.resources || names.empty()) continue;
      const auto page_resources = dictionary_of(file, page.resources);
      const PdfValue* entry = page_resources ? page_resources->find("XObject") : nullptr;
      const bool draws_from = (page.resources->kind == Kind::Reference && page.resources->object == holder) ||
                              (entry && entry->kind == Kind::Reference && entry->object == holder);
      if (!draws_from) continue;
      const auto drawn = drawn_names(file, page);
      if (!drawn) {
        readable = false;
        break;
      }
      std::erase_if(names, [&](const std::string& key) { return drawn->contains(decoded_pdf_name(key)); });
    }
    if (!readable || names.empty()) continue;
    DictionaryText trimmed(file, xobjects);
    for (const std::string& key : names) trimmed.remove(key);
    if (!resources) {
      out[holder] = trimmed.text();
      continue;
    }
    DictionaryText whole(file, object->value);
    whole.set("XObject", trimmed.text());
    out[holder] = whole.text();
  }
  return out;
}

}  // namespace tavorin::pdf
