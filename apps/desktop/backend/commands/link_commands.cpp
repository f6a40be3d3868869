// page_links, the link areas of a page, and open_external, which hands a
// web or mail address to the user's default program.
#include <algorithm>
#include <array>
#include <string>

#include "commands/open_document.h"
#include "json/json_writer.h"
#include "navigation/page_links.h"
#include "protocol/command_table.h"
#include "system/default_handler.h"
#include "text/code_points.h"
#include "text/percent_escape.h"
#include "text/unicode.h"

namespace tavorin::backend {
namespace {

// The links as [{"x", "y", "width", "height", "target"}], or the error.
Answer page_links_answer(const std::expected<std::vector<pdf::PageLink>, pdf::CoreError>& links) {
  if (!links) return error_answer(links.error());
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

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Web and mail addresses with something after the scheme, and nothing that
// could cut or split the address on its way to the program (NUL, line breaks
// and other control characters).
bool is_openable_address(std::string_view address) {
  for (char c : address) {
    if (text::is_control_char(static_cast<unsigned char>(c))) return false;
  }
  constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "mailto:"};
  for (std::string_view scheme : kSchemes) {
    if (address.size() > scheme.size() && starts_with_ignoring_ascii_case(address, scheme)) return true;
  }
  return false;
}

// `text` with its percent escapes decoded, again while that changes it (a
// few rounds), so an escape hidden in an escape counts as what it becomes.
std::string fully_decoded(std::string_view text) {
  std::string current(text);
  for (int round = 0; round < 4; ++round) {
    std::string decoded;
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (const auto byte = text::percent_escape_at(current, i)) {
        decoded += *byte;
        i += 2;
      } else {
        decoded += current[i];
      }
    }
    if (decoded == current) break;
    current = std::move(decoded);
  }
  return current;
}

// Whether a mail address asks the mail program to attach a file ("attach"
// or "attachment" among its parameters, in any letter case, escaped or
// not): a link in a document could send a local file away that way.
bool mail_address_attaches_files(std::string_view address) {
  if (!starts_with_ignoring_ascii_case(address, "mailto:")) return false;
  const std::string decoded = fully_decoded(address.substr(7));
  const auto query = decoded.find('?');
  if (query == std::string::npos) return false;
  std::string_view rest = std::string_view(decoded).substr(query + 1);
  while (true) {
    const auto end = rest.find_first_of("?&;");
    std::string_view name = rest.substr(0, std::min(end, rest.find('=')));
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name.size() >= 6 && starts_with_ignoring_ascii_case(name, "attach") &&
        (name.size() == 6 ||
         (name.size() == 10 && starts_with_ignoring_ascii_case(name.substr(6), "ment")))) {
      return true;
    }
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

Answer open_external(std::string url) {
  const std::string address(text::trim_white_space(url));
  if (!is_openable_address(address) || mail_address_attaches_files(address)) {
    return ErrorAnswer{pdf::CommandError{"такие ссылки не открываются: " + address, pdf::kUnsupportedKind}};
  }
  if (auto opened = open_with_default_handler(address); !opened) {
    return error_answer(pdf::CoreError::io_text(opened.error()));
  }
  return JsonAnswer{"null"};
}

const CommandRegistration kPageLinks{
    "page_links", make_command(page_links, arg::state, arg::u32("docId"), arg::u32("page"))};
const CommandRegistration kOpenExternal{"open_external", make_command(open_external, arg::string("url"))};

}  // namespace
}  // namespace tavorin::backend
