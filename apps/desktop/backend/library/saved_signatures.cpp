/*
 * Keeps the user's saved signatures on disk as pairs of files, "<key>.png" and "<key>.json", in
 * one private folder, and lists and deletes them. Every public entry first checks the key with
 * is_signature_key, then gets the folder from signatures_dir, and only then builds paths with
 * file_of. Saving writes both files into temporaries through prepared_file and commits the picture
 * before the sidecar. Listing walks the folder for sidecars, parses each with read_signature_meta
 * (object or two-element array form), loads the matching picture and sorts the results newest
 * first.
 */
#include "library/saved_signatures.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "files/replacing_file.h"
#include "files/whole_file.h"
#include "files/write_all_fd.h"
#include "identity/app_folders.h"
#include "identity/private_dirs.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace tavorin::backend {

namespace fs = std::filesystem;

namespace {

// Members other than "name" and "addedAt" are ignored, and a wrong type on either member fails the
// whole object. Example: {"name":"A","addedAt":5,"x":1} gives {"A", 5}. Repeated keys never reach
// this loop, because read_signature_meta asks the reader to reject them.
std::optional<SignatureMeta> meta_from_object(const json::JsonObject& object) {
  std::optional<std::string> name;
  std::optional<std::uint64_t> added_at;
  for (const auto& [key, value] : object) {
    if (key == "name") {
      if (value.kind() != json::JsonKind::String) return std::nullopt;
      name = value.as_string();
    } else if (key == "addedAt") {
      if (value.kind() != json::JsonKind::UInt) return std::nullopt;
      added_at = value.as_uint();
    }
  }
  // Both members must have been seen; {"name":"A"} alone gives nothing.
  if (!name || !added_at) return std::nullopt;
  return SignatureMeta{std::move(*name), *added_at};
}

// The array form is positional: exactly [name, addedAt], so ["A", 5] gives {"A", 5}, while [5,
// "A"] and ["A", 5, 1] give nothing.
std::optional<SignatureMeta> meta_from_array(json::JsonRef array) {
  if (array.array_size() != 2) return std::nullopt;
  const json::JsonRef name = array.element(0), added_at = array.element(1);
  if (name.kind() != json::JsonKind::String || added_at.kind() != json::JsonKind::UInt) return std::nullopt;
  return SignatureMeta{name.as_string(), added_at.as_uint()};
}

// Callers pass only keys that passed is_signature_key, so the key can contain no '/' or '.' to
// leave the folder or change the extension.
fs::path file_of(const fs::path& folder, std::string_view key, const char* extension) {
  return folder / (std::string(key) + extension);
}

// A file written whole into a temporary file of its own beside `path`, not
// yet in place.
std::expected<pdf::ReplacingFile, pdf::CoreError> prepared_file(const fs::path& path,
                                                                std::span<const std::uint8_t> bytes) {
  // Each call makes its own temporary file, so the picture and the sidecar are prepared
  // independently.
  auto file = pdf::ReplacingFile::create(path.string());
  if (!file) return std::unexpected(file.error());
  // The user's handwriting: only the user may read it, whatever the file it replaces allowed.
  if (::fchmod(file->fd(), 0600) != 0)
    return std::unexpected(pdf::CoreError::io_saving(file->shown_name(), errno));
  // The mode is set on the descriptor before any byte is written.
  if (auto written = pdf::write_all_fd(file->fd(), bytes); !written) {
    return std::unexpected(pdf::CoreError::io_saving(file->shown_name(), written.error().value()));
  }
  // The file is returned uncommitted; the caller decides when it replaces the saved one.
  return file;
}

}  // namespace

