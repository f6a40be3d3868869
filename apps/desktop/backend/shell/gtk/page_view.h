// The web view that shows the page, with the rules every view of ours
// follows: only the page's own origin loads; web and mail links go to the
// system's handler; no new windows, downloads or permission grants; a
// context menu with editing actions only.
#pragma once

#include <webkit2/webkit2.h>

namespace tavorin::shell {

// A new view on `context` (the caller packs it into a window).
WebKitWebView* create_page_view(WebKitWebContext* context, bool controlled_by_automation);

// Opens a web or mail address with the system's handler when the
// open_external rule accepts it (system/external_address.h); anything else
// is ignored. `parent` may be null.
void open_external_address(GtkWidget* parent, const char* uri);

}  // namespace tavorin::shell
