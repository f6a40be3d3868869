/*
 * Carries objects added to a page into a saved file. The objects are first rebuilt by the engine
 * on a blank 612 x 792 page of a scratch document, and that document is saved to memory. Its bytes
 * are then parsed back and the page's operators lifted out. Every resource gets a TvAdded name the
 * target page does not use, and the objects the resources refer to are copied under fresh numbers
 * from a shared counter. A text whose font the target file already holds refers to that font
 * instead of carrying a copy. content_then_added then encloses the page's own content in balanced
 * q/Q so the added operators start from the default graphics state.
 */
#include "compose/added_objects.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <set>

#include "compose/save_document.h"
#include "engine/engine_matrix.h"
#include "engine/handles.h"
#include "files/saved_pdf_objects.h"
#include "files/saved_pdf_streams.h"
#include "fonts/placed_fonts.h"
#include "live_edits/image_object.h"
#include "page_content/saved_page_objects.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

// Clamps to 0..1, scales to 255 and adds 0.5 so truncation rounds half up: 0.5 gives 127.5 + 0.5,
// which becomes 128.
unsigned to_byte(double component) {
  return static_cast<unsigned>(std::clamp(component, 0.0, 1.0) * 255.0 + 0.5);
}

// Makes `added`, changed by `change`, on `page` of `document`.
bool make_object(const PdfiumLock& lock, LoadedDocument& document, FPDF_PAGE page, const AddedObject& added,
                 const LoggedChange* change) {
  const PdfiumApi& api = document.api();
  // A logged change's transform is composed after the object's own matrix.
  const FS_MATRIX m = fs_matrix(change ? added.matrix.then(change->transform) : added.matrix);
  PageObjectPtr object(nullptr, PageObjectDestroyer{&api});
  if (added.kind == AddedObject::Kind::Text) {
    if (!added.font) return false;
    const std::string& text = change && change->text ? *change->text : added.text;
    // The font is chosen for the code points of the text actually drawn, which may be the changed
    // text.
    auto font = placed_font_for(document, *added.font, text::decode_utf8(text));
    if (!font) return false;
    object.reset(
        api.FPDFPageObj_CreateTextObj(document.handle(), *font, static_cast<float>(added.font_size)));
    const std::u16string wide = text::utf8_to_utf16(text);
    std::array<unsigned, 4> fill = added.fill;
    if (change && change->fill) {
      // Changed colour components are 0..1 doubles turned into bytes; the changed alpha is already
      // an integer and is only clamped to 0..255.
      fill = {to_byte((*change->fill)[0]), to_byte((*change->fill)[1]), to_byte((*change->fill)[2]),
              static_cast<unsigned>(std::clamp(change->fill_alpha, 0, 255))};
    }
    // The null check also catches a failed FPDFPageObj_CreateTextObj, since reset stored whatever
    // it returned.
    if (!object || !api.FPDFText_SetText(object.get(), reinterpret_cast<FPDF_WIDESTRING>(wide.c_str())) ||
        !api.FPDFPageObj_SetFillColor(object.get(), fill[0], fill[1], fill[2], fill[3])) {
      return false;
    }
  } else {
    if (!added.rgba) return false;
    const pictures::DecodedPicture picture{added.width, added.height, *added.rgba};
    auto made = image_object_from_pixels(lock, document, picture, 1, 1);
    if (!made) return false;
    object = std::move(*made);
  }
  // Until release, PageObjectPtr owns the object and destroys it on any early return. Inserting
  // hands it to the page only once every setting has succeeded.
  if (!api.FPDFPageObj_SetMatrix(object.get(), &m)) return false;
  api.FPDFPage_InsertObject(page, object.release());
  return true;
}

// Copies objects of `file` over under new numbers, with every object they refer to.
class ObjectCopier {
 public:
  // next_ and out_ belong to the caller, so numbers handed out here continue the caller's count
  // and copies land in its map.
  ObjectCopier(const SavedPdf& file, std::uint32_t& next, std::map<std::uint32_t, std::string>& out)
      : file_(file), next_(next), out_(out) {}

