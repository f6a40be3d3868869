/*
 * Decides, from a file's own cross-references, whether its /Encrypt entry is one that no password
 * can open. has_damaged_encryption checks the shape of that dictionary.
 * file_has_damaged_encryption maps an open descriptor read-only and hands its bytes to
 * has_damaged_encryption.
 */
#include "document/damaged_encryption.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "files/pdf_syntax.h"
#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

namespace {

std::optional<std::string> string_entry(const SavedPdf& file, const PdfValue& dictionary,
                                        std::string_view key) {
  const PdfValue* value = dictionary.find(key);
  // The string is decoded to its bytes, so hash lengths count bytes rather than written hex digits
  // or escapes.
  if (!value || value->kind != PdfValue::Kind::String) return std::nullopt;
  return decoded_pdf_string(file.text_of(*value));
}

}  // namespace

bool has_damaged_encryption(std::span<const std::uint8_t> bytes) {
  // Both tables and cross-reference streams are read, so /Encrypt is found in an xref-stream
  // trailer too.
  const auto file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
  if (!file) return false;
  const PdfValue* entry = file->trailer().find("Encrypt");
  if (!entry) return false;
  std::optional<PdfObject> object;
  const PdfValue* dictionary = entry;
  if (entry->kind == PdfValue::Kind::Reference) {
    object = file->object(entry->object);
    // A reference to an object that cannot be found counts as damage: for example, /Encrypt 7 0 R
    // in a file holding only objects 0 and 1.
    if (!object) return true;
    dictionary = &object->value;
  }
  if (dictionary->kind != PdfValue::Kind::Dictionary) return true;
  const PdfValue* filter = dictionary->find("Filter");
  if (!filter || filter->kind != PdfValue::Kind::Name || filter->text != "Standard") return true;
  const PdfValue* revision_value = dictionary->find("R");
  const std::optional<double> revision = revision_value ? revision_value->number() : std::nullopt;
  if (!revision || *revision < 2 || *revision > 6) return true;
  // Revisions 5 and 6 need 48-byte hashes and 2 to 4 need 32. A fractional R such as 4.5 passes
  // the range check and takes 32.
  const std::size_t hash_length = *revision >= 5 ? 48 : 32;
  for (const char* key : {"O", "U"}) {
    const auto hash = string_entry(*file, *dictionary, key);
    if (!hash || hash->size() < hash_length) return true;
  }
  return false;
}

bool file_has_damaged_encryption(int fd) {
  struct stat info {};
  // A file that cannot be examined, or that is empty, is not called damaged.
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) return false;
  const auto length = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return false;
  const bool damaged = has_damaged_encryption({static_cast<const std::uint8_t*>(mapped), length});
  ::munmap(mapped, length);
  return damaged;
}

}  // namespace tavorin::pdf
