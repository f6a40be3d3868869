// libFuzzer entry for the reading of a page's content as covers and object
// edits read it: any bytes as a content stream, read into tokens, objects
// and text shows (fonts of one and two bytes a code), then written again
// with covered glyphs and objects taken out, with objects moved,
// recoloured, given new text or removed, and without its unused font
// settings. None may crash, hang or read outside the bytes, and every
// content written again must be read again.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "page_content/content_fonts.h"
#include "page_content/content_lexer.h"
#include "page_content/content_objects.h"
#include "page_content/content_resource_names.h"
#include "page_content/covered_content.h"
#include "page_content/edited_content.h"
#include "page_content/text_glyphs.h"
#include "page_content/unused_font_settings.h"

namespace {

using namespace tavorin::pdf;

void must_read(const std::optional<std::string>& written) {
  if (written && !read_content_tokens(*written)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  (void)used_resource_names(content);
  must_read(without_unused_font_settings(content));
  const auto tokens = read_content_tokens(content);
  if (!tokens) return 0;

  // Resources by the first letter of a name: Im... pictures, Fm... forms, Sh... shadings;
  // fonts named C... are composite (two bytes a code), the others simple.
  ContentResources resources;
  resources.xobject = [](std::string_view name) {
    if (name.starts_with("Im")) return ContentResources::XObject::Image;
    if (name.starts_with("Fm")) return ContentResources::XObject::Form;
    return ContentResources::XObject::None;
  };
  resources.has_shading = [](std::string_view name) { return name.starts_with("Sh"); };
  ContentFont simple, composite;
  for (std::uint32_t code = 32; code < 127; ++code) simple.widths[code] = 250 + code % 7 * 100;
  simple.default_width = 500;
  composite.code_bytes = 2;
  composite.default_width = 1000;
  composite.widths[3] = 278;
  const ContentFontLookup fonts = [&](std::string_view name) -> const ContentFont* {
    if (name.starts_with("X")) return nullptr;  // a font that cannot be followed
    return name.starts_with("C") ? &composite : &simple;
  };

  const auto objects = content_objects(content, *tokens, resources);
  const auto shows = text_shows(content, *tokens, fonts);
  std::vector<EngineObject> engine;
  for (const ContentObject& object : objects)
    engine.push_back({static_cast<int>(object.kind), object.matrix, object.font_size});
  if (!objects_match(objects, engine)) std::abort();

  // Each object's fate and change from its place: every third kept, blanked
  // or removed; moved, recoloured, retexted, removed in turn.
  std::vector<CoveredFate> fates;
  std::map<std::size_t, ContentChange> changes;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    fates.push_back(static_cast<CoveredFate>(i % 3));
    ContentChange change;
    switch (i % 4) {
      case 0: change.transform = Matrix{1, 0, 0, 1, 10, -20}; break;
      case 1:
        change.fill = std::array<double, 3>{1, 0, 0};
        change.stroke_width = 2;
        change.state = "GS1";
        break;
      case 2:
        if (objects[i].kind == ContentObject::Kind::Text) change.text_codes = std::string("AB\0)", 4);
        break;
      default: change.removed = true; break;
    }
    changes[i] = change;
  }
  const std::vector<PdfRect> covers{{0, 0, 300, 300}, {-1e6f, 500, 1e6f, 510}};
  must_read(covered_content(content, *tokens, objects, engine, fates, shows, covers));
  must_read(covered_content(
      content, *tokens, objects, engine, fates, {}, {},
      [](std::string_view) { return std::optional<std::string>("<< >>"); },
      ContentDrawing{{2, 0, 0, 2, 5, 5}, {{0, "Fm9"}}}));
  must_read(edited_content(content, *tokens, objects, engine, changes, shows));
  must_read(edited_content(content, *tokens, objects, engine, changes));
  return 0;
}
