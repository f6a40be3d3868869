/*
 * Keeps extracted signatures in a map ordered by id, with ids handed out by a post-incremented
 * counter; take removes an entry by extracting its map node and then moves the value out of that
 * node.
 */
#include "signature/signature_set.h"

namespace tavorin::pdf {

std::uint32_t SignatureSet::insert(ExtractedSignature signature) {
  const std::uint32_t id = next_id_++;
  entries_.insert_or_assign(id, std::move(signature));
  return id;
}

std::optional<ExtractedSignature> SignatureSet::take(std::uint32_t id) {
  auto node = entries_.extract(id);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

const ExtractedSignature* SignatureSet::find(std::uint32_t id) const {
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace tavorin::pdf