  // The text of `value` with its references renumbered (their objects queued for copying).
  std::string text(const PdfValue& value) {
    // References are spliced in source order. Each one's text is replaced by its new number, and
    // the bytes between them are kept as written.
    std::vector<const PdfValue*> references;
    collect(value, references);
    std::sort(references.begin(), references.end(),
              [](const PdfValue* a, const PdfValue* b) { return a->begin < b->begin; });
    const std::string_view whole = file_.text_of(value);
    std::string out;
    std::size_t at = value.begin;
    for (const PdfValue* reference : references) {
      // A reference that overlaps the previous one or reaches past the value gives an empty text.
      if (reference->begin < at || reference->end > value.end) return {};
      out.append(whole.substr(at - value.begin, reference->begin - at));
      out += fmt::format("{} 0 R", number(reference->object));
      at = reference->end;
    }
    out.append(whole.substr(at - value.begin));
    return out;
  }

  // Copies the queued objects; false when one cannot be read.
  bool finish() {
    // Copying an object's text can queue the objects it refers to, so the loop runs until no new
    // number is left. Each old object is copied once, however often it is referred to.
    while (!queue_.empty()) {
      const auto [old_number, new_number] = queue_.front();
      queue_.pop_front();
      const auto object = file_.object(old_number);
      if (!object) return false;
      std::string body = text(object->value);
      if (object->is_stream) {
        const auto data = file_.stream_data(*object);
        if (!data) return false;
        body += "\nstream\n";
        // The bytes stream_data returns are written between stream and endstream after the
        // renumbered dictionary.
        body.append(reinterpret_cast<const char*>(data->data()), data->size());
        body += "\nendstream";
      }
      out_[new_number] = std::move(body);
    }
    return true;
  }

 private:
  // Walks arrays and dictionary entries depth first; a reference's own target is not followed
  // here.
  static void collect(const PdfValue& value, std::vector<const PdfValue*>& out) {
    if (value.kind == PdfValue::Kind::Reference) out.push_back(&value);
    for (const PdfValue& item : value.items) collect(item, out);
    for (const auto& [key, item] : value.entries) collect(item, out);
  }

  std::uint32_t number(std::uint32_t old_number) {
    // next_ is only a candidate. Only an unseen old number consumes it and is queued, so with
    // next_ at 40, a first reference to object 5 and every later one both become 40.
    const auto [found, fresh] = numbers_.try_emplace(old_number, next_);
    if (fresh) {
      ++next_;
      queue_.emplace_back(old_number, found->second);
    }
    return found->second;
  }

  const SavedPdf& file_;
  std::uint32_t& next_;
  std::map<std::uint32_t, std::string>& out_;
  std::map<std::uint32_t, std::uint32_t> numbers_;
  std::deque<std::pair<std::uint32_t, std::uint32_t>> queue_;
};

// A dictionary `value` is or refers to.
std::optional<PdfValue> dictionary_of(const SavedPdf& file, const PdfValue& value) {
  // A reference is followed one level; a stream, or an object that is not a dictionary, gives
  // nothing.
  if (value.kind == PdfValue::Kind::Dictionary) return value;
  if (value.kind != PdfValue::Kind::Reference) return std::nullopt;
  auto object = file.object(value.object);
  if (!object || object->is_stream || object->value.kind != PdfValue::Kind::Dictionary) return std::nullopt;
  return std::move(object->value);
}

std::string without_slash(const std::string& key) { return key.starts_with('/') ? key.substr(1) : key; }

