// Checks a minisign signature of an update archive: the public key and the
// signature are the text forms minisign writes (each possibly Base64-coded
// once more as a whole, as the release manifest and the build setting carry
// them). Both signature forms are accepted: Ed25519 over the file ("Ed")
// and over its BLAKE2b-512 digest ("ED"). The key id must match, and the
// global signature over the trusted comment must hold too. Neither form
// copies the archive into memory: the digest form reads it in pieces, the
// other maps the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "updater/update_error.h"

namespace tavorin::shell {

// What the signature vouches for besides the bytes: the trusted comment.
struct VerifiedSignature {
  std::string trusted_comment;
};

// `public_key` and `signature`: the minisign files' text or its Base64 form.
// Answers why, when the archive must not be trusted; a file (never a link)
// larger than `max_bytes` is refused unread.
UpdateResult<VerifiedSignature> verify_minisign_file(const std::filesystem::path& file,
                                                     std::string_view public_key, std::string_view signature,
                                                     std::uint64_t max_bytes);
UpdateResult<VerifiedSignature> verify_minisign_bytes(std::string_view bytes, std::string_view public_key,
                                                      std::string_view signature);

// The trusted comment's "key:value" words (separated by spaces or tabs).
struct ReleaseClaim {
  std::string product;
  std::string version;
  std::string platform;
};
ReleaseClaim read_release_claim(std::string_view trusted_comment);

}  // namespace tavorin::shell
