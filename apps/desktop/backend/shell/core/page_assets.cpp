/*
 * Serves the page's compiled-in files: an asset is found by exact path, inflated into a buffer of
 * its recorded size, typed by extension, and sent under a policy built from the script hashes.
 */
#include "core/page_assets.h"

#include <brotli/decode.h>

#include "core/app_config.h"

namespace tavorin::shell {

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view request_path) {
  // Paths are compared as given, with no normalizing, so "/assets/../index.html" matches nothing.
  if (request_path.empty() || request_path == "/") request_path = "/index.html";
  for (const EmbeddedAsset& asset : assets) {
    if (asset.path == request_path) return &asset;
  }
  return nullptr;
}

std::optional<std::vector<std::uint8_t>> decompress_asset(const EmbeddedAsset& asset) {
  std::vector<std::uint8_t> out(asset.size);
  std::size_t decoded = out.size();
  // One extra byte of room would be needed to notice a longer stream; the
  // decoder reports a too-small buffer as a failure instead.
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &decoded, out.data());
  // The decoded count catches a stream shorter than recorded: 30 bytes decoded into a buffer of 31
  // succeed in the decoder yet fail here.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
  return out;
}

std::string_view content_type_for(std::string_view path) {
  // Only the text after the last dot counts and the match is case sensitive, so "/LICENSE" and
  // "x.HTML" both fall to application/octet-stream.
  const auto dot = path.rfind('.');
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  if (extension == "html") return "text/html; charset=utf-8";
  if (extension == "js" || extension == "mjs") return "text/javascript; charset=utf-8";
  if (extension == "css") return "text/css; charset=utf-8";
  if (extension == "json") return "application/json";
  if (extension == "svg") return "image/svg+xml";
  if (extension == "png") return "image/png";
  if (extension == "woff2") return "font/woff2";
  if (extension == "wasm") return "application/wasm";
  return "application/octet-stream";
}

std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  std::string policy = "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; ";
  policy += "connect-src 'self' ";
  policy += kIpcOrigin;
  policy += "; frame-src 'self' blob:; script-src 'self'";
  // Each hash is quoted on its own after 'self'; with none the directive is just script-src
  // 'self', the last in the policy, with no trailing ";".
  for (std::string_view hash : script_hashes) {
    policy += " '";
    policy += hash;
    policy += '\'';
  }
  return policy;
}

}  // namespace tavorin::shell
