/*
 * Verifies a minisign signature over update bytes held in memory or in a file, and reads the
 * release claim from a trusted comment. Key and signature text pass through minisign_text, which
 * accepts the minisign text or its Base64 form, then through lines_of and from_base64 into
 * PublicKey and Signature. verify reaches the bytes through the Message interface: the prehashed
 * form streams them into a BLAKE2b digest, while the legacy form takes them whole, either from
 * BytesMessage or from a read-only mapping in FileMessage. Once the content signature holds, the
 * global signature over the signature bytes and the trusted comment must hold too.
 */
#include "updater/update_signature.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tavorin::shell {

namespace {

constexpr std::size_t kKeyIdBytes = 8;
// 2 + 8 + 32 = 42 decoded bytes: the "Ed" algorithm tag, the key id, and the Ed25519 key.
constexpr std::size_t kPublicKeyBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;  // "Ed", id, key
// 2 + 8 + 64 = 74 decoded bytes: the algorithm tag ("Ed" or "ED"), the key id, and the Ed25519
// signature.
constexpr std::size_t kSignatureBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;           // form, id, signature
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";

bool sodium_ready() {
  // The function-local static initialises the library once, on first use. sodium_init answers 0 or
  // 1 on success and -1 on failure, so every later call sees the same verdict.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
  // Three bytes per four characters plus slack bounds the decoded size. Whitespace in the ignore
  // list is skipped. The decode fails unless every character of `text` was consumed, so trailing
  // junk is refused rather than dropped.
  std::vector<unsigned char> out(text.size() * 3 / 4 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A trailing "\r" is removed so CRLF text splits like LF text. Trailing empty lines are
    // dropped after the loop, so "a\nb\n\n" gives two lines and empty text gives none.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The minisign text itself, or its Base64 form decoded.
std::string minisign_text(std::string_view given) {
  // Only spaces, LF and CR are trimmed from the front, not tabs. Text that already begins
  // "untrusted comment:" is taken as it is. Otherwise a Base64 decode is kept only when it begins
  // that way, and any other text, such as a bare key line, comes back trimmed.
  while (!given.empty() && (given.front() == ' ' || given.front() == '\n' || given.front() == '\r')) {
    given.remove_prefix(1);
  }
  if (given.starts_with(kUntrustedPrefix)) return std::string(given);
  if (auto decoded = from_base64(given)) {
    std::string text(decoded->begin(), decoded->end());
    if (text.starts_with(kUntrustedPrefix)) return text;
  }
  return std::string(given);
}

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

std::expected<PublicKey, std::string> read_public_key(std::string_view given) {
  const std::string text = minisign_text(given);
  const auto lines = lines_of(text);
  // A bare key line is accepted as well as the two-line file.
  std::string_view key_line =
      lines.size() >= 2 ? lines[1] : (lines.size() == 1 ? lines[0] : std::string_view());
  const auto raw = from_base64(key_line);
  if (!raw || raw->size() != kPublicKeyBytes || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return std::unexpected("the update public key is not a minisign Ed25519 public key");
  }
  PublicKey key;
  std::memcpy(key.id.data(), raw->data() + 2, kKeyIdBytes);
  std::memcpy(key.key.data(), raw->data() + 2 + kKeyIdBytes, key.key.size());
  return key;
}

// Parsed from the four lines of a minisign signature. `prehashed` records whether the signature
// covers the BLAKE2b digest ("ED") or the bytes themselves ("Ed"). `global_signature` covers
// `signature` followed by `trusted_comment`.
struct Signature {
  bool prehashed = false;
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

std::expected<Signature, std::string> read_signature(std::string_view given) {
  const std::string text = minisign_text(given);
  const auto lines = lines_of(text);
  // The lines are taken in fixed places: untrusted comment, signature, trusted comment, global
  // signature. Lines after the fourth are ignored.
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return std::unexpected("the update signature is not a minisign signature with a trusted comment");
  }
  const auto raw = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  if (!raw || raw->size() != kSignatureBytes || !global || global->size() != crypto_sign_BYTES) {
    return std::unexpected("the update signature is damaged");
  }
  Signature signature;
  // Only the first two decoded bytes name the form; any other pair is refused before the key id is
  // copied.
  if ((*raw)[0] == 'E' && (*raw)[1] == 'd') {
    signature.prehashed = false;
  } else if ((*raw)[0] == 'E' && (*raw)[1] == 'D') {
    signature.prehashed = true;
  } else {
    return std::unexpected("the update signature uses an unknown algorithm");
  }
  std::memcpy(signature.key_id.data(), raw->data() + 2, kKeyIdBytes);
  std::memcpy(signature.signature.data(), raw->data() + 2 + kKeyIdBytes, crypto_sign_BYTES);
  // Everything after "trusted comment: " is kept, and the global signature is checked against
  // exactly this text.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::memcpy(signature.global_signature.data(), global->data(), crypto_sign_BYTES);
  return signature;
}

// The bytes a signature covers, as each form needs them: the prehashed form
// reads them in pieces, the legacy form takes them whole (mapped from the
// file, never copied into memory).
class Message {
 public:
  virtual ~Message() = default;
  // Feeds the bytes in order; false when they could not be read.
  virtual bool stream(const std::function<void(const unsigned char*, std::size_t)>& take) const = 0;
  // All the bytes at once; empty span with `ok` false when they could not be read.
  virtual std::span<const unsigned char> whole(bool& ok) const = 0;
};

class BytesMessage final : public Message {
 public:
  // Holds only a view, so the bytes must outlive the message, as they do in verify_minisign_bytes
  // where the message lives for the one call.
  explicit BytesMessage(std::string_view bytes) : bytes_(bytes) {}
  bool stream(const std::function<void(const unsigned char*, std::size_t)>& take) const override {
    take(data(), bytes_.size());
    return true;
  }
  std::span<const unsigned char> whole(bool& ok) const override {
    ok = true;
    return {data(), bytes_.size()};
  }

 private:
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes_.data()); }
  std::string_view bytes_;
};

class FileMessage final : public Message {
 public:
  // The descriptor is not owned: verify_minisign_file closes it. `size` is the fstat size that the
  // streamed bytes must add up to.
  FileMessage(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileMessage() override {
    // A mapping exists only after whole() succeeded with a nonzero size, and it is unmapped with
    // that same size.
    if (map_ && map_ != MAP_FAILED) ::munmap(map_, size_);
  }
  bool stream(const std::function<void(const unsigned char*, std::size_t)>& take) const override {
    // Reads 64 KiB at a time with pread at an explicit offset, so the descriptor's own file offset
    // is neither used nor moved.
    std::vector<unsigned char> buffer(1 << 16);
    std::uint64_t at = 0;
    while (true) {
      const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      // At end of file the stream succeeds only when the bytes read add up exactly to the size
      // taken at open, so a file that shrank or grew in the meantime is reported as unreadable.
      if (got == 0) return at == size_;
      take(buffer.data(), static_cast<std::size_t>(got));
      at += static_cast<std::uint64_t>(got);
    }
  }
  std::span<const unsigned char> whole(bool& ok) const override {
    ok = true;
    // An empty file yields an empty span with `ok` true, without mapping, since mmap refuses a
    // zero length.
    if (size_ == 0) return {};
    // The read-only private mapping hands the whole file to the signature check as one span
    // without allocating a copy. madvise is only a hint, and its result is not checked.
    map_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (map_ == MAP_FAILED) {
      ok = false;
      return {};
    }
    ::madvise(map_, size_, MADV_SEQUENTIAL);
    return {static_cast<const unsigned char*>(map_), static_cast<std::size_t>(size_)};
  }

 private:
  int fd_;
  std::uint64_t size_;
  // Mutable because whole() is const, yet it must record the mapping for the destructor to
  // release.
  mutable void* map_ = nullptr;
};

UpdateResult<VerifiedSignature> verify(const Message& message, std::string_view public_key,
                                       std::string_view signature_text) {
  // Checks run in this order: library start, key, signature text, key id, contents, trusted
  // comment. The first failure decides the error code.
  if (!sodium_ready())
    return update_failure(UpdateErrorCode::BadSignature, "the signature library could not start");
  auto key = read_public_key(public_key);
  if (!key) return update_failure(UpdateErrorCode::BadKey, key.error());
  auto signature = read_signature(signature_text);
  if (!signature) return update_failure(UpdateErrorCode::BadSignature, signature.error());
  // Comparing key ids before the contents lets an archive signed by another key be reported as
  // ForeignKey rather than as a mismatch.
  if (signature->key_id != key->id) {
    return update_failure(UpdateErrorCode::ForeignKey,
                          "the update is signed with another key than this application trusts");
  }
  bool valid = false;
  if (signature->prehashed) {
    crypto_generichash_state state;
    // Unkeyed BLAKE2b with 64-byte output. The Ed25519 signature is then checked over those 64
    // bytes, not over the archive.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    if (!message.stream([&](const unsigned char* data, std::size_t size) {
          crypto_generichash_update(&state, data, size);
        })) {
      return update_failure(UpdateErrorCode::Disk, "the downloaded update could not be read");
    }
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    valid = crypto_sign_verify_detached(signature->signature.data(), digest.data(), digest.size(),
                                        key->key.data()) == 0;
  } else {
    bool ok = false;
    const auto bytes = message.whole(ok);
    if (!ok) return update_failure(UpdateErrorCode::Disk, "the downloaded update could not be read");
    valid = crypto_sign_verify_detached(signature->signature.data(), bytes.data(), bytes.size(),
                                        key->key.data()) == 0;
  }
  if (!valid)
    return update_failure(UpdateErrorCode::BadSignature,
                          "the update's signature does not match its contents");
  // The global signature covers the 64 signature bytes followed by the trusted comment's text.
  // Altering only the comment line therefore fails here even though the content signature held.
  std::vector<unsigned char> global_message(signature->signature.begin(), signature->signature.end());
  global_message.insert(global_message.end(), signature->trusted_comment.begin(),
                        signature->trusted_comment.end());
  if (crypto_sign_verify_detached(signature->global_signature.data(), global_message.data(),
                                  global_message.size(), key->key.data()) != 0) {
    return update_failure(UpdateErrorCode::BadSignature,
                          "the update signature's trusted comment has been altered");
  }
  return VerifiedSignature{signature->trusted_comment};
}

}  // namespace

