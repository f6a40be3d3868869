/*
 * Writes the edits logged on a loaded document's pages into the engine's saved bytes as one
 * incremental update, editing each page's own content stream in place of regenerating it.
 * append_content_edits reads the saved file and gets engine-encoded codes for changed texts from a
 * scratch copy (encoded_texts). For each page it builds the added objects, the new content
 * (page_written), the translucency states and the resources, then appends every new object
 * together. Pages it cannot write are returned, and then nothing is appended.
 * saved_with_content_edits repeats save and append, letting the engine write those pages, until a
 * round writes every page.
 */
#include "compose/content_edit_update.h"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>

#include "compose/added_objects.h"
#include "compose/released_objects.h"
#include "compose/save_document.h"
#include "compose/saved_placed_fonts.h"
#include "compose/update_object_text.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "files/deflated.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_objects.h"
#include "live_edits/logged_edits.h"
#include "page_content/edited_content.h"
#include "page_content/saved_page_objects.h"
#include "page_content/unused_font_settings.h"
#include "text/pdf_number.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

using PageObjectKey = std::pair<std::uint32_t, std::uint32_t>;  // page, object

// The engine sees only the FPDF_FILEWRITE base; collect_block casts back to reach `bytes`.
struct CollectingWriter : FPDF_FILEWRITE {
  std::vector<std::uint8_t> bytes;
};

// That cast holds only because encoded_texts passes a CollectingWriter; each block is appended in
// the order it comes, and returning 1 tells the engine the write succeeded.
int collect_block(FPDF_FILEWRITE* self, const void* data, unsigned long size) {
  auto* writer = static_cast<CollectingWriter*>(self);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  writer->bytes.insert(writer->bytes.end(), begin, begin + size);
  return 1;
}

// The show string of the first text the content of `page` draws.
std::optional<std::string> first_show_string(const SavedPdf& file, std::uint32_t page) {
  const auto found = find_saved_page(file, page);
  if (!found) return std::nullopt;
  const auto read = read_page_content_objects(file, *found);
  if (!read) return std::nullopt;
  for (const ContentObject& object : read->objects) {
    if (object.kind != ContentObject::Kind::Text || object.last_token == 0) continue;
    // The token before `last_token` is read as the show's operand: a single string, or an array
    // whose strings are joined and whose other items, such as kerning numbers, are dropped by
    // `add`.
    const PdfValue& operand = read->tokens[object.last_token - 1].value;
    std::string codes;
    auto add = [&](const PdfValue& value) {
      if (value.kind != PdfValue::Kind::String) return;
      // The raw string is decoded from the content text; a string that fails to decode adds
      // nothing.
      if (auto bytes = decoded_pdf_string(
              std::string_view(read->content).substr(value.begin, value.end - value.begin))) {
        codes += *bytes;
      }
    };
    if (operand.kind == PdfValue::Kind::Array) {
      for (const PdfValue& item : operand.items) add(item);
    } else {
      add(operand);
    }
    // Only the first text object counts, which suffices because encoded_texts puts one probe text
    // on each scratch page.
    return codes;
  }
  return std::nullopt;
}

// Each new text in the codes of its object's font, as the engine encodes
// it: set in that font on pages of a scratch copy of the saved file, whose
// content the engine writes. Texts it cannot encode are left out.
std::map<PageObjectKey, std::string> encoded_texts(const PdfiumApi& api,
                                                   const std::vector<std::uint8_t>& bytes,
                                                   const std::map<PageObjectKey, std::string>& texts) {
  std::map<PageObjectKey, std::string> out;
  if (texts.empty()) return out;
  DocumentPtr scratch(api.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr), DocumentCloser{&api});
  if (!scratch) return out;
  // Probe pages go after the existing ones, so pages of the saved file keep their indices.
  const int first_new = api.FPDF_GetPageCount(scratch.get());
  std::vector<PageObjectKey> order;
  for (const auto& [key, text] : texts) {
    // key.first is the page index and key.second the engine's object index on that page.
    PagePtr page(api.FPDF_LoadPage(scratch.get(), static_cast<int>(key.first)), PageCloser{&api});
    FPDF_PAGEOBJECT object =
        page ? api.FPDFPage_GetObject(page.get(), static_cast<int>(key.second)) : nullptr;
    if (!object) continue;
    float size = 0;
    // Only the codes matter, so a missing or non-positive size falls back to 1.
    if (!api.FPDFTextObj_GetFontSize(object, &size) || !(size > 0)) size = 1;
    // The probe is set in the edited object's own font, so the engine encodes the text in that
    // font's codes.
    PageObjectPtr probe(api.FPDFPageObj_CreateTextObj(scratch.get(), api.FPDFTextObj_GetFont(object), size),
                        PageObjectDestroyer{&api});
    const std::u16string units = text::utf8_to_utf16(text);
    if (!probe || !api.FPDFText_SetText(probe.get(), reinterpret_cast<FPDF_WIDESTRING>(units.c_str())))
      continue;
    // Each probe gets its own page, and order[i] sits on page first_new + i: with 3 pages and two
    // texts, the probes land on pages 3 and 4.
    const int at = first_new + static_cast<int>(order.size());
    PagePtr holder(api.FPDFPage_New(scratch.get(), at, 100, 100), PageCloser{&api});
    if (!holder) continue;
    // The page takes the object, so the pointer is released rather than destroyed.
    api.FPDFPage_InsertObject(holder.get(), probe.release());
    // A content that fails here abandons the whole batch, and no text gets codes.
    if (!api.FPDFPage_GenerateContent(holder.get())) return out;
    order.push_back(key);
  }
  CollectingWriter writer;
  writer.version = 1;
  writer.WriteBlock = &collect_block;
  if (order.empty() || !api.FPDF_SaveAsCopy(scratch.get(), &writer, 0)) return out;
  const auto file = SavedPdf::read(writer.bytes);
  if (!file) return out;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // A probe whose show string cannot be read is left out; page_written then refuses that page.
    if (auto codes = first_show_string(*file, static_cast<std::uint32_t>(first_new + i))) {
      out.emplace(order[i], std::move(*codes));
    }
  }
  return out;
}

