/*
 * Works out which XObject names can be dropped from shared resource dictionaries ("holders")
 * because they point at replaced objects that no page drawing from that holder still uses. For
 * each holder, the names referring to replaced objects are the candidates. Each page that draws
 * from the holder then removes from the candidates every name its content actually draws, as found
 * by drawn_names. If any such page's content cannot be read, the holder is left alone. The
 * candidates that survive are removed through DictionaryText. For a resources dictionary, the
 * trimmed XObject dictionary is then set back into the whole.
 */
#include "compose/left_originals.h"

#include <optional>

#include "compose/drawn_resource_names.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// The XObject names the page draws, or nothing when it cannot be told.
std::optional<std::set<std::string>> drawn_names(const SavedPdf& file, const DrawingPage& page) {
  const auto content = page_content(file, *page.page);
  if (!content) return std::nullopt;
  // Resources that cannot be read as a dictionary are passed on as null rather than failing the
  // page.
  const auto resources = dictionary_of(file, page.resources);
  auto used = drawn_resource_names(file, resources ? &*resources : nullptr, *content);
  if (!used) return std::nullopt;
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
    // Only a dictionary object can be rewritten here, so streams and other kinds are skipped.
    if (!object || object->is_stream || object->value.kind != Kind::Dictionary) continue;
    // A resources dictionary names its pictures and forms in its XObject
    // entry (one given by reference is a holder of its own).
    const PdfValue* inner = object->value.find("XObject");
    // A resources holder without an inline XObject dictionary has nothing to trim in this object.
    if (resources && (!inner || inner->kind != Kind::Dictionary)) continue;
    const PdfValue& xobjects = resources ? *inner : object->value;
    std::set<std::string> names;  // as written
    for (const auto& [key, value] : xobjects.entries) {
      // Keys stay in their written form so that DictionaryText can remove them. They are decoded
      // only when compared with what a page draws.
      if (value.kind == Kind::Reference && replaced.contains(value.object)) names.insert(key);
    }
    if (names.empty()) continue;
    // The pages drawing from this holder.
    bool readable = true;
    for (const DrawingPage& page : pages) {
      // Once every candidate is known to be drawn, no further page can change the outcome.
      if (!page.resources || names.empty()) continue;
      const auto page_resources = dictionary_of(file, page.resources);
      const PdfValue* entry = page_resources ? page_resources->find("XObject") : nullptr;
      // The first test matches a holder that is the page's resources dictionary. The second
      // matches a holder that is the XObject dictionary the page's resources refer to.
      const bool draws_from = (page.resources->kind == Kind::Reference && page.resources->object == holder) ||
                              (entry && entry->kind == Kind::Reference && entry->object == holder);
      if (!draws_from) continue;
      const auto drawn = drawn_names(file, page);
      // One page whose content cannot be told could still draw any candidate, so the whole holder
      // is left as it was.
      if (!drawn) {
        readable = false;
        break;
      }
      // Names are compared after decoding, so a written key with #-escapes still matches the plain
      // name the content uses.
      std::erase_if(names, [&](const std::string& key) { return drawn->contains(decoded_pdf_name(key)); });
    }
    if (!readable || names.empty()) continue;
    DictionaryText trimmed(file, xobjects);
    for (const std::string& key : names) trimmed.remove(key);
    // An XObject-dictionary holder is replaced by the trimmed dictionary itself.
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
