// search_text: every occurrence of a query in an open document; the pages
// read are kept for the next search of the document.
#include <array>

#include "args/command_args.h"
#include "args/structured_decoding.h"
#include "commands/open_document.h"
#include "json/json_writer.h"
#include "protocol/command_table.h"
#include "search/text_search.h"

namespace tavorin::backend {
namespace {

// {"matchCase": bool, "wholeWord": bool}, or the two booleans in that order.
args::Decoded<pdf::SearchOptions> decode_search_options(json::JsonRef value) {
  // Static, so the table is built once; its order is the order the array form must follow,
  // matchCase first, so [false,true] means case-insensitive, whole words only.
  static const std::array<args::Member<pdf::SearchOptions>, 2> kMembers = {
      args::member("matchCase", &pdf::SearchOptions::match_case, args::decode_bool),
      args::member("wholeWord", &pdf::SearchOptions::whole_word, args::decode_bool),
  };
  return args::decode_struct<pdf::SearchOptions>(value, "SearchOptions", kMembers);
}

Answer search_text(AppState& state, std::uint32_t doc_id, std::string query, pdf::SearchOptions options,
                   std::uint64_t limit) {
  return query_open_document(
      state, doc_id,
      [&](pdf::OwnedDocument& document) {
        // The page-text lock is held for the whole search, so searches run one at a time; kept
        // ties the shared cache to doc_id so only this document's pages are read from it and added
        // to it.
        auto texts = state.page_texts.lock();
        const pdf::KeptPageTexts kept{*texts, doc_id};
        return pdf::search_document_text(document, query, options, limit, &kept);
      },
      [](const std::vector<pdf::SearchHit>& hits) -> Answer {
        // The size argument grows with the hit count, 160 per hit plus 2: three hits give 482, no
        // hits give 2.
        json::JsonWriter out(160 * hits.size() + 2);
        out.begin_array();
        for (const pdf::SearchHit& hit : hits) {
          out.begin_object()
              .field("page", hit.page)
              .field("x", hit.x)
              .field("y", hit.y)
              .field("width", hit.width)
              .field("height", hit.height)
              .key("context")
              .string(hit.context)
              .end_object();
        }
        out.end_array();
        return JsonAnswer{out.take()};
      });
}

// Decoding happens before search_text runs, so a negative or fractional limit, or options of the
// wrong shape, are rejected without touching the document.
const CommandRegistration kSearchText{
    "search_text",
    make_command(search_text, arg::state, arg::u32("docId"), arg::string("query"),
                 arg::record<pdf::SearchOptions>("options", decode_search_options), arg::u64("limit"))};

}  // namespace
}  // namespace tavorin::backend
