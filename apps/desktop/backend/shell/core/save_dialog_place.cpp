/*
 * Picks the folder and file name a save dialog opens with. The suggested path's own folder wins
 * when it is an existing absolute folder outside every own folder. Otherwise the first existing
 * one of the last folder, documents and home wins; with none, the folder stays empty.
 */
#include "core/save_dialog_place.h"

#include <system_error>

namespace tavorin::shell {

namespace {

namespace fs = std::filesystem;

bool is_folder(const fs::path& path) {
  std::error_code error;
  // A relative path is refused, and the error_code form turns a failing stat into "not a folder"
  // rather than an exception.
  return path.is_absolute() && fs::is_directory(path, error);
}

// Whether `path` is `folder` or lies inside it (both made whole first).
bool lies_in(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  // weakly_canonical resolves ".." and the symlinks of the existing part, so
  // "cache/../cache/pictures" still lands in cache.
  const fs::path whole = fs::weakly_canonical(path, error);
  if (error) return false;
  const fs::path root = fs::weakly_canonical(folder, error);
  if (error || root.empty()) return false;
  // Compares component by component, so "/r/cachex" does not count as inside "/r/cache".
  auto at = whole.begin();
  for (const auto& part : root) {
    if (at == whole.end() || *at != part) return false;
    ++at;
  }
  return true;
}

}  // namespace

SavePlace save_dialog_place(std::string_view default_path, const SavePlaceHints& hints) {
  const fs::path suggested{std::string(default_path)};
  SavePlace place;
  // An empty path yields an empty name and an empty parent, which is not absolute and so falls
  // through to the hints.
  place.name = suggested.filename().string();
  const fs::path own = suggested.parent_path();
  bool owned = false;
  for (const fs::path& folder : hints.own_folders) owned = owned || lies_in(own, folder);
  if (!owned && is_folder(own)) {
    place.folder = own;
    return place;
  }
  // home is wrapped in an optional so all three share one loop; a missing one is skipped.
  for (const auto& candidate : {hints.last_folder, hints.documents, std::optional<fs::path>(hints.home)}) {
    if (candidate && is_folder(*candidate)) {
      place.folder = *candidate;
      return place;
    }
  }
  return place;
}

}  // namespace tavorin::shell
