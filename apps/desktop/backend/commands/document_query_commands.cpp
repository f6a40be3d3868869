// Read-only questions about an open document: document_meta,
// document_outline, document_signatures, page_text and page_rotations. Each holds the
// registry while the PDF layer reads, and writes its JSON after letting go.
#include <optional>

#include "args/command_args.h"
#include "args/structured_decoding.h"
#include "commands/open_document.h"
#include "document/page_rotations.h"
#include "json/json_writer.h"
#include "navigation/outline.h"
#include "properties/document_meta.h"
#include "properties/signature_list.h"
#include "protocol/command_table.h"
#include "search/page_text.h"

namespace tavorin::backend {
namespace {

// Always writes the key, with the string or with null, so an absent value stays visible to the
// reader rather than being left out.
void write_optional_string(json::JsonWriter& out, std::string_view key,
                           const std::optional<std::string>& value) {
  out.key(key);
  if (value) {
    out.string(*value);
  } else {
    out.null();
  }
}

// query_open_document passes what read_document_meta returns to the lambda, which writes every
// metadata field as a string in a fixed key order.
Answer document_meta(AppState& state, std::uint32_t doc_id) {
  return query_open_document(state, doc_id, pdf::read_document_meta,
                             [](const pdf::DocumentMeta& meta) -> Answer {
                               json::JsonWriter out;
                               out.begin_object()
                                   .field("title", meta.title)
                                   .field("author", meta.author)
                                   .field("subject", meta.subject)
                                   .field("keywords", meta.keywords)
                                   .field("creator", meta.creator)
                                   .field("producer", meta.producer)
                                   .field("created", meta.created)
                                   .field("modified", meta.modified)
                                   .field("version", meta.version)
                                   .end_object();
                               return JsonAnswer{out.take()};
                             });
}

Answer document_outline(AppState& state, std::uint32_t doc_id) {
  return query_open_document(state, doc_id, pdf::read_document_outline,
                             [](const std::vector<pdf::OutlineEntry>& entries) -> Answer {
                               // Reserves 64 bytes per entry plus 2 for the brackets.
                               json::JsonWriter out(64 * entries.size() + 2);
                               out.begin_array();
                               for (const pdf::OutlineEntry& entry : entries) {
                                 out.begin_object().field("title", entry.title);
                                 // An entry without a page leaves the page key out entirely
                                 // instead of writing null, unlike the signature fields.
                                 if (entry.page) out.field("page", *entry.page);
                                 out.field("depth", entry.depth).end_object();
                               }
                               out.end_array();
                               return JsonAnswer{out.take()};
                             });
}

Answer document_signatures(AppState& state, std::uint32_t doc_id) {
  return query_open_document(state, doc_id, pdf::list_document_signatures,
                             [](const std::vector<pdf::SignatureEntry>& entries) -> Answer {
                               json::JsonWriter out;
                               out.begin_array();
                               for (const pdf::SignatureEntry& entry : entries) {
                                 out.begin_object();
                                 write_optional_string(out, "reason", entry.reason);
                                 write_optional_string(out, "signedAt", entry.signed_at);
                                 out.end_object();
                               }
                               out.end_array();
                               return JsonAnswer{out.take()};
                             });
}

// The page index is captured by value for the reading step; an out-of-range page or other failure
// comes back inside the expected and becomes an error answer before any JSON is written.
Answer page_text(AppState& state, std::uint32_t doc_id, std::uint32_t page) {
  return query_open_document(
      state, doc_id,
      [page](const pdf::OwnedDocument& document) { return pdf::extract_page_text(document, page); },
      [](const std::expected<std::vector<pdf::TextPiece>, pdf::CoreError>& pieces) -> Answer {
        if (!pieces) return error_answer(pieces.error());
        json::JsonWriter out(128 * pieces->size() + 2);
        out.begin_array();
        for (const pdf::TextPiece& piece : *pieces) {
          out.begin_object()
              .field("x", piece.x)
              .field("y", piece.y)
              .field("width", piece.width)
              .field("height", piece.height)
              .field("text", piece.text)
              .key("glyphs")
              .begin_array();
          // Each glyph becomes a [left, right] pair or null, so the glyphs array keeps one slot
          // per glyph and stays aligned with the piece's text.
          for (const std::optional<pdf::GlyphSpan>& glyph : piece.glyphs) {
            if (glyph)
              out.begin_array().f32(glyph->left).f32(glyph->right).end_array();
            else
              out.null();
          }
          out.end_array().end_object();
        }
        out.end_array();
        return JsonAnswer{out.take()};
      });
}

// The own rotation of each listed page, in the order listed.
Answer page_rotations(AppState& state, std::uint32_t doc_id, std::vector<std::uint32_t> pages) {
  // The reading lambda captures pages by reference, which holds because it runs within this call.
  // Rotations come back in request order with repeats kept, so [3,2,1,0,2] answers five numbers.
  return query_open_document(
      state, doc_id, [&](const pdf::OwnedDocument& document) { return pdf::page_rotations(document, pages); },
      [](const std::expected<std::vector<std::uint32_t>, pdf::CoreError>& rotations) -> Answer {
        if (!rotations) return error_answer(rotations.error());
        // Four bytes per rotation fit a three-digit value such as 270 plus its comma.
        json::JsonWriter out(4 * rotations->size() + 2);
        out.begin_array();
        for (const std::uint32_t degrees : *rotations) out.uint(degrees);
        out.end_array();
        return JsonAnswer{out.take()};
      });
}

// Decodes the pages argument as a list in which each element must be a u32; a non-list value fails
// here and the command is rejected.
args::Decoded<std::vector<std::uint32_t>> decode_page_list(json::JsonRef value) {
  return args::decode_list(value, args::decode_u32);
}

// Each registration binds the handler's parameters in order: the app state first, then docId and
// any further named arguments.
const CommandRegistration kDocumentMeta{"document_meta",
                                        make_command(document_meta, arg::state, arg::u32("docId"))};
const CommandRegistration kDocumentOutline{"document_outline",
                                           make_command(document_outline, arg::state, arg::u32("docId"))};
const CommandRegistration kDocumentSignatures{
    "document_signatures", make_command(document_signatures, arg::state, arg::u32("docId"))};
const CommandRegistration kPageText{"page_text",
                                    make_command(page_text, arg::state, arg::u32("docId"), arg::u32("page"))};
// pages is given as a record argument with its own decoder because it is a list, not a single
// scalar.
const CommandRegistration kPageRotations{
    "page_rotations", make_command(page_rotations, arg::state, arg::u32("docId"),
                                   arg::record<std::vector<std::uint32_t>>("pages", decode_page_list))};

}  // namespace
}  // namespace tavorin::backend
