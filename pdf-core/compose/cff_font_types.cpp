/*
 * Finds the CIDFontType2 fonts of a just-saved file whose /FontFile2 program is one of the given
 * fingerprints and holds CFF outlines, and relabels them in one incremental update as CIDFontType0
 * fonts with a /FontFile3 CFF program. retype_cff_fonts walks every object number below the
 * trailer's /Size. For each candidate font, retype checks the map, the descriptor, the program and
 * its outlines. It then puts the new program, descriptor and font texts into a shared Update map
 * keyed by object number, which is appended once, after the walk, and only when it is not empty.
 */
#include "compose/cff_font_types.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>

#include "compose/update_object_text.h"
#include "files/deflated.h"
#include "files/saved_pdf_objects.h"
#include "files/saved_pdf_streams.h"
#include "fonts/cff_outlines.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;
using Update = std::map<std::uint32_t, std::pair<std::uint32_t, std::string>>;

bool is_name(const PdfValue* value, std::string_view name) {
  return value && value->kind == Kind::Name && value->text == name;
}

// The object a dictionary entry refers to, when it is a dictionary (or a
// stream, with `stream`).
std::optional<PdfObject> referred(const SavedPdf& file, const PdfValue* entry, bool stream) {
  if (!entry || entry->kind != Kind::Reference) return std::nullopt;
  auto object = file.object(entry->object);
  if (!object || object->value.kind != Kind::Dictionary || object->is_stream != stream) return std::nullopt;
  return object;
}

// The new versions of the CID font `font`, its descriptor and its program
// when it is one to rewrite.
bool retype(const SavedPdf& file, const PdfObject& font, std::span<const std::uint64_t> programs,
            Update& update) {
  const PdfValue* map = font.value.find("CIDToGIDMap");
  // The font loses its /CIDToGIDMap below, so only an absent or /Identity map, where CIDs already
  // equal glyph numbers, keeps its glyphs.
  if (map && !is_name(map, "Identity")) return false;
  const auto descriptor = referred(file, font.value.find("FontDescriptor"), false);
  // A descriptor that already has /FontFile3 is left alone.
  if (!descriptor || descriptor->value.find("FontFile3")) return false;
  const auto program = referred(file, descriptor->value.find("FontFile2"), true);
  if (!program) return false;
  const auto data = decoded_stream(file, *program);
  if (!data) return false;
  const fonts::Bytes bytes(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
  // Only programs whose fingerprint the caller listed are rewritten; any other CIDFontType2 font
  // stays as the engine wrote it.
  if (std::find(programs.begin(), programs.end(), fonts::program_print(bytes)) == programs.end())
    return false;
  const auto outlines = fonts::cff_outlines(bytes);
  if (!outlines || !outlines->cids_are_glyph_numbers) return false;
  // Every check comes before the first write to `update`, so a font refused at any step adds
  // nothing to it.
  const auto packed = deflated(outlines->table);
  if (!packed) return false;

  // The CFF program keeps the TrueType program's object number and generation, so the /FontFile3
  // reference built below points at the rewritten stream.
  update[program->number] = {program->generation,
                             stream_object(*packed, "/Subtype /CIDFontType0C /Filter /FlateDecode ")};
  DictionaryText descriptor_text(file, descriptor->value);
  const std::string reference = fmt::format("{} {} R", program->number, program->generation);
  descriptor_text.remove("FontFile2");
  descriptor_text.set("FontFile3", reference);
  update[descriptor->number] = {descriptor->generation, descriptor_text.text()};
  DictionaryText font_text(file, font.value);
  font_text.set("Subtype", "/CIDFontType0");
  font_text.remove("CIDToGIDMap");
  update[font.number] = {font.generation, font_text.text()};
  return true;
}

}  // namespace

std::size_t retype_cff_fonts(std::vector<std::uint8_t>& bytes, std::span<const std::uint64_t> programs) {
  if (programs.empty()) return 0;
  const auto file = SavedPdf::read(bytes);
  if (!file || file->trailer().find("Encrypt")) return 0;
  const PdfValue* size = file->trailer().find("Size");
  if (!size || !size->number() || *size->number() < 1) return 0;
  // Object numbers 1 to /Size - 1 are walked, and the count is capped so that a huge /Size cannot
  // overflow the cast or make the loop run without end.
  const auto count = static_cast<std::uint32_t>(std::min(*size->number(), 8388607.0));
  Update update;
  std::size_t rewritten = 0;
  for (std::uint32_t number = 1; number < count; ++number) {
    if (!file->in_use(number)) continue;
    const auto object = file->object(number);
    if (!object || object->is_stream || object->value.kind != Kind::Dictionary) continue;
    if (!is_name(object->value.find("Subtype"), "CIDFontType2")) continue;
    if (retype(*file, *object, programs, update)) ++rewritten;
  }
  // All fonts go into a single appended update; with no match, `bytes` is left unchanged.
  if (!update.empty()) append_update(bytes, *file, update);
  return rewritten;
}

}  // namespace tavorin::pdf
