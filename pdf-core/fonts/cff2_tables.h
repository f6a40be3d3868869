// The structures of a 'CFF2' table read with every offset checked: its
// INDEXes (32-bit counts), DICTs (operators with their operands' bytes, so
// values pass through unchanged) and the region counts of its variation
// store, which say how many deltas each blended value carries.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts::cff2 {

// An INDEX: its items as spans of the table.
struct Index {
  std::vector<Bytes> items;
  std::uint64_t end = 0;  // the byte after it
};

// Reads the INDEX at `at`; `wide_count` for CFF2's 32-bit count.
std::expected<Index, std::string> read_index(Bytes table, std::uint64_t at, bool wide_count = true);

// One operand of a DICT: its bytes as written and, for an integer, its value.
struct Operand {
  Bytes bytes;
  std::optional<std::int64_t> integer;
};

// One operator of a DICT (12 x as 1200 + x) with its operands.
struct DictEntry {
  unsigned op = 0;
  std::vector<Operand> operands;
};

inline constexpr unsigned kBlendOperator = 23;
inline constexpr unsigned kVsindexOperator = 22;

// The entries of a DICT, blends resolved to their default values: of each
// blend's n * (k + 1) operands the first n stay, k being `regions` of the
// DICT's vsindex (0 when it names none).
std::expected<std::vector<DictEntry>, std::string> read_dict(Bytes dict,
                                                             const std::vector<std::uint16_t>& regions);

// The integer first operand of `op` in `entries`, if it has one.
std::optional<std::int64_t> dict_integer(const std::vector<DictEntry>& entries, unsigned op,
                                         std::size_t which = 0);

// How many regions each ItemVariationData of the variation store at `at`
// (its 16-bit length first) uses.
std::expected<std::vector<std::uint16_t>, std::string> region_counts(Bytes table, std::uint64_t at);

}  // namespace tavorin::fonts::cff2
