// The saved-signature library on disk: stored, listed and deleted by key.
#include "args/command_args.h"
#include "json/json_writer.h"
#include "library/saved_signatures.h"
#include "protocol/command_table.h"

namespace tavorin::backend {
namespace {

// Forwards to the library function of the same name, which checks the key and writes the files.
// Success answers JSON null; any failure answers the library's error unchanged.
Answer save_signature_file(AppHandle& app, std::string key, std::string name, std::vector<std::uint8_t> bytes,
                           std::uint64_t added_at) {
  auto saved = backend::save_signature_file(app, key, name, bytes, added_at);
  if (!saved) return error_answer(saved.error());
  return JsonAnswer{"null"};
}

Answer list_saved_signatures(AppHandle& app) {
  auto listed = backend::list_saved_signatures(app);
  if (!listed) return error_answer(listed.error());
  // A starting size for the writer: 16 bytes for the brackets, plus the name's length and 96 more
  // for each entry.
  std::size_t size = 16;
  for (const SavedSignature& signature : *listed) size += signature.name.size() + 96;
  json::JsonWriter writer(size);
  writer.begin_array();
  // Entries are taken by mutable reference so each picture's bytes can be moved into the writer
  // instead of copied. The list is not used afterwards, and the library's order, newest first, is
  // kept.
  for (SavedSignature& signature : *listed) {
    writer.begin_object()
        .field("key", std::string_view(signature.key))
        .field("name", std::string_view(signature.name))
        .key("bytes")
        .byte_slot(std::move(signature.bytes))
        .field("addedAt", signature.added_at)
        .end_object();
  }
  writer.end_array();
  return json_answer(writer);
}

// Answers null also for a key with no saved files, as deletion treats missing files as no error.
Answer delete_signature_file(AppHandle& app, std::string key) {
  auto deleted = backend::delete_signature_file(app, key);
  if (!deleted) return error_answer(deleted.error());
  return JsonAnswer{"null"};
}

const CommandRegistration kSaveSignatureFile{
    "save_signature_file", make_command(save_signature_file, arg::app, arg::string("key"),
                                        arg::string("name"), arg::bytes("bytes"), arg::u64("addedAt"))};

const CommandRegistration kListSavedSignatures{"list_saved_signatures",
                                               make_command(list_saved_signatures, arg::app)};

const CommandRegistration kDeleteSignatureFile{
    "delete_signature_file", make_command(delete_signature_file, arg::app, arg::string("key"))};

}  // namespace
}  // namespace tavorin::backend
