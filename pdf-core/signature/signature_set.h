// The signatures extracted during this run, by numeric id. Lives in the
// application state behind its own mutex; every call is made with that
// mutex held.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "signature/extracted_signature.h"

namespace tavorin::pdf {

class SignatureSet {
 public:
  // Stores the signature under the next id (0 first, then counting up and
  // wrapping at 2^32, so an id is not reused until the counter wraps) and
  // answers the id. An entry already under that id is replaced.
  std::uint32_t insert(ExtractedSignature signature);

  // Removes and hands back the entry, so the caller can release its pixels
  // after letting go of the mutex; nothing when the id is unknown.
  std::optional<ExtractedSignature> take(std::uint32_t id);

  // The entry under `id` (borrowed while the mutex is held), or null.
  const ExtractedSignature* find(std::uint32_t id) const;

  std::size_t size() const { return entries_.size(); }
  const std::map<std::uint32_t, ExtractedSignature>& entries() const { return entries_; }

 private:
  std::map<std::uint32_t, ExtractedSignature> entries_;
  std::uint32_t next_id_ = 0;
};

}  // namespace tavorin::pdf
