/*
 * Finds one page of a saved file by walking its page tree, and reads that page's content into
 * tokens, drawn objects and text shows. find_saved_page goes down one node per level from the
 * catalog's /Pages, skipping whole kids by the pages they hold and carrying the nearest /Resources
 * down so that an inherited dictionary reaches the page. read_page_content_objects takes that page
 * and resolves its resources into XObject, Shading and Font dictionaries, which the content
 * readers consult by name through lookups. Fonts are read on first use and cached for the call,
 * failures included.
 */
#include "page_content/saved_page_objects.h"

#include <map>
#include <set>

#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Bounds the descent so that a very deep tree ends; the seen set below separately stops a tree
// that loops back on itself.
constexpr int kMaxTreeDepth = 64;

// The entry of `dictionary` under `name` as the content names it (the
// dictionary's keys may spell it with escapes).
const PdfValue* named(const PdfValue& dictionary, std::string_view name) {
  // Each key is compared after its escapes are decoded, so a key spelled with #xx escapes still
  // matches the plain name; the first match wins.
  for (const auto& [key, value] : dictionary.entries) {
    if (decoded_pdf_name(key) == name) return &value;
  }
  return nullptr;
}

// True only for a name value with exactly that text; null or any other kind gives false.
bool is_name(const PdfValue* value, std::string_view name) {
  return value && value->kind == Kind::Name && value->text == name;
}

// How many pages a kid of the tree holds: 1 for a page, its /Count for a node.
std::optional<std::uint64_t> pages_in(const PdfObject& kid) {
  // A kid typed /Page counts as one page whatever /Count it carries; otherwise /Count must be a
  // non-negative number, or the walk gives up.
  if (is_name(kid.value.find("Type"), "Page")) return 1;
  const PdfValue* count = kid.value.find("Count");
  const auto n = count ? count->number() : std::nullopt;
  if (!n || *n < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*n);
}

}  // namespace

std::optional<SavedPageObject> find_saved_page(const SavedPdf& file, std::uint32_t index) {
  const auto catalog = dictionary_of(file, file.trailer().find("Root"));
  if (!catalog) return std::nullopt;
  const PdfValue* pages = catalog->find("Pages");
  if (!pages || pages->kind != Kind::Reference) return std::nullopt;
  auto node = file.object(pages->object);
  std::optional<PdfValue> resources;
  std::set<std::uint32_t> seen;
  std::uint64_t left = index;
  // depth runs from 0 to kMaxTreeDepth, so at most 65 nodes are visited; a break falls through to
  // the nothing at the end.
  for (int depth = 0; node && depth <= kMaxTreeDepth; ++depth) {
    // A number already seen means the tree leads back to a node it passed, so the walk stops
    // instead of looping.
    if (node->is_stream || node->value.kind != Kind::Dictionary || !seen.insert(node->number).second) break;
    // A node's own /Resources replaces the inherited one; an explicit null keeps what came from
    // above.
    if (const PdfValue* own = node->value.find("Resources"); own && own->kind != Kind::Null) resources = *own;
    // A node without /Kids is taken as the page even when untyped; it is the answer only when no
    // pages remain to skip, since a nonzero count left means the tree's counts do not add up.
    if (is_name(node->value.find("Type"), "Page") || !node->value.find("Kids")) {
      if (left != 0) return std::nullopt;
      return SavedPageObject{std::move(*node), std::move(resources)};
    }
    const PdfValue* kids = node->value.find("Kids");
    if (kids->kind != Kind::Array) return std::nullopt;
    std::optional<PdfObject> next;
    for (const PdfValue& kid : kids->items) {
      if (kid.kind != Kind::Reference) return std::nullopt;
      auto child = file.object(kid.object);
      if (!child || child->value.kind != Kind::Dictionary) return std::nullopt;
      const auto holds = pages_in(*child);
      if (!holds) return std::nullopt;
      // Example: kids holding 3, 1 and 5 pages with index 4: left goes 4 to 1, then 1 to 0, and 0
      // is below 5, so the walk descends into the third kid with nothing left to skip.
      if (left < *holds) {
        next = std::move(child);
        break;
      }
      left -= *holds;
    }
    // When no kid held the index, next stays empty and the loop ends with nothing.
    node = std::move(next);
  }
  return std::nullopt;
}

std::optional<PageContentObjects> read_page_content_objects(const SavedPdf& file,
                                                            const SavedPageObject& page) {
  PageContentObjects out;
  auto content = page_content(file, page.object.value);
  if (!content) return std::nullopt;
  out.content = std::move(*content);
  auto tokens = read_content_tokens(out.content);
  if (!tokens) return std::nullopt;
  out.tokens = std::move(*tokens);

  // Without resources every lookup below finds no picture, form, shading or font.
  const PdfValue* resources = page.resources ? &*page.resources : nullptr;
  const auto dictionary = dictionary_of(file, resources);
  const auto xobjects = dictionary ? dictionary_of(file, dictionary->find("XObject")) : std::nullopt;
  const auto shadings = dictionary ? dictionary_of(file, dictionary->find("Shading")) : std::nullopt;
  ContentResources names;
  // These lambdas capture locals by reference, so they are valid only inside this call;
  // content_objects and text_shows use them before it returns.
  names.xobject = [&](std::string_view name) {
    const PdfValue* entry = xobjects ? named(*xobjects, name) : nullptr;
    // Only a reference to a stream is classified; a direct value or a name not listed counts as
    // None.
    if (!entry || entry->kind != Kind::Reference) return ContentResources::XObject::None;
    const auto object = file.object(entry->object);
    if (!object || !object->is_stream) return ContentResources::XObject::None;
    const PdfValue* subtype = object->value.find("Subtype");
    if (is_name(subtype, "Image")) return ContentResources::XObject::Image;
    if (is_name(subtype, "Form")) return ContentResources::XObject::Form;
    return ContentResources::XObject::None;
  };
  names.has_shading = [&](std::string_view name) { return shadings && named(*shadings, name) != nullptr; };
  out.objects = content_objects(out.content, out.tokens, names);

  const auto font_names = dictionary ? dictionary_of(file, dictionary->find("Font")) : std::nullopt;
  // std::less<> lets find take the string_view without building a string; a font that could not be
  // read is stored as nothing, so it is not read again.
  std::map<std::string, std::optional<ContentFont>, std::less<>> fonts;
  const ContentFontLookup lookup = [&](std::string_view name) -> const ContentFont* {
    auto font = fonts.find(name);
    if (font == fonts.end()) {
      const PdfValue* entry = font_names ? named(*font_names, name) : nullptr;
      font = fonts.emplace(std::string(name), entry ? read_content_font(file, *entry) : std::nullopt).first;
    }
    // Pointers into a std::map stay valid when later fonts are emplaced, so a pointer handed out
    // earlier remains usable.
    return font->second ? &*font->second : nullptr;
  };
  out.shows = text_shows(out.content, out.tokens, lookup);
  return out;
}

}  // namespace tavorin::pdf
