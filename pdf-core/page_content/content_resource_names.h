// The resource names a content stream draws with, by the kind of resource
// each operator looks them up in: what a page that no longer draws
// something may leave out of its resources.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tavorin::pdf {

// Kind of resource ("XObject", "Font", "ExtGState", "Shading", "Pattern",
// "ColorSpace", "Properties") -> the names `content` uses of it (escapes
// read), or nothing when the content's syntax cannot be followed.
std::optional<std::map<std::string, std::set<std::string>, std::less<>>> used_resource_names(
    std::string_view content);

}  // namespace tavorin::pdf
