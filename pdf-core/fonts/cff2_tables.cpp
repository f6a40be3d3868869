/*
 * Reads the parts of a CFF2 table with bounds checks. read_index turns an INDEX into spans of the
 * table, read_dict splits a DICT into operators and their operands' original bytes while resolving
 * blend with the region counts, dict_integer finds one integer operand, and region_counts reads
 * those counts from the variation store. Every failure comes back as a message built by damaged.
 */
#include "fonts/cff2_tables.h"

namespace tavorin::fonts::cff2 {

namespace {

std::unexpected<std::string> damaged(const char* what) {
  return std::unexpected(std::string("контуры CFF2 повреждены: ") + what);
}

// Reads a big-endian number of 1 to 4 bytes without checking bounds; each caller checks the range
// with fits first.
std::uint32_t offset_at(Bytes table, std::uint64_t at, unsigned size) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < size; ++i) value = (value << 8) | table[static_cast<std::size_t>(at + i)];
  return value;
}

}  // namespace

std::expected<Index, std::string> read_index(Bytes table, std::uint64_t at, bool wide_count) {
  const unsigned count_size = wide_count ? 4 : 2;
  if (!fits(at, count_size, table.size())) return damaged("INDEX за концом таблицы");
  const std::uint32_t count = offset_at(table, at, count_size);
  Index index;
  // An empty INDEX is its count alone, with no offset size or offsets after it.
  if (count == 0) {
    index.end = at + count_size;
    return index;
  }
  if (!fits(at + count_size, 1, table.size())) return damaged("INDEX за концом таблицы");
  const unsigned size = table[static_cast<std::size_t>(at + count_size)];
  if (size < 1 || size > 4) return damaged("неверный размер смещений INDEX");
  const std::uint64_t first = at + count_size + 1;
  if (!fits(first, (std::uint64_t{count} + 1) * size, table.size()))
    return damaged("INDEX за концом таблицы");
  // Offsets count from 1 at the byte before the data: at 0 with count 2 and 1-byte offsets 1, 4,
  // 6, the data base is 7, the items are bytes 8 to 10 and 11 to 12, and end is 13.
  const std::uint64_t data = first + (std::uint64_t{count} + 1) * size - 1;
  std::uint32_t previous = offset_at(table, first, size);
  if (previous != 1) return damaged("INDEX начинается не с 1");
  index.items.reserve(count);
  for (std::uint32_t i = 1; i <= count; ++i) {
    const std::uint32_t offset = offset_at(table, first + std::uint64_t{i} * size, size);
    // Offsets may not go backwards, and each item must lie inside the table.
    if (offset < previous || !fits(data + previous, offset - previous, table.size()))
      return damaged("неверные смещения INDEX");
    index.items.push_back(table.subspan(static_cast<std::size_t>(data + previous), offset - previous));
    previous = offset;
  }
  index.end = data + previous;
  return index;
}

