/*
 * Checks lookup of embedded assets by path, decompression against the recorded size, content types
 * by extension and the exact policy text.
 */
#include "core/page_assets.h"

#include <gtest/gtest.h>

#include <string>

namespace tavorin::shell {
namespace {

// "<!doctype html><title>x</title>" as one brotli stream.
constexpr std::uint8_t kPage[] = {27, 30,  0,  248, 37, 95, 120, 240, 178, 16,
                                  78, 132, 73, 6,   48, 80, 225, 114, 7};
constexpr std::string_view kPageText = "<!doctype html><title>x</title>";

TEST(PageAssets, FoundByPathWithTheRootStandingForTheEntry) {
  // The second asset holds no data; it is only looked up, never decompressed.
  const EmbeddedAsset assets[] = {{"/index.html", kPage, kPageText.size()}, {"/assets/index-1.js", {}, 0}};
  EXPECT_EQ(find_asset(assets, "/"), &assets[0]);
  EXPECT_EQ(find_asset(assets, ""), &assets[0]);
  EXPECT_EQ(find_asset(assets, "/index.html"), &assets[0]);
  EXPECT_EQ(find_asset(assets, "/assets/index-1.js"), &assets[1]);
  // Lookup is an exact match, so a path with ".." finds nothing even where it would resolve to an
  // entry.
  EXPECT_EQ(find_asset(assets, "/assets/../index.html"), nullptr);
  EXPECT_EQ(find_asset(assets, "/missing.js"), nullptr);
}

TEST(PageAssets, DecompressToExactlyTheStoredSize) {
  const EmbeddedAsset good{"/index.html", kPage, kPageText.size()};
  const auto bytes = decompress_asset(good);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kPageText);

  // One byte less than the stream gives leaves the decoder no room, which it reports as failure.
  const EmbeddedAsset wrong_size{"/index.html", kPage, kPageText.size() - 1};
  EXPECT_FALSE(decompress_asset(wrong_size));
  // One byte more is never filled, so the decoded count falls short and is refused.
  const EmbeddedAsset longer{"/index.html", kPage, kPageText.size() + 1};
  EXPECT_FALSE(decompress_asset(longer));
  const std::uint8_t damaged[] = {27, 30, 0, 248, 37, 95, 120, 1, 2, 3};
  // A damaged stream fails even with the right size recorded.
  EXPECT_FALSE(decompress_asset(EmbeddedAsset{"/index.html", damaged, kPageText.size()}));
}

TEST(PageAssets, ContentTypesByExtension) {
  EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/index-C9X5kB4U.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/index-DhwOeoVc.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/font.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("/LICENSE"), "application/octet-stream");
}

TEST(ContentSecurityPolicy, OwnOriginIpcAndTheScriptHashes) {
  const std::string_view hashes[] = {"sha256-abc=", "sha256-def="};
  EXPECT_EQ(content_security_policy(hashes),
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' ipc://localhost; frame-src 'self' blob:; "
            "script-src 'self' 'sha256-abc=' 'sha256-def='");
}

}  // namespace
}  // namespace tavorin::shell