UpdateResult<VerifiedSignature> verify_minisign_file(const std::filesystem::path& file,
                                                     std::string_view public_key, std::string_view signature,
                                                     std::uint64_t max_bytes) {
  // O_NOFOLLOW makes open fail when the last path component is a symbolic link, so a link is
  // refused with a Disk error. O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return update_failure(UpdateErrorCode::Disk, fmt::format("the downloaded update {} could not be read: {}",
                                                             file.string(), std::strerror(errno)));
  }
  // Closes the descriptor on every return below. The FileMessage temporary in the final return is
  // destroyed first, so any mapping is released before the close.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat facts {};
  // fstat runs on the opened descriptor, so the type and size checked are those of the file that
  // will be read. Directories, pipes and devices are refused.
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    return update_failure(UpdateErrorCode::Disk, fmt::format("{} is not a downloaded file", file.string()));
  }
  const auto size = static_cast<std::uint64_t>(facts.st_size);
  // The cap applies before any byte is read; a size equal to `max_bytes` is allowed.
  if (size > max_bytes) {
    return update_failure(
        UpdateErrorCode::TooLarge,
        fmt::format("the downloaded update has {} bytes, more than the {} allowed", size, max_bytes));
  }
  return verify(FileMessage(fd, size), public_key, signature);
}

UpdateResult<VerifiedSignature> verify_minisign_bytes(std::string_view bytes, std::string_view public_key,
                                                      std::string_view signature) {
  return verify(BytesMessage(bytes), public_key, signature);
}

// Splits at each space or tab, skipping empty words from repeated separators and words without
// ':'. The name ends at the first ':', so "version:1:2" gives "1:2". A name repeated later
// overwrites the earlier value, and names other than product, version and platform are ignored.
ReleaseClaim read_release_claim(std::string_view trusted_comment) {
  ReleaseClaim claim;
  std::size_t at = 0;
  while (at < trusted_comment.size()) {
    const std::size_t end = trusted_comment.find_first_of(" \t", at);
    const std::string_view word = trusted_comment.substr(at, end == std::string_view::npos ? end : end - at);
    const std::size_t colon = word.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = word.substr(0, colon);
      const std::string value(word.substr(colon + 1));
      if (name == "product") claim.product = value;
      if (name == "version") claim.version = value;
      if (name == "platform") claim.platform = value;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return claim;
}

}  // namespace tavorin::shell
