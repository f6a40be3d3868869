/*
 * Builds the WebKit context that page views share. Web data goes to a data manager in private
 * folders under the application's data and cache directories, or to an ephemeral one when those
 * cannot be had. It also registers the page and IPC URI schemes and the web-extension folder, and
 * adds a handler that cancels every download. Under automation it also allows WebDriver control
 * and hands each requested view to the shell.
 */
#include "gtk/web_context.h"

#include <string>

#include "core/app_config.h"
#include "gtk/ipc_handler.h"
#include "gtk/page_scheme.h"
#include "gtk/shell_app.h"
#include "identity/app_folders.h"
#include "identity/private_dirs.h"
#include "platform/platform_values.h"
#include "shell_version.h"

namespace tavorin::shell {

namespace {

// Local storage and the other web data live in the application's data
// folder, the web cache in its cache folder; without a home folder the
// data lasts for this run only.
ObjectRef<WebKitWebsiteDataManager> create_data_manager() {
  using Manager = ObjectRef<WebKitWebsiteDataManager>;
  auto data = platform::application_support_dir();
  auto cache = platform::cache_dir();
  // A missing or uncreatable folder falls back to memory-only storage instead of failing, so such
  // a run still works but keeps nothing.
  if (!data || !cache) return Manager::adopt(webkit_website_data_manager_new_ephemeral());
  const auto data_dir = *data / "webdata";
  const auto cache_dir = *cache / "webcache";
  if (!platform::create_private_dirs(data_dir) || !platform::create_private_dirs(cache_dir)) {
    return Manager::adopt(webkit_website_data_manager_new_ephemeral());
  }
  return Manager::adopt(webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                        "base-cache-directory", cache_dir.c_str(), nullptr));
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, ShellApp* shell) {
  // WebDriver asks for a new view through this signal; the shell makes a window and returns its
  // view.
  return shell->create_automation_window();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, ShellApp* shell) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  // The temporary string lives until the end of this call, long enough for the setter.
  webkit_application_info_set_name(info, std::string(kProductName).c_str());
  webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), shell);
}

}  // namespace

ObjectRef<WebKitWebContext> create_web_context(ShellApp& shell) {
  // The temporary manager reference is dropped at the end of this statement; the context holds its
  // own.
  auto owned = ObjectRef<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(create_data_manager().get()));
  WebKitWebContext* context = owned.get();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // The helper that hands large raw answers to the page, beside the executable.
  if (auto exe = platform::executable_dir()) {
    const auto helpers = *exe / platform::kResourceDirFromExecutable / "web-extensions";
    webkit_web_context_set_web_extensions_directory(context, helpers.c_str());
  }

  const std::string page_scheme(kPageScheme);
  const std::string ipc_scheme(kIpcScheme);
  webkit_web_context_register_uri_scheme(
      context, page_scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer) { serve_page_file(request); }, nullptr, nullptr);
  // The page scheme's handler needs no user data, while the IPC handler gets the shell, so the
  // shell must outlive the context.
  webkit_web_context_register_uri_scheme(
      context, ipc_scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        handle_ipc_request(*static_cast<ShellApp*>(data), request);
      },
      &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Both schemes count as secure, but only the IPC scheme is CORS-enabled, so pages may make
  // cross-origin requests to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, ipc_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ipc_scheme.c_str());

  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     // Every download a web view starts is cancelled, so nothing is saved through
                     // WebKit.
                     webkit_download_cancel(download);
                   }),
                   nullptr);

  if (shell.automation()) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }
  return owned;
}

}  // namespace tavorin::shell
