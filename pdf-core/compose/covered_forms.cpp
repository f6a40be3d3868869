/*
 * Records which objects inside form XObjects lie under a cover while the page is open, then writes
 * those forms again as new objects of the saved file's update. note_form_under walks the engine's
 * form objects recursively and fills a CoveredForm tree: blanked text, pictures that reach past a
 * cover, and the nested forms a cover touches. covered_stream reads a content stream with the
 * lexer and gives up unless its objects line up with that record. It then gives each touched
 * nested form and each cut picture a copy under a fresh XObject name and rewrites the content
 * without covered glyphs. write_covered_form wraps this for one form: it picks the resources,
 * rewrites the stream dictionary and deflates the new content, and collects in `replaced` the
 * originals the copies stand for.
 */
#include "compose/covered_forms.h"

#include <fmt/format.h>

#include <algorithm>

#include "compose/covered_pictures.h"
#include "compose/unused_resources.h"
#include "compose/update_object_text.h"
#include "engine/engine_matrix.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_streams.h"
#include "objects/object_bounds.h"
#include "page_content/content_fonts.h"
#include "page_content/content_lexer.h"
#include "page_content/text_glyphs.h"

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;
using Kind = PdfValue::Kind;

// The entry of `dictionary` under `name` as the content names it (the
// dictionary's keys may spell it with escapes).
const PdfValue* named(const PdfValue& dictionary, std::string_view name) {
  // A linear scan that returns the first entry whose decoded key equals `name`.
  for (const auto& [key, value] : dictionary.entries) {
    if (decoded_pdf_name(key) == name) return &value;
  }
  // Null when no key decodes to `name`, which every caller treats as a missing resource.
  return nullptr;
}

// The keys of a marked-content property list that carry text; inline_properties removes them from
// property lists that a covered stream refers to.
constexpr const char* kTextProperties[] = {"ActualText", "Alt", "E"};

// A form's /Matrix, identity when it has none or it cannot be read.
Matrix form_matrix(const PdfObject& stream) {
  const PdfValue* value = stream.value.find("Matrix");
  // A missing entry, a non-array or an array of any length but six all fall back to the identity.
  if (!value || value->kind != Kind::Array || value->items.size() != 6) return {};
  double m[6];
  for (std::size_t i = 0; i < 6; ++i) {
    const auto number = value->items[i].number();
    // A single non-number item makes the whole matrix fall back, never a half-read one.
    if (!number) return {};
    m[i] = *number;
  }
  return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

// The entries of a dictionary's text, for `stream_object`.
std::string entries_of(const std::string& dictionary_text) {
  // Strips the two leading "<<" and two trailing ">>" characters; "<</A 1>>" gives "/A 1 ". The
  // trailing space lets the caller append "/Filter /FlateDecode " directly.
  std::string inner = dictionary_text.substr(2, dictionary_text.size() - 4);
  return inner.empty() ? inner : inner + " ";
}

}  // namespace

// Recursive: a nested form counts when anything in it, at any depth, is covered.
bool CoveredForm::covered() const {
  return !pictures.empty() || text_covered() ||
         std::any_of(forms.begin(), forms.end(), [](const auto& form) { return form.second.covered(); });
}

bool CoveredForm::text_covered() const {
  // Any fate other than Kept counts as covered text, here or in a nested form.
  return std::any_of(fates.begin(), fates.end(),
                     [](CoveredFate fate) { return fate != CoveredFate::Kept; }) ||
         std::any_of(forms.begin(), forms.end(), [](const auto& form) { return form.second.text_covered(); });
}

EngineObject engine_object(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  EngineObject engine;
  // A null object yields a default EngineObject; the matrix and font size stay default when the
  // engine cannot report them, and the font size is asked only of text.
  if (!object) return engine;
  engine.type = api.FPDFPageObj_GetType(object);
  FS_MATRIX m{};
  if (api.FPDFPageObj_GetMatrix(object, &m)) engine.matrix = to_double(engine_matrix(m));
  float size = 0;
  if (engine.type == ec::kPageObjText && api.FPDFTextObj_GetFontSize(object, &size)) engine.font_size = size;
  return engine;
}

