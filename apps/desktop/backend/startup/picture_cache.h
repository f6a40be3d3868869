// The picture cache: pictures turned into PDF files are written there
// (image_to_pdf) and thrown away at the next start.
#pragma once

#include <filesystem>

namespace tavorin::backend {

// The cache folder's "картинки" subfolder; when the cache folder is unknown
// (no home folder), the temporary folder's "картинки" subfolder. Not created.
std::filesystem::path images_cache_dir();

// Deletes every file and symbolic link directly inside `folder`, ignoring
// every failure (a missing folder included); subfolders and their contents
// stay. Works on the folder it opened: a `folder` that is a symbolic link,
// or that belongs to another user, is left alone, and no link inside is
// ever followed. Nothing is recursive, and age or type play no part otherwise.
void purge_picture_cache(const std::filesystem::path& folder);

}  // namespace tavorin::backend