// The font resource each text object of `tokens` is set in (by the font
// in effect at its end), to the saved font its text's own font is
// (`fonts`, in order, 0: not found). A resource two saved fonts would need
// is left out.
std::map<std::string, std::uint32_t> saved_font_names(const std::vector<ContentToken>& tokens,
                                                      const std::vector<std::uint32_t>& fonts) {
  std::map<std::string, std::uint32_t> out;
  std::set<std::string> mixed;
  std::string current;
  std::size_t text = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const ContentToken& token = tokens[i];
    if (token.kind != ContentToken::Kind::Operator) continue;
    // Tf takes a name and a size, so the name is two tokens back.
    if (token.value.text == "Tf" && i >= 2 && tokens[i - 2].value.kind == PdfValue::Kind::Name) {
      current = tokens[i - 2].value.text;
    } else if (token.value.text == "ET") {
      // Each ET ends one text object; its position selects its saved font, and 0 stands for none.
      const std::uint32_t font = text < fonts.size() ? fonts[text] : 0;
      ++text;
      // A text object ended before any Tf still advances the count but maps no name.
      if (current.empty()) continue;
      const auto [found, fresh] = out.try_emplace(current, font);
      if (!fresh && found->second != font) mixed.insert(current);
    }
  }
  // With two text objects both in /F1 and fonts {7, 9}, /F1 is dropped as mixed; with {7, 7} it
  // maps to 7. If the ET count differs from fonts, nothing maps and every font is copied.
  if (text != fonts.size()) return {};  // not one text object a block
  for (const std::string& name : mixed) out.erase(name);
  std::erase_if(out, [](const auto& entry) { return entry.second == 0; });
  return out;
}

// What the engine wrote for the objects in `bytes`, carried over; the font
// a text is set in names the saved font `text_fonts` gives for it (in
// order, 0: none) instead of being copied.
std::optional<AddedContent> carried_over(std::span<const std::uint8_t> bytes,
                                         const std::vector<std::uint32_t>& text_fonts,
                                         std::uint32_t& next_number, const ResourceNameTaken& taken) {
  const auto file = SavedPdf::read(bytes);
  if (!file) return std::nullopt;
  // The scratch document has one page, so page 0 holds everything made.
  const auto page = find_saved_page(*file, 0);
  if (!page) return std::nullopt;
  auto operators = page_content(*file, page->object.value);
  if (!operators) return std::nullopt;
  const auto tokens = read_content_tokens(*operators);
  if (!tokens) return std::nullopt;
  const std::map<std::string, std::uint32_t> saved_fonts = saved_font_names(*tokens, text_fonts);

  AddedContent out;
  ObjectCopier copier(*file, next_number, out.objects);
  std::map<std::string, std::string> renamed;  // the engine's names -> ours
  std::set<std::pair<std::string, std::string>> used;
  if (page->resources) {
    const auto resources = dictionary_of(*file, *page->resources);
    if (!resources) return std::nullopt;
    for (const auto& [key, value] : resources->entries) {
      const std::string category = without_slash(key);
      const auto entries = dictionary_of(*file, value);
      if (!entries) continue;  // a procedure set
      for (const auto& [written, item] : entries->entries) {
        const std::string name = without_slash(written);
        std::string ours;
        // Takes the first TvAdded number free in this category, both on the target page and among
        // names already given here. If the page holds TvAdded1 as a font, the first font becomes
        // TvAdded2.
        for (int n = 1;; ++n) {
          ours = fmt::format("TvAdded{}", n);
          if (!taken(category, ours) && !used.contains({category, ours})) break;
        }
        used.emplace(category, ours);
        // Operators name resources without their category, so a name used in two categories could
        // not be renamed unambiguously.
        if (!renamed.emplace(name, ours).second) return std::nullopt;  // one name in two categories
        // Only Font entries that map to a saved font become a plain reference to it; every other
        // entry is copied with its references renumbered.
        const auto saved = category == "Font" ? saved_fonts.find(name) : saved_fonts.end();
        out.resources[category][ours] =
            saved != saved_fonts.end() ? fmt::format("{} 0 R", saved->second) : copier.text(item);
      }
    }
  }
  // Runs after every resource has queued its references, so the whole referenced graph is copied
  // in one pass.
  if (!copier.finish()) return std::nullopt;

  std::size_t at = 0;
  for (const ContentToken& token : *tokens) {
    // Only name operands in the renamed map are replaced, by token offsets; all other bytes of the
    // operators are kept verbatim.
    if (token.kind != ContentToken::Kind::Operand || token.value.kind != PdfValue::Kind::Name) continue;
    const auto found = renamed.find(token.value.text);
    if (found == renamed.end()) continue;
    out.operators.append(*operators, at, token.value.begin - at);
    out.operators += "/" + found->second;
    at = token.value.end;
  }
  out.operators.append(*operators, at);
  return out;
}

}  // namespace