void note_form_under(const PdfiumApi& api, FPDF_PAGEOBJECT form, const Matrix& parent_to_page,
                     const PdfRect& rect, CoveredForm& record, int depth) {
  // The depth guard bounds recursion through nested forms; anything not a form object is ignored.
  if (depth > kDeepestCoveredText || api.FPDFPageObj_GetType(form) != ec::kPageObjForm) return;
  // A failing count (negative) is treated as zero objects.
  const int count = std::max(0, api.FPDFFormObj_CountObjects(form));
  // Only the first call fills the objects and to_page, so later calls for other cover rectangles
  // add their findings to the same record.
  if (record.objects.empty()) {
    // The form's own matrix first, then the parent's space to the page.
    record.to_page = engine_object(api, form).matrix.then(parent_to_page);
    for (int i = 0; i < count; ++i) {
      record.objects.push_back(
          engine_object(api, api.FPDFFormObj_GetObject(form, static_cast<unsigned long>(i))));
    }
    record.fates.assign(record.objects.size(), CoveredFate::Kept);
  }
  // Indices into fates, pictures and forms must match the engine's order, so a form whose object
  // count changed since the record was filled is left alone.
  if (record.objects.size() != static_cast<std::size_t>(count)) return;
  const EngineMatrix to_page = to_float(record.to_page);
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT child = api.FPDFFormObj_GetObject(form, static_cast<unsigned long>(i));
    if (!child) continue;
    const auto corners = page_object_corners(api, child);
    // Children whose corners cannot be read are skipped; the others are carried to page space and
    // their bounding box must overlap the rectangle strictly.
    if (!corners || !overlaps_strictly(box_around(transform_corners(*corners, to_page)), rect)) continue;
    const int type = api.FPDFPageObj_GetType(child);
    const auto index = static_cast<std::uint32_t>(i);
    if (type == ec::kPageObjText) {
      record.fates[index] = CoveredFate::Blanked;
    } else if (type == ec::kPageObjImage) {
      record.pictures.insert(index);
    } else if (type == ec::kPageObjForm) {
      // operator[] creates the nested record on first touch; the child's parent space is this
      // form's to_page.
      note_form_under(api, child, record.to_page, rect, record.forms[index], depth + 1);
    }
  }
}

// No new name is added to the dictionary, so the counter is left one past the name returned, so
// that later calls for the same stream never repeat it: starting at 1 with TvCover1 taken, it
// returns TvCover2 and leaves the counter at 3.
std::string free_xobject_name(const SavedPdf& file, const PdfValue* xobjects, int& counter) {
  const auto names = dictionary_of(file, xobjects);
  for (;; ++counter) {
    std::string name = fmt::format("TvCover{}", counter);
    if (!names || !named(*names, name)) {
      ++counter;
      return name;
    }
  }
}

