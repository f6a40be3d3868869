/*
 * Lists a page's clickable link areas under the PDFium lock. list_page_links opens the page and
 * enumerates its link annotations. For each one with a rectangle, link_target looks for a page or
 * address, using dest_page and action_uri. Rectangles are normalised and shifted by the page
 * origin.
 */
#include "navigation/page_links.h"

#include <algorithm>
#include <optional>

#include "document/page_access.h"
#include "engine/engine_text.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace tavorin::pdf {

namespace {

std::optional<std::uint32_t> dest_page(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_DEST dest) {
  if (!dest) return std::nullopt;
  const int page = api.FPDFDest_GetDestPageIndex(document, dest);
  if (page < 0) return std::nullopt;
  return static_cast<std::uint32_t>(page);
}

// The address of a URI action: NUL-terminated UTF-8 without further NULs,
// not blank.
std::optional<std::string> action_uri(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_ACTION action) {
  const std::vector<std::uint8_t> bytes = read_engine_bytes([&](void* buffer, unsigned long length) {
    return api.FPDFAction_GetURIPath(document, action, buffer, length);
  });
  // A result that does not end in a NUL byte is refused; the terminator is then cut off.
  if (bytes.empty() || bytes.back() != 0) return std::nullopt;
  std::string uri(bytes.begin(), bytes.end() - 1);
  if (uri.find('\0') != std::string::npos || !text::is_valid_utf8(uri)) return std::nullopt;
  if (text::is_blank(uri)) return std::nullopt;
  return uri;
}

std::optional<LinkTarget> link_target(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_LINK link) {
  // The action is tried first. A GoTo naming no page, a blank or invalid URI, or any other action
  // type falls through to the link's own /Dest. So /S /GoTo /D (nowhere) with a /Dest still links
  // to that page.
  if (FPDF_ACTION action = api.FPDFLink_GetAction(link)) {
    switch (api.FPDFAction_GetType(action)) {
      case engine_const::kActionGoTo:
        if (auto page = dest_page(api, document, api.FPDFAction_GetDest(document, action))) {
          return PageTarget{*page};
        }
        break;
      case engine_const::kActionUri:
        if (auto uri = action_uri(api, document, action)) return UriTarget{std::move(*uri)};
        break;
      default: break;
    }
  }
  if (auto page = dest_page(api, document, api.FPDFLink_GetDest(document, link))) {
    return PageTarget{*page};
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<PageLink>, CoreError> list_page_links(const OwnedDocument& owned,
                                                                std::uint32_t page_index) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  auto page = open_page(lock, document, page_index);
  // The error carries the requested index and the page count, e.g. NoSuchPage for index 4 of a
  // four-page document.
  if (!page) return std::unexpected(missing_page_error(page.error(), page_index, page_count(lock, document)));
  const PageOrigin origin = page_origin(api, page->get());

  std::vector<PageLink> links;
  int position = 0;
  FPDF_LINK link = nullptr;
  // Each enumerated link counts toward kMaxPageLinks, whether kept or skipped, so the cap bounds
  // the work and not just the result.
  for (std::size_t walked = 0; walked < kMaxPageLinks; ++walked) {
    if (!api.FPDFLink_Enumerate(page->get(), &position, &link) || !link) break;
    FS_RECTF rect{};
    if (!api.FPDFLink_GetAnnotRect(link, &rect)) continue;
    auto target = link_target(api, document.handle(), link);
    if (!target) continue;
    // Rect corners may come in either order. For example, [300 400 200 350] with origin (0, 36)
    // becomes x 200, y 314, width 100, height 50.
    const float left = std::min(rect.left, rect.right);
    const float right = std::max(rect.left, rect.right);
    const float bottom = std::min(rect.bottom, rect.top);
    const float top = std::max(rect.bottom, rect.top);
    links.push_back(
        PageLink{left - origin.x, bottom - origin.y, right - left, top - bottom, std::move(*target)});
  }
  return links;
}

}  // namespace tavorin::pdf
