// Placing text: new text in a chosen font (add_text), and an existing text
// line set again in another font (retype_text). Both change the open
// document at once and answer the new object's index.
#include "args/command_args.h"
#include "args/font_input.h"
#include "commands/open_document.h"
#include "live_edits/text_placing.h"
#include "protocol/command_table.h"

namespace tavorin::backend {
namespace {

Answer index_answer(const std::expected<std::uint32_t, pdf::CoreError>& index) {
  if (!index) return error_answer(index.error());
  return JsonAnswer{std::to_string(*index)};
}

Answer add_text(AppState& state, std::uint32_t doc_id, std::uint32_t page_index, std::string text,
                pdf::TextFont font, float size_pt, float x, float y, std::array<std::uint8_t, 3> color) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) {
    return index_answer(pdf::add_text(document, page_index, text, font, size_pt, x, y, color));
  });
}

Answer retype_text(AppState& state, std::uint32_t doc_id, std::uint32_t page_index, std::uint32_t object,
                   std::string text, pdf::TextFont font) {
  return with_open_document(state, doc_id, [&](pdf::OwnedDocument& document) {
    return index_answer(pdf::retype_text(document, page_index, object, text, font));
  });
}

auto font_input(std::string_view key) { return arg::record<pdf::TextFont>(key, args::decode_font_input); }

const CommandRegistration kAddText{
    "add_text",
    make_command(add_text, arg::state, arg::u32("docId"), arg::u32("pageIndex"), arg::string("text"),
                 font_input("font"), arg::f32("sizePt"), arg::f32("x"), arg::f32("y"), arg::color("color"))};
const CommandRegistration kRetypeText{
    "retype_text", make_command(retype_text, arg::state, arg::u32("docId"), arg::u32("pageIndex"),
                                arg::u32("object"), arg::string("text"), font_input("font"))};

}  // namespace
}  // namespace tavorin::backend
