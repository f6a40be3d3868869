// Files handed over as URLs (by the system's open request, or dropped on the
// window) become local paths here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::backend {

// The local path that `url` names, or nothing. The URL needs a scheme and a
// path that begins with "/"; its host must be absent, empty or "localhost"
// (any other name or an address names another machine). The scheme is not
// examined. The path is rebuilt segment by segment with percent-escapes
// decoded ("%2F" stays inside its segment as a "/"; a "%" without two hex
// digits stays as it is); query and fragment are dropped; bytes that are not
// UTF-8 become U+FFFD.
std::optional<std::string> url_to_path(std::string_view url);

// The same path as the bytes the URL names, before any repair: a name that
// is not UTF-8 comes out as it is on disk.
std::optional<std::string> url_to_path_bytes(std::string_view url);

// The local paths in a dropped text/uri-list: one URL a line, "#" lines are
// comments; only "file:" URLs count, converted as above, in order.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

}  // namespace tavorin::backend
