// Serves the page's files from memory on the page's own scheme, with the
// content-security policy in the response headers.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tavorin::shell {

void serve_page_file(WebKitURISchemeRequest* request);

// Answers with the file `path` names (its content type by its extension,
// the policy on HTML); the response holds its own reference to `bytes`.
void finish_page_file(WebKitURISchemeRequest* request, std::string_view path, GBytes* bytes,
                      const std::string& policy);
void finish_not_found(WebKitURISchemeRequest* request, const char* path);

}  // namespace tavorin::shell
