/*
 * Tests the minisign checks against signatures made by the SigningKey helper. A table of byte, key
 * and signature cases runs through verify_minisign_bytes. verify_minisign_file is then checked for
 * the same verdicts and for refusing an oversized file, a missing file and a link. A death test
 * checks a large sparse archive under a limited data segment, and a last test parses the release
 * claim. Refusals are matched by a fragment of the reason text, so the reasons in
 * update_signature.cpp must keep those fragments.
 */
#include "updater/update_signature.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/resource.h>

#include <fstream>

#include "updater/update_test_support.h"

namespace tavorin::shell {
namespace {

namespace fs = std::filesystem;
using update_testing::claim;
using update_testing::SigningKey;

std::string base64(std::string_view text) {
  // sodium_base64_ENCODED_LEN counts the terminating NUL, which the resize removes so the string
  // holds only the encoded characters.
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// Replaces the trusted comment line, keeping the signatures.
std::string with_trusted_comment(std::string signature, const std::string& comment) {
  // The search starts after the first newline because "untrusted comment: " on the first line also
  // contains "trusted comment: ". The replacement runs to the end of that line and keeps the
  // global signature line, which then no longer matches.
  const std::size_t start = signature.find("trusted comment: ", signature.find('\n'));
  const std::size_t end = signature.find('\n', start);
  return signature.replace(start, end - start, "trusted comment: " + comment);
}

TEST(UpdateSignature, VerifiesOnlyWhatTheTrustedKeySigned) {
  testing::TempDir dir;
  const SigningKey trusted(dir.path(), "trusted");
  const SigningKey other(dir.path(), "other");
  const auto archive = dir / "tavorin.tar.zst";
  // About 200000 bytes, so the file form streams the archive in several 64 KiB pieces.
  testing::write_file(archive, std::string(200000, 'a') + "release bytes");
  const std::string prehashed = trusted.sign(archive, claim("0.1.51"));
  const std::string legacy = trusted.sign(archive, claim("0.1.51"), /*legacy=*/true);
  const std::string foreign = other.sign(archive, claim("0.1.51"));
  // The Base64 signature line starts differently for the "ED" and "Ed" tags. These assertions use
  // that to confirm each signing call produced the intended form.
  ASSERT_NE(prehashed.find("\nRU"), std::string::npos);  // "ED": the digest form
  ASSERT_NE(legacy.find("\nRW"), std::string::npos);     // "Ed": the bytes themselves

  struct Case {
    const char* name;
    std::string bytes;
    std::string key;
    std::string signature;
    const char* refusal;  // a part of the reason, or null when it verifies
  };
  const std::string bytes = testing::read_file(archive);
  std::string tampered = bytes;
  // A single changed byte out of about 200000 must fail both forms.
  tampered[1000] = 'b';
  // `refusal` names a fragment of the expected reason. Each accepted case must also return the
  // trusted comment signed for "0.1.51".
  const Case cases[] = {
      {"prehashed form", bytes, trusted.public_text(), prehashed, nullptr},
      {"legacy form", bytes, trusted.public_text(), legacy, nullptr},
      {"Base64 forms of key and signature", bytes, base64(trusted.public_text()), base64(prehashed), nullptr},
      {"another key", bytes, trusted.public_text(), foreign, "signed with another key"},
      {"tampered archive, prehashed", tampered, trusted.public_text(), prehashed,
       "does not match its contents"},
      {"tampered archive, legacy", tampered, trusted.public_text(), legacy, "does not match its contents"},
      {"tampered trusted comment", bytes, trusted.public_text(),
       with_trusted_comment(prehashed, claim("0.1.99")), "trusted comment has been altered"},
      {"not a signature", bytes, trusted.public_text(), "hello", "not a minisign signature"},
      {"not a key", bytes, "hello", prehashed, "not a minisign Ed25519 public key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto verified = verify_minisign_bytes(c.bytes, c.key, c.signature);
    if (!c.refusal) {
      ASSERT_TRUE(verified.has_value()) << verified.error().detail;
      EXPECT_EQ(verified->trusted_comment, claim("0.1.51"));
    } else {
      ASSERT_FALSE(verified.has_value());
      EXPECT_NE(verified.error().detail.find(c.refusal), std::string::npos) << verified.error().detail;
    }
  }
  // The file form comes to the same verdicts, and refuses a file over its cap unread.
  constexpr std::uint64_t kCap = 1 << 20;
  EXPECT_TRUE(verify_minisign_file(archive, trusted.public_text(), legacy, kCap).has_value());
  EXPECT_TRUE(verify_minisign_file(archive, trusted.public_text(), prehashed, kCap).has_value());
  EXPECT_EQ(verify_minisign_file(dir / "missing", trusted.public_text(), prehashed, kCap).error().code,
            UpdateErrorCode::Disk);
  // A cap one byte below the file's size gives TooLarge, while the 1 MiB cap above lets the file
  // through.
  const auto capped = verify_minisign_file(archive, trusted.public_text(), prehashed, bytes.size() - 1);
  ASSERT_FALSE(capped.has_value());
  EXPECT_EQ(capped.error().code, UpdateErrorCode::TooLarge);
  // The link points at the valid archive, yet open with O_NOFOLLOW refuses it.
  fs::create_symlink(archive, dir / "link.tar.zst");
  EXPECT_FALSE(
      verify_minisign_file(dir / "link.tar.zst", trusted.public_text(), prehashed, kCap).has_value());
}

// A large archive with a forged signature of either form must not be copied
// into memory to be checked: with the process's data segment limited far
// below the archive's size, both are still read and refused.
TEST(UpdateSignatureDeathTest, ChecksALargeArchiveWithoutHoldingItInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  // The threadsafe style re-executes the test binary for the child, so the data limit set inside
  // it does not reach the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::TempDir dir;
  const SigningKey trusted(dir.path(), "trusted");
  const auto small = dir / "small.tar.zst";
  testing::write_file(small, "release bytes");
  // Both signatures cover the small file, so over the large file each must end as BadSignature
  // after all of it has been read.
  const std::string signatures[] = {trusted.sign(small, claim("0.1.51")),
                                    trusted.sign(small, claim("0.1.51"), /*legacy=*/true)};
  const auto large = dir / "large.tar.zst";
  // 512 MiB, four times the 128 MiB data limit set in the child. Passing it as the cap lets the
  // equal-sized file through to the check.
  constexpr std::uint64_t kLarge = std::uint64_t{512} << 20;
  {
    std::ofstream out(large, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kLarge - 1));
    out.put('x');  // sparse: no disk is used for the zeros
  }
  for (const std::string& signature : signatures) {
    // The child exits 0 only when verification runs to the end and refuses the signature. A read
    // failure gives Disk, and any other end of the child fails the expectation.
    EXPECT_EXIT(
        {
          rlimit data{};
          ::getrlimit(RLIMIT_DATA, &data);
          data.rlim_cur = 128u << 20;
          ::setrlimit(RLIMIT_DATA, &data);
          const auto verified = verify_minisign_file(large, trusted.public_text(), signature, kLarge);
          std::exit(!verified && verified.error().code == UpdateErrorCode::BadSignature ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(UpdateSignature, ReadsTheReleaseClaimFromTheTrustedComment) {
  const ReleaseClaim read =
      read_release_claim("timestamp:1700000000\tproduct:TavorinPDF version:0.1.51 platform:linux-x64");
  EXPECT_EQ(read.product, "TavorinPDF");
  EXPECT_EQ(read.version, "0.1.51");
  EXPECT_EQ(read.platform, "linux-x64");
  // A comment with no version word leaves that field empty rather than failing.
  EXPECT_EQ(read_release_claim("timestamp:1 file:x").version, "");
}

}  // namespace
}  // namespace tavorin::shell
