// What the shell's helper parts in the web process share: the script
// context of the application's page, kept on the page object.
#pragma once

#include <webkit2/webkit-web-extension.h>

namespace tavorin::shell::helper {

// The page's script context, or null when the page shown is not the
// application's own.
JSCContext* page_context(WebKitWebPage* page);

// Puts `__TAVORIN_SEND_BYTES__` on the page's global object (request_bytes_sender.cpp).
void install_request_bytes_sender(JSCContext* context, WebKitWebPage* page);

}  // namespace tavorin::shell::helper
