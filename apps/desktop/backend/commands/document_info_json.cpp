/*
 * Builds the open-document answer in one JsonWriter pass: an outer object with docId and an info
 * object, then one object per summary page, closing info and the outer object last.
 */
#include "commands/document_info_json.h"

#include "json/json_writer.h"

namespace tavorin::backend {

std::string document_info_json(std::uint32_t doc_id, const pdf::DocumentSummary& summary) {
  // Size hint of 128 bytes plus 64 per page, e.g. 10 pages reserve 768.
  json::JsonWriter out(128 + summary.pages.size() * 64);
  out.begin_object().field("docId", doc_id).key("info").begin_object();
  out.field("label", std::string_view(summary.label))
      .field("byteLen", summary.byte_len)
      .field("pageCount", summary.page_count)
      .key("pages")
      .begin_array();
  for (const pdf::PageInfo& page : summary.pages) {
    out.begin_object()
        .field("index", page.index)
        .field("widthPt", page.width_pt)
        .field("heightPt", page.height_pt)
        .key("rotationDeg");
    // A rotation not read yet is written as null, never as 0.
    if (page.rotation_deg) {
      out.uint(*page.rotation_deg);
    } else {
      out.null();
    }
    out.end_object();
  }
  out.end_array().field("hasForm", summary.has_form).end_object().end_object();
  return out.take();
}

}  // namespace tavorin::backend