std::optional<AddedContent> added_content(const PdfiumLock& lock, const PdfiumApi& api,
                                          const PageContentEdits& edits, const AddedFontNames& fonts,
                                          SavedPlacedFonts& saved, std::uint32_t& next_number,
                                          const ResourceNameTaken& taken) {
  std::vector<std::uint32_t> text_fonts;  // the saved font of each text made, in order
  // An empty scratch document, so the engine writes only the added objects.
  LoadedDocument made(api, api.FPDF_CreateNewDocument(), "added objects", 0);
  if (!made.handle()) return std::nullopt;
  {
    PagePtr page(api.FPDFPage_New(made.handle(), 0, 612, 792), PageCloser{&api});
    if (!page) return std::nullopt;
    for (std::size_t i = 0; i < edits.added.size(); ++i) {
      // Changes to added objects are keyed after the page's existing objects: with 5 existing
      // objects, added[0] is change 5.
      const auto change = edits.changes.find(static_cast<std::uint32_t>(edits.objects.size() + i));
      const LoggedChange* changed = change == edits.changes.end() ? nullptr : &change->second;
      // A removed object is skipped before its font is recorded, so text_fonts stays one entry per
      // text object the engine writes.
      if (changed && changed->removed) continue;
      if (!make_object(lock, made, page.get(), edits.added[i], changed)) return std::nullopt;
      if (edits.added[i].kind != AddedObject::Kind::Text) continue;
      const std::string name = i < fonts.size() ? fonts[i] : std::string();
      // An unknown name or one not held by saved gives 0, which saved_font_names leaves out so the
      // font is copied.
      text_fonts.push_back(name.empty() ? 0 : saved.find(name).value_or(0));
    }
    // The page is closed at the end of this block, before the document is saved.
    if (!api.FPDFPage_GenerateContent(page.get())) return std::nullopt;
  }
  BufferWriter buffer;
  if (!save_engine_document(lock, made, buffer)) return std::nullopt;
  return carried_over(buffer.bytes(), text_fonts, next_number, taken);
}

std::string content_then_added(std::string_view content, const std::vector<ContentToken>& tokens,
                               std::string_view added) {
  // A Q with nothing open counts as unmatched; q left open at the end remain in open.
  std::size_t open = 0, unmatched = 0;
  for (const ContentToken& token : tokens) {
    if (token.kind != ContentToken::Kind::Operator) continue;
    if (token.value.text == "q") ++open;
    if (token.value.text == "Q") (open > 0 ? --open : ++unmatched);
  }
  std::string out;
  out.reserve(content.size() + added.size() + 4 * (open + unmatched) + 8);
  // For q Q Q q, unmatched is 1 and open is 1. Two q go before and two Q after: one pair encloses
  // the whole content, one q serves the stray Q, and one Q closes the q left open.
  for (std::size_t i = 0; i <= unmatched; ++i) out += "q\n";
  out.append(content);
  out += "\n";
  for (std::size_t i = 0; i <= open; ++i) out += "Q\n";
  out.append(added);
  return out;
}

}  // namespace tavorin::pdf
