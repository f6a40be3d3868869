// The in-memory set of extracted signature pictures that plan stamps refer
// to by id. Lives in the application state behind its own mutex.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace tavorin::pdf {

struct ExtractedSignature {
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows from the top, no padding
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float ink_coverage = 0;  // share of pixels that count as solid ink, 0..1
};

class SignatureSet {
 public:
  // Stores the signature under the next id (0, 1, 2, ...) and answers the id.
  std::uint32_t insert(ExtractedSignature signature) {
    const std::uint32_t id = next_id_++;
    entries_.insert_or_assign(id, std::move(signature));
    return id;
  }

  // The signature with `id`, or null (borrowed).
  const ExtractedSignature* find(std::uint32_t id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
  }

  // Removes `id`; answers whether it was there. Ids are not handed out again.
  bool remove(std::uint32_t id) { return entries_.erase(id) > 0; }

  const std::map<std::uint32_t, ExtractedSignature>& entries() const { return entries_; }

 private:
  std::map<std::uint32_t, ExtractedSignature> entries_;
  std::uint32_t next_id_ = 0;
};

}  // namespace tavorin::pdf
