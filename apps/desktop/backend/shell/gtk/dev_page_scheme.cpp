/*
 * Serves the page from a folder on disk, request by request. dev_page_file maps the request path
 * to a file, which is read whole. An HTML file gets a content security policy from the SHA-256
 * hashes of the folder's .js and .mjs files, computed anew each time so edited scripts stay
 * allowed. Loading the HTML also gives the view a reload key.
 */
#include "gtk/dev_page_scheme.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "core/dev_page_folder.h"
#include "core/page_assets.h"
#include "gtk/page_scheme.h"

namespace tavorin::shell {

namespace {

namespace fs = std::filesystem;

// "sha256-<base64>" of every script in the folder, as the page build's
// embedding names the compiled-in ones.
std::vector<std::string> script_hashes(const fs::path& folder) {
  std::vector<std::string> hashes;
  std::error_code error;
  // A directory error ends the walk, and the hashes collected so far are still returned.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& file = it->path();
    if (!it->is_regular_file() || (file.extension() != ".js" && file.extension() != ".mjs")) continue;
    gchar* data = nullptr;
    gsize size = 0;
    // Unreadable files are skipped rather than failing the page.
    if (!g_file_get_contents(file.c_str(), &data, &size, nullptr)) continue;
    g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(data), static_cast<gssize>(size));
    g_free(data);
    // SHA-256 digests are 32 bytes, so the buffer fits exactly.
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_autofree gchar* base64 = g_base64_encode(digest, length);
    hashes.push_back(std::string("sha256-") + base64);
  }
  return hashes;
}

gboolean on_reload_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const bool ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  if (event->keyval != GDK_KEY_F5 && !(ctrl && (event->keyval == GDK_KEY_r || event->keyval == GDK_KEY_R)))
    return FALSE;
  webkit_web_view_reload_bypass_cache(WEBKIT_WEB_VIEW(widget));
  return TRUE;
}

void learn_reload_key(WebKitWebView* view) {
  // The data flag marks the view so the key handler is connected once, though each reload serves
  // the HTML again.
  if (!view || g_object_get_data(G_OBJECT(view), "tavorin-dev-reload")) return;
  g_object_set_data(G_OBJECT(view), "tavorin-dev-reload", GINT_TO_POINTER(1));
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_reload_key), nullptr);
}

}  // namespace

void serve_dev_page_file(WebKitURISchemeRequest* request, const fs::path& folder) {
  static bool told = false;
  // The folder is announced only on the first request.
  if (!told) std::fprintf(stderr, "tavorin: development build, the page is read from %s\n", folder.c_str());
  told = true;
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request without a path asks for the root.
  const auto file = dev_page_file(folder, path ? path : "/");
  gchar* data = nullptr;
  gsize size = 0;
  if (!file || !g_file_get_contents(file->c_str(), &data, &size, nullptr)) {
    const std::string where = std::string(path ? path : "") + " in " + folder.string();
    finish_not_found(request, where.c_str());
    return;
  }
  // The GBytes takes over the buffer g_file_get_contents allocated.
  g_autoptr(GBytes) bytes = g_bytes_new_take(data, size);
  std::string policy;
  if (file->extension() == ".html") {
    const auto hashes = script_hashes(folder);
    const std::vector<std::string_view> views(hashes.begin(), hashes.end());
    policy = content_security_policy(views);
    learn_reload_key(webkit_uri_scheme_request_get_web_view(request));
  }
  finish_page_file(request, file->string(), bytes, policy);
}

}  // namespace tavorin::shell
