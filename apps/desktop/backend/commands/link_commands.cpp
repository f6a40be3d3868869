// page_links, the link areas of a page, and open_external, which hands a
// web or mail address to the user's default program.
#include <string>

#include "args/command_args.h"
#include "commands/open_document.h"
#include "json/json_writer.h"
#include "navigation/page_links.h"
#include "protocol/command_table.h"
#include "system/default_handler.h"
#include "system/external_address.h"
#include "text/code_points.h"

namespace tavorin::backend {
namespace {

// The links as [{"x", "y", "width", "height", "target"}], or the error.
Answer page_links_answer(const std::expected<std::vector<pdf::PageLink>, pdf::CoreError>& links) {
  // When listing the links fails, that error is passed on as the answer and no JSON is built.
  if (!links) return error_answer(links.error());
  // Reserves about 96 bytes per link plus two for the brackets; e.g. three links reserve 290
  // bytes.
  json::JsonWriter out(96 * links->size() + 2);
  out.begin_array();
  for (const pdf::PageLink& link : *links) {
    out.begin_object()
        .field("x", link.x)
        .field("y", link.y)
        .field("width", link.width)
        .field("height", link.height)
        .key("target")
        .begin_object();
    // A target holds either a page or a URI, so anything that is not a PageTarget is read as a
    // UriTarget.
    if (const auto* target = std::get_if<pdf::PageTarget>(&link.target)) {
      out.field("kind", "page").field("page", target->page);
    } else {
      out.field("kind", "uri").key("uri").string(std::get<pdf::UriTarget>(link.target).uri);
    }
    out.end_object().end_object();
  }
  out.end_array();
  return JsonAnswer{out.take()};
}

Answer page_links(AppState& state, std::uint32_t doc_id, std::uint32_t page) {
  return query_open_document(
      state, doc_id, [&](pdf::OwnedDocument& document) { return pdf::list_page_links(document, page); },
      [](const std::expected<std::vector<pdf::PageLink>, pdf::CoreError>& links) {
        return page_links_answer(links);
      });
}

Answer open_external(std::string url) {
  const auto address = openable_external_address(url);
  if (!address) {
    const std::string shown(text::trim_white_space(url));
    return ErrorAnswer{pdf::CommandError{"такие ссылки не открываются: " + shown, pdf::kUnsupportedKind}};
  }
  // Only an address that openable_external_address accepted reaches the handler; a launch failure
  // becomes an io error carrying the launcher's text.
  if (auto opened = open_with_default_handler(*address); !opened) {
    return error_answer(pdf::CoreError::io_text(opened.error()));
  }
  // On success the answer is JSON null; nothing waits for the program.
  return JsonAnswer{"null"};
}

const CommandRegistration kPageLinks{
    "page_links", make_command(page_links, arg::state, arg::u32("docId"), arg::u32("page"))};
const CommandRegistration kOpenExternal{"open_external", make_command(open_external, arg::string("url"))};

}  // namespace
}  // namespace tavorin::backend
