// Telling a damaged encryption dictionary from a real password: the engine
// asks for a password both when a file is encrypted and when its /Encrypt
// entry is broken, and no password opens the second.
#pragma once

#include <cstdint>
#include <span>

namespace tavorin::pdf {

// Whether the bytes of a PDF file have an /Encrypt entry that no password
// can open with: missing or not a dictionary, a handler other than
// /Standard, a revision outside 2..6, or /O and /U strings shorter than the
// revision's hashes (32 bytes up to revision 4, 48 from 5). False when the
// file's cross-references cannot be read (nothing can be said then).
bool has_damaged_encryption(std::span<const std::uint8_t> bytes);

// The same for an open file, mapped into memory for the reading only.
bool file_has_damaged_encryption(int fd);

}  // namespace tavorin::pdf
