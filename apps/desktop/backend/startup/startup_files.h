// The files named on the command line, queued for the page at start.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tavorin::backend {

// The arguments (without the program's own path) that name files to open,
// in order and exactly as given: an argument that begins with "-" is an
// option and never a file, even when a file of that name exists; the others
// are kept when they name a regular file (links followed). Folders, missing
// files and empty arguments are left out; the same file named twice is kept
// twice. A name that is not UTF-8 is kept as it is: the queue tells the page
// and the diagnostic log about it (queue_startup_files).
std::vector<std::string> startup_file_args(std::span<const std::string> arguments);

}  // namespace tavorin::backend
