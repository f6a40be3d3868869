// The saved-signature library: the user's signatures kept across runs as
// "<key>.png" (the picture exactly as the page sent it) and "<key>.json"
// (its SignatureMeta) in one folder of the application-support folder.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/core_error.h"
#include "state/app_handle.h"

namespace tavorin::backend {

struct SignatureMeta {
  std::string name;
  std::uint64_t added_at = 0;  // as the page counts time (milliseconds since 1970)
};

struct SavedSignature {
  std::string key;
  std::string name;
  std::vector<std::uint8_t> bytes;  // the PNG file
  std::uint64_t added_at = 0;
};

// 1 to 64 bytes, each A-Z, a-z, 0-9, '-' or '_'. Checked before any path is
// built from a key.
bool is_signature_key(std::string_view key);

inline constexpr const char* kBadSignatureKeyText = "недопустимый ключ подписи";

// The library folder, created with its parents when missing and kept
// private to the user (0700). Malformed "не найден каталог данных
// приложения: unknown path" without an application-support folder; Io when
// it cannot be created.
std::expected<std::filesystem::path, pdf::CoreError> signatures_dir(const AppHandle& app);

// The sidecar's written form: {"name":...,"addedAt":...}, compact.
std::string signature_meta_json(const SignatureMeta& meta);

// The sidecar's read form: exactly one JSON value, white space around it
// allowed: an object with "name" (string) and "addedAt" (integer 0..2^64-1),
// each once, other members ignored; or the array [name, addedAt]. Anything
// else (a missing or repeated member, a fractional or negative time,
// trailing text) gives nothing.
std::optional<SignatureMeta> read_signature_meta(std::string_view text);

// Stores a signature under `key`, replacing one saved under it before. Each
// file is written through a temporary file of its own and renamed into
// place (private to the user, 0600), the picture and then the sidecar,
// once both are written whole: a failed write (a full disk) leaves the
// signature saved before as it was.
// Unsupported kBadSignatureKeyText for a bad key (nothing touched), the
// folder's errors, Io when a file cannot be written.
std::expected<void, pdf::CoreError> save_signature_file(const AppHandle& app, std::string_view key,
                                                        std::string_view name,
                                                        const std::vector<std::uint8_t>& png,
                                                        std::uint64_t added_at);

// Every well-formed saved signature, newest first (equal times in listing
// order). Entries that do not form one are passed over; a folder that cannot
// be listed gives an empty list. Fails only as signatures_dir fails.
std::expected<std::vector<SavedSignature>, pdf::CoreError> list_saved_signatures(const AppHandle& app);

// Removes "<key>.png", then "<key>.json"; a missing file is no error. A
// file that cannot be removed is an Io error with the system's text (when
// it is the picture, the sidecar is left alone). Unsupported
// kBadSignatureKeyText for a bad key; the folder's errors.
std::expected<void, pdf::CoreError> delete_signature_file(const AppHandle& app, std::string_view key);

}  // namespace tavorin::backend