// The /BaseFont of the font each of the open page's added texts is set in
// now (a text changed since may have moved to a larger cut of its file).
AddedFontNames added_font_names(const PdfiumLock& lock, const LoadedDocument& document, std::uint32_t index,
                                const PageContentEdits& edits) {
  AddedFontNames names(edits.added.size());
  const auto page = open_page(lock, document, index);
  if (!page) return names;
  const PdfiumApi& api = document.api();
  for (std::size_t i = 0; i < edits.added.size(); ++i) {
    if (edits.added[i].kind != AddedObject::Kind::Text) continue;
    // The code relies on added objects following the logged original ones, so added[i] is engine
    // object edits.objects.size() + i.
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), static_cast<int>(edits.objects.size() + i));
    FPDF_FONT font = object && api.FPDFPageObj_GetType(object) == engine_const::kPageObjText
                         ? api.FPDFTextObj_GetFont(object)
                         : nullptr;
    // The reported length counts the terminating zero, so a length below 2 means no usable name;
    // the second call must report the same length.
    const std::size_t length = font ? api.FPDFFont_GetBaseFontName(font, nullptr, 0) : 0;
    if (length < 2) continue;
    std::string name(length, '\0');
    if (api.FPDFFont_GetBaseFontName(font, name.data(), length) != length) continue;
    name.resize(length - 1);  // without its terminating zero
    names[i] = std::move(name);
  }
  return names;
}

// The graphics states a page's translucent paints need, added to its
// resources under names the page does not use.
struct PageStates {
  PdfValue resources;                                // the page's own or inherited, followed by reference
  PdfValue states;                                   // their ExtGState dictionary, followed likewise
  // Each distinct fill and stroke alpha pair gets one name, shared by every change on the page.
  std::map<std::pair<int, int>, std::string> names;  // by fill and stroke alpha

  std::string name_for(int fill, int stroke) {
    // A new pair is first stored with an empty name, which matches no candidate below.
    auto [found, fresh] = names.try_emplace({fill, stroke});
    if (!fresh) return found->second;
    // The search starts at the count of pairs including the new one: the first pair tries
    // TvAlpha1, moving on when the page's ExtGState or another pair already uses that name.
    for (std::size_t n = names.size();; ++n) {
      std::string name = fmt::format("TvAlpha{}", n);
      if (states.find(name)) continue;
      bool used = false;
      for (const auto& [key, other] : names) used = used || other == name;
      if (!used) return found->second = std::move(name);
    }
  }
};

// A dictionary `value` is or refers to; nothing when it is neither.
std::optional<PdfValue> dictionary_at(const SavedPdf& file, const std::optional<PdfValue>& value) {
  // A missing value counts as an empty dictionary, so a page without resources or ExtGState still
  // takes additions.
  if (!value) return PdfValue{.kind = PdfValue::Kind::Dictionary};
  if (value->kind == PdfValue::Kind::Dictionary) return *value;
  if (value->kind != PdfValue::Kind::Reference) return std::nullopt;
  auto object = file.object(value->object);
  if (!object || object->is_stream || object->value.kind != PdfValue::Kind::Dictionary) return std::nullopt;
  return std::move(object->value);
}

std::optional<PageStates> page_states(const SavedPdf& file, const SavedPageObject& page) {
  auto resources = dictionary_at(file, page.resources);
  if (!resources) return std::nullopt;
  const PdfValue* found = resources->find("ExtGState");
  auto states = dictionary_at(file, found ? std::optional<PdfValue>(*found) : std::nullopt);
  if (!states) return std::nullopt;
  return PageStates{std::move(*resources), std::move(*states), {}};
}