std::optional<CoveredStream> covered_stream(const SavedPdf& file, const std::string& content,
                                            const PdfValue* resources, const Matrix& start,
                                            const Matrix& to_page, const std::vector<EngineObject>& engine,
                                            const std::vector<CoveredFate>& fates,
                                            const std::map<std::uint32_t, CoveredForm>& forms,
                                            const std::set<std::uint32_t>& pictures,
                                            const std::vector<PdfRect>& covers, const NewObject& new_object) {
  const auto tokens = read_content_tokens(content);
  // Unreadable content means the stream is not rewritten at all.
  if (!tokens) return std::nullopt;

  const auto dictionary = dictionary_of(file, resources);
  const PdfValue* xobject_entry = dictionary ? dictionary->find("XObject") : nullptr;
  const auto xobjects = dictionary_of(file, xobject_entry);
  const auto shadings = dictionary ? dictionary_of(file, dictionary->find("Shading")) : std::nullopt;
  // The stream an XObject name stands for.
  auto xobject_stream = [&](std::string_view name) -> std::optional<PdfObject> {
    const PdfValue* entry = xobjects ? named(*xobjects, name) : nullptr;
    // Only indirect references to streams resolve; a direct or non-stream entry counts as no
    // XObject.
    if (!entry || entry->kind != Kind::Reference) return std::nullopt;
    auto object = file.object(entry->object);
    if (!object || !object->is_stream) return std::nullopt;
    return object;
  };
  ContentResources names;
  // The subtype decides how content_objects counts each Do, so that its object list can match the
  // engine's.
  names.xobject = [&](std::string_view name) {
    const auto object = xobject_stream(name);
    if (!object) return ContentResources::XObject::None;
    const PdfValue* subtype = object->value.find("Subtype");
    if (subtype && subtype->kind == Kind::Name && subtype->text == "Image")
      return ContentResources::XObject::Image;
    if (subtype && subtype->kind == Kind::Name && subtype->text == "Form")
      return ContentResources::XObject::Form;
    return ContentResources::XObject::None;
  };
  names.has_shading = [&](std::string_view name) { return shadings && named(*shadings, name) != nullptr; };

  const auto objects = content_objects(content, *tokens, names, start);
  // Every later index into engine, fates, forms and pictures relies on this match; any mismatch
  // abandons the rewrite.
  if (!objects_match(objects, engine)) return std::nullopt;

  CoveredStream out;
  ContentDrawing drawing{to_page, {}};
  // One counter serves forms and pictures alike, so their new names never collide within this
  // stream.
  int counter = 1;
  for (const auto& [index, form] : forms) {
    // Skipped when nothing inside is covered, or when the form draw itself is no longer Kept.
    if (!form.covered() || index >= fates.size() || fates[index] != CoveredFate::Kept) continue;
    const ContentObject& object = objects[index];
    // A form record at an index where the content draws no form means the two readings disagree,
    // so the whole stream is abandoned.
    if (object.kind != ContentObject::Kind::Form) return std::nullopt;
    const auto stream = xobject_stream(decoded_pdf_name((*tokens)[object.first_token].value.text));
    if (!stream) return std::nullopt;
    const auto copy = write_covered_form(file, *stream, form, resources, covers, new_object, out.replaced);
    if (!copy) return std::nullopt;
    // Once the copy is written, the original is marked replaced and the content draws the copy
    // under its new name.
    out.replaced.insert(stream->number);
    std::string name = free_xobject_name(file, xobject_entry, counter);
    drawing.renamed[index] = name;
    out.xobjects.emplace_back(std::move(name), *copy);
  }

  // A picture is cut once for all its draws that cover the same pixels of
  // it (and of its masks); a draw that cannot be cut is not tried again.
  std::map<std::pair<std::uint32_t, std::string>, std::optional<std::string>> cut;
  std::map<std::uint32_t, std::string> first_cut;  // by picture: the name of its first copy
  for (const std::uint32_t index : pictures) {
    if (index >= fates.size() || fates[index] != CoveredFate::Kept) continue;
    const ContentObject& object = objects[index];
    if (object.kind != ContentObject::Kind::Image) continue;
    const Matrix image_to_page = object.matrix.then(to_page);
    std::optional<std::string> copy;
    // An inline picture is a single token, so its first and last tokens coincide.
    if (object.first_token == object.last_token) {
      // An inline picture: the content draws its copy by name instead.
      const auto spaces = dictionary ? dictionary_of(file, dictionary->find("ColorSpace")) : std::nullopt;
      copy = painted_inline_picture(file, content, (*tokens)[object.first_token], spaces ? &*spaces : nullptr,
                                    image_to_page, covers);
      if (!copy) continue;  // nothing under a cover wholly, or samples not read: the picture stays
      std::string name = free_xobject_name(file, xobject_entry, counter);
      drawing.renamed[index] = name;
      out.xobjects.emplace_back(std::move(name), new_object(*copy));
      continue;
    }
    const auto stream = xobject_stream(decoded_pdf_name((*tokens)[object.first_token].value.text));
    if (!stream) continue;
    // Two draws of one picture that cover the same pixels share a key and so one copy; a failed
    // cut is stored as an empty name and not tried again.
    const auto key = std::pair{stream->number, painted_picture_key(file, *stream, image_to_page, covers)};
    auto made = cut.find(key);
    if (made == cut.end()) {
      std::optional<std::string> name;
      if (const auto painted = painted_picture(file, *stream, image_to_page, covers, new_object)) {
        out.replaced.insert(stream->number);
        // Its masks too, which the copy may draw copies of instead.
        for (const char* mask_key : {"SMask", "Mask"}) {
          const PdfValue* mask = stream->value.find(mask_key);
          if (mask && mask->kind == Kind::Reference) out.replaced.insert(mask->object);
        }
        name = free_xobject_name(file, xobject_entry, counter);
        out.xobjects.emplace_back(*name, new_object(*painted));
        first_cut.emplace(stream->number, *name);
      }
      made = cut.emplace(key, name).first;
    }
    // Nothing under a cover wholly, or samples not read: the picture stays.
    if (made->second) drawing.renamed[index] = *made->second;
  }
  // A draw of a cut picture through a flat matrix shows nothing of it, yet
  // would keep the original in the file: it draws the copy as well.
  for (std::uint32_t index = 0; index < objects.size() && !first_cut.empty(); ++index) {
    const ContentObject& object = objects[index];
    if (object.kind != ContentObject::Kind::Image || object.first_token == object.last_token ||
        drawing.renamed.contains(std::size_t{index}) || index >= fates.size() ||
        fates[index] != CoveredFate::Kept) {
      continue;
    }
    // A zero determinant marks the flat matrix; any other draw keeps its own outcome.
    if (object.matrix.determinant() != 0) continue;
    const auto stream = xobject_stream(decoded_pdf_name((*tokens)[object.first_token].value.text));
    const auto copy = stream ? first_cut.find(stream->number) : first_cut.end();
    if (copy != first_cut.end()) drawing.renamed[index] = copy->second;
  }

  const auto font_names = dictionary ? dictionary_of(file, dictionary->find("Font")) : std::nullopt;
  std::map<std::string, std::optional<ContentFont>, std::less<>> fonts;
  // Fonts are looked up by name once, failures included, and an unreadable font yields null.
  const ContentFontLookup lookup = [&](std::string_view name) -> const ContentFont* {
    auto font = fonts.find(name);
    if (font == fonts.end()) {
      const PdfValue* entry = font_names ? named(*font_names, name) : nullptr;
      font = fonts.emplace(std::string(name), entry ? read_content_font(file, *entry) : std::nullopt).first;
    }
    return font->second ? &*font->second : nullptr;
  };
  const auto shows = text_shows(content, *tokens, lookup, start);

  const auto properties = dictionary ? dictionary_of(file, dictionary->find("Properties")) : std::nullopt;
  // An unresolvable property list reads as "<<>>"; one carrying none of the text keys yields
  // nothing; otherwise its text is returned without those keys.
  const NamedProperties inline_properties = [&](std::string_view name) -> std::optional<std::string> {
    const PdfValue* entry = properties ? named(*properties, name) : nullptr;
    const auto properties_of = dictionary_of(file, entry);
    if (!properties_of) return "<<>>";
    DictionaryText text(file, *properties_of);
    bool carries = false;
    for (const char* key : kTextProperties) {
      if (properties_of->find(key)) {
        carries = true;
        text.remove(key);
      }
    }
    if (!carries) return std::nullopt;
    return text.text();
  };
  auto written =
      covered_content(content, *tokens, objects, engine, fates, shows, covers, inline_properties, drawing);
  if (!written) return std::nullopt;
  out.content = std::move(*written);
  return out;
}

