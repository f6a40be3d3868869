/*
 * Builds the text of one content's resources dictionary. Each kind of named resource is written in
 * place with only the names drawn_resource_names finds the content drawing, and the `added`
 * entries are then set on top. Every other entry of the dictionary is kept as it was. When what is
 * drawn cannot be told, every listed name stays.
 */
#include "compose/unused_resources.h"

#include <optional>
#include <set>

#include "compose/drawn_resource_names.h"
#include "files/pdf_syntax.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;
// These kinds are looked at even when `added` brings none. Any kind `added` names is looked at as
// well.
constexpr const char* kNamedKinds[] = {"XObject", "Font",       "ExtGState", "Shading",
                                       "Pattern", "ColorSpace", "Properties"};

}  // namespace

std::string resources_for(const SavedPdf& file, const PdfValue* resources, std::string_view content,
                          const AddedNames& added) {
  const auto dictionary = dictionary_of(file, resources);
  // A missing resources entry, or one that is no dictionary, is read as an empty dictionary, so
  // added names still get a home.
  const PdfValue none;
  const PdfValue& home = dictionary ? *dictionary : none;
  const auto keep = drawn_resource_names(file, &home, content);
  DictionaryText text(file, home);
  std::set<std::string, std::less<>> kinds(std::begin(kNamedKinds), std::end(kNamedKinds));
  for (const auto& [kind, entries] : added) kinds.insert(kind);
  for (const std::string& kind : kinds) {
    const auto listed = dictionary_of(file, home.find(kind));
    const auto extra = added.find(kind);
    const bool adds = extra != added.end() && !extra->second.empty();
    // A kind neither listed nor added is left untouched, and is not written as an empty
    // dictionary.
    if (!listed && !adds) continue;
    DictionaryText names = listed ? DictionaryText(file, *listed) : DictionaryText(file, none);
    if (listed && keep) {
      const auto used = keep->find(kind);
      for (const auto& [key, value] : listed->entries) {
        // A kind the content draws nothing of loses every name. Keys are compared after decoding
        // their PDF escapes, as the drawn names are.
        if (used == keep->end() || !used->second.contains(decoded_pdf_name(key))) names.remove(key);
      }
    }
    if (adds) {
      // Added names are set after the trimming, so one of them replaces a listed name of the same
      // spelling and is never removed.
      for (const auto& [name, value] : extra->second) names.set(name, value);
    }
    // The kind is written as a direct dictionary even where the source held it by reference.
    text.set(kind, names.text());
  }
  return text.text();
}

}  // namespace tavorin::pdf