// Whether the noted edits take an object of the page's own content out.
bool removes_objects(const PageContentEdits& edits) {
  for (const auto& [object, change] : edits.changes) {
    // Only removals of the page's original objects count; removing an added object leaves the
    // original content as it was.
    if (change.removed && object < edits.objects.size()) return true;
  }
  return false;
}

// The page's resources `resources` with `additions` (by category, name ->
// value), as text.
std::string resources_with(const SavedPdf& file, const PdfValue& resources,
                           const ResourceAdditions& additions) {
  DictionaryText out(file, resources);
  for (const auto& [category, entries] : additions) {
    const PdfValue* found = resources.find(category);
    // An existing category that is a reference is written back as a direct dictionary with its old
    // entries plus the additions, same names being overwritten; one that is not a dictionary is
    // replaced by the additions alone.
    const auto existing = dictionary_at(file, found ? std::optional<PdfValue>(*found) : std::nullopt);
    DictionaryText merged(file, existing ? *existing : PdfValue{.kind = PdfValue::Kind::Dictionary});
    for (const auto& [name, value] : entries) merged.set(name, value);
    out.set(category, merged.text());
  }
  return out.text();
}

// Whether the page's resources `resources` name `name` in `category`.
bool resource_named(const SavedPdf& file, const PdfValue& resources, std::string_view category,
                    std::string_view name) {
  const PdfValue* found = resources.find(category);
  if (!found) return false;
  const auto entries = dictionary_at(file, *found);
  // A category that cannot be read as a dictionary counts as naming everything, so added objects
  // avoid any name in it.
  return !entries || entries->find(name);
}

// The page's new content, or nothing when it cannot be written here.
// Translucent paints take their states from `states`.
// The objects added to the page, drawn by `added`, come after it.
std::optional<std::string> page_written(const SavedPdf& file, const SavedPageObject& page,
                                        std::uint32_t index, const PageContentEdits& edits,
                                        const std::map<PageObjectKey, std::string>& codes,
                                        std::optional<PageStates>& states, const AddedContent* added) {
  const auto read = read_page_content_objects(file, page);
  if (!read) return std::nullopt;
  std::vector<EngineObject> engine;
  engine.reserve(edits.objects.size());
  for (const LoggedObject& object : edits.objects)
    engine.push_back({object.type, object.matrix, object.font_size});
  // Change indices are engine object indices, so the parsed content must match the logged objects
  // one for one (type, matrix, font size), or the page is not written here.
  if (!objects_match(read->objects, engine)) return std::nullopt;
  std::map<std::size_t, ContentChange> changes;
  for (const auto& [object, logged] : edits.changes) {
    if (object >= edits.objects.size()) continue;  // an added object, written from what made it
    ContentChange change;
    change.removed = logged.removed;
    if (!logged.removed && (logged.fill_alpha < 255 || logged.stroke_alpha < 255)) {
      // States are read once, on the first translucent change, and shared through `states` so the
      // caller can write the ones that were named.
      if (!states) states = page_states(file, page);
      if (!states) return std::nullopt;
      change.state = states->name_for(logged.fill_alpha, logged.stroke_alpha);
    }
    // An identity transform is left unset, so the object's content is not given a needless matrix.
    if (logged.transform != Matrix::identity()) change.transform = logged.transform;
    change.fill = logged.fill;
    change.stroke = logged.stroke;
    change.stroke_width = logged.stroke_width;
    if (logged.text && !logged.removed) {
      const auto found = codes.find({index, object});
      // A changed text the engine did not encode fails the whole page.
      if (found == codes.end()) return std::nullopt;
      change.text_codes = found->second;
    }
    changes.emplace(object, std::move(change));
  }
  auto edited = edited_content(read->content, read->tokens, read->objects, engine, changes, read->shows);
  // A page without added objects, or whose edited content failed, returns the edit result as it
  // is.
  if (!edited || !added) return edited;
  return content_then_added(*edited, read->tokens, added->operators);
}

}  // namespace

