/*
 * Answers requests on the page's scheme from files embedded in the program. The request path is
 * looked up among the embedded assets, the asset is decompressed on first use and cached as
 * GBytes, and finish_page_file wraps those bytes in a 200 response that sets the content type,
 * nosniff and no-cache, and adds the content-security policy for HTML. When TAVORIN_DEV_PAGE_DIR
 * is defined, every request goes to serve_dev_page_file with that folder instead. An unknown path
 * or a failed decompression is answered with a not-found error.
 */
#include "gtk/page_scheme.h"

#include <libsoup/soup.h>

#include <map>
#include <string>

#include "core/page_assets.h"
#include "gtk/object_ref.h"
#ifdef TAVORIN_DEV_PAGE_DIR
#include "gtk/dev_page_scheme.h"
#endif

namespace tavorin::shell {

namespace {

// Each file is decompressed once, on its first request, and kept for the
// rest of the run.
GBytes* asset_bytes(const EmbeddedAsset& asset) {
  // The keys are views of asset.path, so they hold only while the embedded asset table exists.
  static std::map<std::string_view, GBytes*> cache;
  if (auto found = cache.find(asset.path); found != cache.end()) return found->second;
  auto bytes = decompress_asset(asset);
  // A failed decompression is not cached, so it is tried again on the next request for that file.
  if (!bytes) return nullptr;
  // The vector is moved to the heap so GBytes can point at its data without copying; the free
  // function deletes it once the last GBytes reference is dropped.
  auto* owned = new std::vector<std::uint8_t>(std::move(*bytes));
  GBytes* shared = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned);
  cache.emplace(asset.path, shared);
  return shared;
}

}  // namespace

void finish_not_found(WebKitURISchemeRequest* request, const char* path) {
  g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page file: %s", path);
  webkit_uri_scheme_request_finish_error(request, error);
}

void serve_page_file(WebKitURISchemeRequest* request) {
#ifdef TAVORIN_DEV_PAGE_DIR
  serve_dev_page_file(request, TAVORIN_DEV_PAGE_DIR);
  return;
#endif
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request that has no path is looked up as "/".
  const EmbeddedAsset* asset = find_asset(embedded_assets(), path ? path : "/");
  GBytes* bytes = asset ? asset_bytes(*asset) : nullptr;
  if (!bytes) {
    finish_not_found(request, path ? path : "");
    return;
  }
  // Built once, on the first request that reaches here, from the embedded script hashes, and
  // reused for every later response.
  static const std::string policy = content_security_policy(embedded_script_hashes());
  finish_page_file(request, asset->path, bytes, policy);
}

void finish_page_file(WebKitURISchemeRequest* request, std::string_view path, GBytes* bytes,
                      const std::string& policy) {
  // The stream takes its own reference to the cached bytes, so the cache entry stays valid after
  // the response is gone.
  const auto stream = ObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  const auto response = ObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  // The header map replaces the one set_content_type fills, so the type goes in it too.
  // The response takes it over (set_http_headers).
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const std::string type(content_type_for(path));
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  // Only paths ending in ".html" get the policy header; every other file is sent without one.
  if (path.ends_with(".html")) {
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace tavorin::shell