std::expected<std::vector<DictEntry>, std::string> read_dict(Bytes dict,
                                                             const std::vector<std::uint16_t>& regions) {
  std::vector<DictEntry> entries;
  std::vector<Operand> operands;
  std::size_t vsindex = 0;
  for (std::size_t at = 0; at < dict.size();) {
    const unsigned b0 = dict[at];
    const std::size_t start = at;
    std::optional<std::int64_t> integer;
    // Bytes 0 to 24 are operators, 12 escaping to 1200 plus the next byte.
    if (b0 <= 24) {
      unsigned op = b0;
      ++at;
      if (b0 == 12) {
        if (at >= dict.size()) return damaged("DICT оборван");
        op = 1200 + dict[at++];
      }
      if (op == kVsindexOperator) {
        if (operands.size() != 1 || !operands[0].integer || *operands[0].integer < 0 ||
            static_cast<std::uint64_t>(*operands[0].integer) >= regions.size())
          return damaged("неверный vsindex");
        vsindex = static_cast<std::size_t>(*operands[0].integer);
        entries.push_back({op, std::move(operands)});
      } else if (op == kBlendOperator) {
        if (operands.empty() || !operands.back().integer || *operands.back().integer < 0)
          return damaged("неверный blend");
        const std::uint64_t n = static_cast<std::uint64_t>(*operands.back().integer);
        // Of n × (k + 1) operands the first n stay: with k = 1, operands {x, y, dx, dy, 2} leave
        // {x, y}, with their original bytes, pending for the next operator.
        const std::uint64_t k = vsindex < regions.size() ? regions[vsindex] : 0;
        if (regions.empty() || n * (k + 1) > operands.size() - 1) return damaged("неверный blend");
        operands.pop_back();
        operands.resize(operands.size() - static_cast<std::size_t>(n * k));
        continue;  // the default values stay for the next operator
      } else {
        entries.push_back({op, std::move(operands)});
      }
      operands.clear();
      continue;
    }
    // At most 513 operands may wait for one operator.
    if (operands.size() >= 513) return damaged("слишком много операндов в DICT");
    if (b0 == 28) {
      if (!fits(at + 1, 2, dict.size())) return damaged("DICT оборван");
      integer = static_cast<std::int16_t>(u16_at(dict, at + 1));
      at += 3;
    } else if (b0 == 29) {
      if (!fits(at + 1, 4, dict.size())) return damaged("DICT оборван");
      integer = static_cast<std::int32_t>(u32_at(dict, at + 1));
      at += 5;
    } else if (b0 == 30) {  // a real number: nibbles up to an 0xF one
      ++at;
      while (at < dict.size() && (dict[at] & 0x0F) != 0x0F && (dict[at] >> 4) != 0x0F) ++at;
      if (at >= dict.size()) return damaged("DICT оборван");
      ++at;
    } else if (b0 >= 32 && b0 <= 246) {
      integer = static_cast<std::int64_t>(b0) - 139;
      ++at;
    } else if (b0 >= 247 && b0 <= 254) {
      if (at + 1 >= dict.size()) return damaged("DICT оборван");
      const std::int64_t magnitude =
          (static_cast<std::int64_t>(b0 - (b0 <= 250 ? 247 : 251)) << 8) + dict[at + 1] + 108;
      integer = b0 <= 250 ? magnitude : -magnitude;
      at += 2;
    } else {
      // Bytes 25 to 27, 31 and 255 have no meaning in a DICT.
      return damaged("неизвестный байт в DICT");
    }
    operands.push_back({dict.subspan(start, at - start), integer});
  }
  // Operands left at the end belong to no operator.
  if (!operands.empty()) return damaged("DICT кончается операндами");
  return entries;
}

std::optional<std::int64_t> dict_integer(const std::vector<DictEntry>& entries, unsigned op,
                                         std::size_t which) {
  for (const DictEntry& entry : entries) {
    // Only the first entry with this operator is looked at; a missing or non-integer operand gives
    // nullopt.
    if (entry.op == op) {
      if (entry.operands.size() <= which) return std::nullopt;
      return entry.operands[which].integer;
    }
  }
  return std::nullopt;
}

std::expected<std::vector<std::uint16_t>, std::string> region_counts(Bytes table, std::uint64_t at) {
  // A 16-bit length, then an ItemVariationStore: format, region list
  // offset, count of ItemVariationData and their offsets from the store.
  const std::uint64_t store = at + 2;
  // The format is at the store, the data count 6 bytes in after the 32-bit region list offset, and
  // the 32-bit data offsets follow from 8 bytes in.
  const auto format = read_u16(table, store);
  const auto count = read_u16(table, store + 6);
  if (!format || *format != 1 || !count) return damaged("неверное хранилище вариаций");
  std::vector<std::uint16_t> regions;
  for (unsigned i = 0; i < *count; ++i) {
    const auto offset = read_u32(table, store + 8 + 4ull * i);
    if (!offset) return damaged("неверное хранилище вариаций");
    // Each ItemVariationData's region count is its 16-bit field 4 bytes in, at an offset counted
    // from the store.
    const auto region_count = read_u16(table, store + *offset + 4);
    if (!region_count) return damaged("неверное хранилище вариаций");
    regions.push_back(*region_count);
  }
  return regions;
}

}  // namespace tavorin::fonts::cff2