// Only ASCII letters, digits, '-' and '_' are allowed, so "a.b", "a/b" and an empty key are all
// refused.
bool is_signature_key(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// The returned folder always exists, and its mode is brought to kSavedSignaturesDirMode when it
// differs.
std::expected<fs::path, pdf::CoreError> signatures_dir(const AppHandle& app) {
  auto base = app.app_data_dir();
  if (!base)
    return std::unexpected(pdf::CoreError::malformed("не найден каталог данных приложения: unknown path"));
  const fs::path folder = *base / platform::kSavedSignaturesFolderName;
  if (auto created = platform::create_private_dirs(folder); !created) {
    return std::unexpected(pdf::CoreError::io(created.error()));
  }
  // The user's handwriting: nobody else may look into the folder.
  std::error_code error;
  // A failure to read or change the mode is not reported; the folder is returned all the same.
  const auto status = fs::status(folder, error);
  // Masking with perms::all compares only the nine rwx bits, so a folder whose rwx bits already
  // match is left untouched.
  if (!error && (status.permissions() & fs::perms::all) != fs::perms(platform::kSavedSignaturesDirMode)) {
    fs::permissions(folder, fs::perms(platform::kSavedSignaturesDirMode), fs::perm_options::replace, error);
  }
  return folder;
}

// The string_view cast picks the writer's string overload for the name. The result looks like
// {"name":"A","addedAt":5}.
std::string signature_meta_json(const SignatureMeta& meta) {
  json::JsonWriter writer;
  writer.begin_object()
      .field("name", std::string_view(meta.name))
      .field("addedAt", meta.added_at)
      .end_object();
  return writer.take();
}

std::optional<SignatureMeta> read_signature_meta(std::string_view text) {
  // Rejecting duplicate keys here is what lets meta_from_object treat each member as seen once.
  auto value = json::read_json(text, json::ReadOptions{.reject_duplicate_keys = true});
  if (!value) return std::nullopt;
  if (value->kind() == json::JsonKind::Object) return meta_from_object(value->as_object());
  if (value->kind() == json::JsonKind::Array) return meta_from_array(json::JsonRef(*value));
  // Any other top-level value, such as a bare string or a number, gives nothing.
  return std::nullopt;
}

std::expected<void, pdf::CoreError> save_signature_file(const AppHandle& app, std::string_view key,
                                                        std::string_view name,
                                                        const std::vector<std::uint8_t>& png,
                                                        std::uint64_t added_at) {
  // The key is checked before signatures_dir runs, so a bad key creates no folder.
  if (!is_signature_key(key)) return std::unexpected(pdf::CoreError::unsupported(kBadSignatureKeyText));
  auto folder = signatures_dir(app);
  if (!folder) return std::unexpected(folder.error());
  // Both files are written in full before either replaces the one saved
  // before, so a full disk leaves the old signature whole.
  auto picture = prepared_file(file_of(*folder, key, ".png"), png);
  if (!picture) return std::unexpected(picture.error());
  // The sidecar text is built only after the picture is prepared; a failure there returns before
  // any commit.
  const std::string meta = signature_meta_json({std::string(name), added_at});
  auto sidecar = prepared_file(file_of(*folder, key, ".json"),
                               std::span(reinterpret_cast<const std::uint8_t*>(meta.data()), meta.size()));
  if (!sidecar) return std::unexpected(sidecar.error());
  // The sidecar is committed only after the picture's commit has succeeded.
  if (auto committed = picture->commit(); !committed) return committed;
  return sidecar->commit();
}

std::expected<std::vector<SavedSignature>, pdf::CoreError> list_saved_signatures(const AppHandle& app) {
  auto folder = signatures_dir(app);
  if (!folder) return std::unexpected(folder.error());
  std::vector<SavedSignature> saved;
  std::error_code error;
  fs::directory_iterator entries(*folder, error);
  // An unreadable folder yields an empty list, not an error.
  if (error) return saved;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    // An error while advancing ends the walk, but the entries already gathered are still sorted
    // and returned.
    if (error) break;
    const std::string name = entries->path().filename().string();
    // The extension follows the last dot; a name whose only dot comes first has none.
    const auto dot = name.rfind('.');
    // "x.json" gives the key "x". ".json" is skipped because its only dot comes first, and
    // "a.b.json" gives "a.b", which the key check then refuses.
    if (dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "json") continue;
    const std::string key = name.substr(0, dot);
    if (!is_signature_key(key)) continue;
    // The sidecar is read with the second argument 1 << 20 (1048576); a failed read skips this
    // entry.
    auto sidecar = pdf::read_regular_file(entries->path(), 1 << 20);
    if (!sidecar) continue;
    auto meta = read_signature_meta(
        std::string_view(reinterpret_cast<const char*>(sidecar->data()), sidecar->size()));
    if (!meta) continue;
    auto picture = pdf::read_regular_file(file_of(*folder, key, ".png"));
    // A sidecar without its picture is passed over.
    if (!picture) continue;
    saved.push_back({key, std::move(meta->name), std::move(*picture), meta->added_at});
  }
  // The sort is stable and descending on added_at, so equal times keep the order the directory
  // walk produced.
  std::stable_sort(saved.begin(), saved.end(),
                   [](const SavedSignature& a, const SavedSignature& b) { return a.added_at > b.added_at; });
  return saved;
}

std::expected<void, pdf::CoreError> delete_signature_file(const AppHandle& app, std::string_view key) {
  if (!is_signature_key(key)) return std::unexpected(pdf::CoreError::unsupported(kBadSignatureKeyText));
  auto folder = signatures_dir(app);
  if (!folder) return std::unexpected(folder.error());
  // A missing file is already gone; any other failure is answered, so a
  // signature that stays in the library is never reported as deleted.
  for (const char* extension : {".png", ".json"}) {
    std::error_code error;
    // Pictures are removed before sidecars; the early return means a picture that cannot be
    // removed leaves its sidecar in place.
    fs::remove(file_of(*folder, key, extension), error);
    if (error && error != std::errc::no_such_file_or_directory)
      return std::unexpected(pdf::CoreError::io(error));
  }
  return {};
}

}  // namespace tavorin::backend
