// The release manifest the updater fetches: the newest version and, per
// platform, the archive's address and its minisign signature.
//   {"version": "0.1.51", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x64": {"url": "https://...", "signature": "..."}}}
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tavorin::shell {

// This build's platform name in manifests, signatures and endpoint addresses.
inline constexpr std::string_view kUpdatePlatform = "linux-x64";

// What the page may learn of an offer before its signature is checked is
// the version alone, and only in its plain form (is_plain_version).
struct UpdateOffer {
  std::string version;
  std::string url;        // https only
  std::string signature;  // the minisign signature text, or its Base64 form
};

// The offer for `platform`; an error text when the manifest is not one,
// names no archive for the platform, or its version is not a plain one.
std::expected<UpdateOffer, std::string> read_update_manifest(std::string_view json,
                                                             std::string_view platform);

// A release version as this product writes them: one to four dot-separated
// numbers, optionally a pre-release tag of letters, digits and dots after a
// "-" ("0.1.51", "0.2.0-beta.1"); at most 40 characters.
bool is_plain_version(std::string_view version);

// a − b in the sense of release versions: numeric dot parts compared in
// order (missing or non-numeric parts count as 0); with all equal, a
// version without a "-" suffix ranks above one with it.
int compare_versions(std::string_view a, std::string_view b);

// An endpoint address with "{{target}}" (and "{{current_version}}") filled.
std::string endpoint_address(std::string_view pattern, std::string_view platform, std::string_view version);

}  // namespace tavorin::shell