std::expected<std::set<std::uint32_t>, CoreError> append_content_edits(const PdfiumLock& lock,
                                                                       const LoadedDocument& document,
                                                                       std::vector<std::uint8_t>& bytes) {
  std::set<std::uint32_t> unwritten;
  const auto& pages = document.content_edits();
  if (pages.empty()) return unwritten;
  // Every edited page starts as unwritten, so each early return hands all of them to the engine.
  for (const auto& [index, edits] : pages) unwritten.insert(index);
  const auto file = SavedPdf::read(bytes);
  if (!file || file->trailer().find("Encrypt")) return unwritten;
  const PdfValue* size = file->trailer().find("Size");
  const auto next = size ? size->number() : std::nullopt;
  // /Size is the first free object number; a missing value, or one outside 1 to 8,000,000, leaves
  // every page to the engine.
  if (!next || *next < 1 || *next > 8'000'000) return unwritten;

  std::map<PageObjectKey, std::string> texts;
  for (const auto& [index, edits] : pages) {
    for (const auto& [object, change] : edits.changes) {
      // Only texts of original objects that stay need engine codes; added texts are written from
      // what made them.
      if (change.text && !change.removed && object < edits.objects.size())
        texts.emplace(PageObjectKey{index, object}, *change.text);
    }
  }
  const auto codes = encoded_texts(document.api(), bytes, texts);

  std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> objects;
  // New objects take numbers from the old /Size upward.
  auto number = static_cast<std::uint32_t>(*next);
  SavedPlacedFonts placed_fonts(*file);
  ReleasedByPages released;
  // From here, only the pages that actually fail are collected.
  unwritten.clear();
  for (const auto& [index, edits] : pages) {
    const auto page = find_saved_page(*file, index);
    const auto resources = page ? dictionary_at(*file, page->resources) : std::nullopt;
    std::optional<AddedContent> added;
    if (resources && !edits.added.empty()) {
      added = added_content(lock, document.api(), edits, added_font_names(lock, document, index, edits),
                            placed_fonts, number, [&](std::string_view category, std::string_view name) {
                              return resource_named(*file, *resources, category, name);
                            });
    }
    std::optional<PageStates> states;
    // A page with additions that could not be built is not written here.
    const bool addable = edits.added.empty() || added;
    auto content = page && resources && addable
                       ? page_written(*file, *page, index, edits, codes, states, added ? &*added : nullptr)
                       : std::nullopt;
    if (content && removes_objects(edits)) {
      // A text taken out leaves its font setting behind, naming the font for nothing.
      if (auto trimmed = without_unused_font_settings(*content)) content = std::move(*trimmed);
    }
    auto packed = content ? deflated(*content, 1) : std::nullopt;
    if (!packed) {
      unwritten.insert(index);
      continue;
    }
    const std::uint32_t stream = number++;
    // New objects are written with generation 0.
    objects[stream] = {0, stream_object(*packed, "/Filter /FlateDecode ")};
    DictionaryText dictionary(*file, page->object.value);
    dictionary.set("Contents", fmt::format("{} 0 R", stream));
    // The page's old content streams are noted, so they can be released once nothing draws from
    // them.
    released.add_contents(*file, page->object.value);
    ResourceAdditions additions;
    if (added) {
      additions = added->resources;
      for (auto& [object, body] : added->objects) objects[object] = {0, std::move(body)};
    }
    if (states) {
      for (const auto& [alpha, name] : states->names) {
        // Alphas run 0 to 255 and become /ca and /CA from 0 to 1: a fill alpha of 128 gives about
        // 0.502.
        additions["ExtGState"][name] =
            fmt::format("<</Type /ExtGState /ca {} /CA {}>>", text::pdf_number(alpha.first / 255.0f),
                        text::pdf_number(alpha.second / 255.0f));
      }
    }
    if (removes_objects(edits)) {
      // What the page took out may be the last use of a picture, form or
      // font: the page keeps only the names its content still draws.
      dictionary.set("Resources", released.own_resources(*file, *page, *content, additions));
    } else if (!additions.empty()) {
      dictionary.set("Resources", resources_with(*file, *resources, additions));
    }
    objects[page->object.number] = {page->object.generation, dictionary.text()};
  }
  // When any page failed, nothing is wiped or appended, so `bytes` stays as the engine saved it.
  if (!unwritten.empty()) return unwritten;
  // This runs only when every page was written, before the update goes onto the same bytes.
  released.wipe(bytes, *file, page_count(lock, document), objects);
  append_update(bytes, *file, objects);
  return unwritten;
}

std::expected<std::vector<std::uint8_t>, CoreError> saved_with_content_edits(const PdfiumLock& lock,
                                                                             LoadedDocument& document) {
  // Each round saves anew, because a round with unwritten pages leaves its buffer as the engine
  // saved it.
  for (;;) {
    BufferWriter buffer;
    if (auto saved = save_engine_document(lock, document, buffer); !saved)
      return std::unexpected(saved.error());
    auto unwritten = append_content_edits(lock, document, buffer.bytes());
    if (!unwritten) return std::unexpected(unwritten.error());
    // Only a round in which every page was written returns its bytes.
    if (unwritten->empty()) return std::move(buffer.bytes());
    // Each such page leaves the noted edits, so the next round writes them all.
    for (const std::uint32_t page : *unwritten) {
      if (auto written = write_logged_page_by_engine(lock, document, page); !written) {
        return std::unexpected(written.error());
      }
    }
  }
}

}  // namespace tavorin::pdf