std::optional<std::uint32_t> write_covered_form(const SavedPdf& file, const PdfObject& stream,
                                                const CoveredForm& record, const PdfValue* inherited,
                                                const std::vector<PdfRect>& covers,
                                                const NewObject& new_object,
                                                std::set<std::uint32_t>& replaced) {
  const auto content = decoded_stream(file, stream);
  // A stream that cannot be decoded leaves the form without a copy.
  if (!content) return std::nullopt;
  const PdfValue* own = stream.value.find("Resources");
  // The form's own /Resources take precedence; the inherited ones are used only when it names
  // none.
  const PdfValue* resources = own ? own : inherited;
  const auto covered =
      covered_stream(file, *content, resources, form_matrix(stream), record.to_page, record.objects,
                     record.fates, record.forms, record.pictures, covers, new_object);
  if (!covered) return std::nullopt;

  DictionaryText dictionary(file, stream.value);
  // These entries describe the old encoded bytes; the new stream gets its own Flate filter below.
  for (const char* key : {"Length", "Filter", "DecodeParms", "DL"}) dictionary.remove(key);
  // The originals behind copies made inside this form go to the caller's set too.
  replaced.insert(covered->replaced.begin(), covered->replaced.end());
  // The copy names only what it draws (the copies of the forms inside it
  // among them, under names of its own), so it reaches no original it took
  // covered parts out of; resources it borrowed are written into it.
  if (resources) {
    AddedNames added;
    // Each copy is entered under XObject as an indirect reference to its new object number.
    for (const auto& [name, number] : covered->xobjects)
      added["XObject"].emplace_back(name, fmt::format("{} 0 R", number));
    dictionary.set("Resources", resources_for(file, resources, covered->content, added));
  }
  const auto packed = deflated(covered->content, 1);
  if (!packed) return std::nullopt;
  // The kept dictionary entries plus the Flate filter head the new stream; new_object answers its
  // number.
  return new_object(stream_object(*packed, entries_of(dictionary.text()) + "/Filter /FlateDecode "));
}

}  // namespace tavorin::pdf
