// The font commands: the fonts a document uses and what characters each is
// used for, the installed system fonts, reading a font file the user picked,
// and which characters of a text a font cannot show.
#include "args/command_args.h"
#include "commands/open_document.h"
#include "fonts/document_fonts.h"
#include "fonts/font_file_loading.h"
#include "fonts/font_repertoire.h"
#include "fonts/glyph_coverage.h"
#include "fonts/system_fonts.h"
#include "json/json_writer.h"
#include "protocol/command_table.h"
#include "text/code_points.h"

namespace tavorin::backend {
namespace {

// [{"name", "embedded"}] of `maxPages` pages from `firstPage` (0 when not
// given). The page reads many pages in pieces, so that the pictures it asks
// meanwhile are not held behind one long reading.
Answer document_fonts(AppState& state, std::uint32_t doc_id, std::uint32_t max_pages,
                      std::optional<std::uint32_t> first_page) {
  return query_open_document(
      state, doc_id,
      [&](pdf::OwnedDocument& document) {
        return pdf::list_document_fonts(document, max_pages, first_page.value_or(0));
      },
      [](const std::vector<pdf::DocumentFont>& fonts) -> Answer {
        json::JsonWriter out;
        out.begin_array();
        for (const auto& font : fonts) {
          out.begin_object()
              .field("name", std::string_view(font.name))
              .field("embedded", font.embedded)
              .end_object();
        }
        out.end_array();
        return JsonAnswer{out.take()};
      });
}

// {font name: its characters} of `maxPages` pages from `firstPage` (0 when
// not given), read in pieces as document_fonts is.
Answer font_repertoire(AppState& state, std::uint32_t doc_id, std::uint32_t max_pages,
                       std::optional<std::uint32_t> first_page) {
  return query_open_document(
      state, doc_id,
      [&](pdf::OwnedDocument& document) {
        return pdf::collect_font_repertoire(document, max_pages, first_page.value_or(0));
      },
      [](const pdf::FontRepertoire& repertoire) -> Answer {
        json::JsonWriter out;
        out.begin_object();
        for (const auto& [name, characters] : repertoire) out.field(name, std::string_view(characters));
        out.end_object();
        return JsonAnswer{out.take()};
      });
}

// The characters of `text` the font cannot show, as one string.
Answer missing_glyphs(std::vector<std::uint8_t> font, std::string text) {
  auto missing = fonts::font_code_points(font, text);
  if (!missing) return error_answer(missing.error());
  json::JsonWriter out;
  out.string(text::encode_utf8(*missing));
  return JsonAnswer{out.take()};
}

// [{"name", "style"?, "path", "cyrillic", "latin"}], one entry per family. Paths that
// are not UTF-8 never reach the list: the scan passes them over.
Answer list_system_fonts() {
  const auto fonts = fonts::scan_system_fonts();
  json::JsonWriter out(64 * fonts.size() + 2);
  out.begin_array();
  for (const auto& font : fonts) {
    out.begin_object().field("name", std::string_view(font.name));
    if (font.style) out.field("style", std::string_view(*font.style));
    out.field("path", std::string_view(font.path)).field("cyrillic", font.cyrillic);
    out.field("latin", font.latin).end_object();
  }
  out.end_array();
  return JsonAnswer{out.take()};
}

// {"name", "bytes"}: the whole font file, ready to be sent back with text.
Answer load_font(std::string path) {
  auto loaded = fonts::load_font_file(path);
  if (!loaded) return error_answer(loaded.error());
  json::JsonWriter out(loaded->name.size() + 32);
  out.begin_object()
      .field("name", std::string_view(loaded->name))
      .key("bytes")
      .byte_slot(std::move(loaded->bytes))
      .end_object();
  return json_answer(out);
}

const CommandRegistration kDocumentFonts{
    "document_fonts", make_command(document_fonts, arg::state, arg::u32("docId"), arg::u32("maxPages"),
                                   arg::optional_u32("firstPage"))};
const CommandRegistration kFontRepertoire{
    "font_repertoire", make_command(font_repertoire, arg::state, arg::u32("docId"), arg::u32("maxPages"),
                                    arg::optional_u32("firstPage"))};
const CommandRegistration kMissingGlyphs{
    "missing_glyphs", make_command(missing_glyphs, arg::bytes("font"), arg::string("text"))};
const CommandRegistration kListSystemFonts{"list_system_fonts", make_command(list_system_fonts)};
const CommandRegistration kLoadFont{"load_font", make_command(load_font, arg::string("path"))};

}  // namespace
}  // namespace tavorin::backend
