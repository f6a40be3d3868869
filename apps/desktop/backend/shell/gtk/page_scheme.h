// Serves the page's files from memory on the page's own scheme, with the
// content-security policy in the response headers.
#pragma once

#include <webkit2/webkit2.h>

namespace tavorin::shell {

void serve_page_file(WebKitURISchemeRequest* request);

}  // namespace tavorin::shell
