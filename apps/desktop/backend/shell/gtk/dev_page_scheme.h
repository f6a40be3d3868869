// Development builds only (the CMake option TAVORIN_DEV_PAGE): the page's
// scheme answers from the page build's folder, read again on every request,
// so `scripts/watch-page` and F5 in the window show a change without
// rebuilding the executable. Never part of a release build.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace tavorin::shell {

// Serves the request's file from `folder` (core/dev_page_folder.h says which
// paths reach a file) with the same headers as the compiled-in page, the
// policy naming the folder's scripts; the view that loads the page learns
// F5 and Ctrl+R (reload).
void serve_dev_page_file(WebKitURISchemeRequest* request, const std::filesystem::path& folder);

}  // namespace tavorin::shell
