// Unpacks a release archive (.tar.zst) without trusting its contents, even
// when signed: one top folder holding only regular files, folders, and
// symbolic or hard links that stay inside that folder. Every path is walked
// from the unpacking folder without following a link, so nothing is written
// outside it; set-user-ID, set-group-ID and sticky bits are dropped; the
// unpacked bytes and the number of entries are capped.
#pragma once

#include <cstdint>
#include <filesystem>

#include "updater/update_error.h"

namespace tavorin::shell {

struct UnpackLimits {
  std::uint64_t max_total_bytes = std::uint64_t{1} << 30;
  std::uint64_t max_entries = 100'000;
};

// Unpacks `archive` into the empty folder `into`; answers the top folder
// (a real folder inside `into`). On failure `into` may hold part of the
// tree: the caller removes it.
UpdateResult<std::filesystem::path> unpack_release_archive(const std::filesystem::path& archive,
                                                           const std::filesystem::path& into,
                                                           const UnpackLimits& limits);

}  // namespace tavorin::shell
