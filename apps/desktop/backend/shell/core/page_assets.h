// The page's files, compiled into the executable brotli-compressed by the
// page build, and the content-security policy they are served with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::shell {

struct EmbeddedAsset {
  std::string_view path;  // "/index.html", "/assets/index-<hash>.js", ...
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // uncompressed
};

// Made by the page build (generated page_assets_data.cpp).
std::span<const EmbeddedAsset> embedded_assets();
// "sha256-<base64>" of every script asset, uncompressed.
std::span<const std::string_view> embedded_script_hashes();

// The asset served for a request path ("/" stands for "/index.html"), or null.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path);

// The uncompressed bytes, or nothing when the stored stream is damaged or
// does not give exactly `size` bytes.
std::optional<std::vector<std::uint8_t>> decompress_asset(const EmbeddedAsset& asset);

// The content type for a path, by its extension.
std::string_view content_type_for(std::string_view path);

// The page's policy: its own origin by default; pictures also from data:
// and blob:; inline styles; connections to the IPC origin; blob: frames;
// scripts from its own origin with the given hashes.
std::string content_security_policy(std::span<const std::string_view> script_hashes);

}  // namespace tavorin::shell
