// Whether something already has a name in the file system: the page asks
// before writing several files into a folder, so that none is replaced
// without the person saying so.
#pragma once

#include <string>

namespace tavorin::shell {

// True for any existing entry at `path`, a link to nowhere included; false
// for an empty path or when the entry cannot be looked at.
bool path_present(const std::string& path);

}  // namespace tavorin::shell
