#include "fonts/cff_outlines.h"

#include <vector>

#include "fonts/font_names.h"

namespace tavorin::fonts {

namespace {

// An INDEX: where its items lie in the table and where it ends.
struct CffIndex {
  std::vector<std::uint32_t> offsets;  // count + 1 offsets, from `data` on
  std::uint64_t data = 0;              // the byte the offsets count from
  std::uint64_t end = 0;
  std::size_t count() const { return offsets.empty() ? 0 : offsets.size() - 1; }
};

// The most glyphs a CFF holds (its glyph numbers are 16 bits).
constexpr std::size_t kMostGlyphs = 65536;

std::optional<std::uint32_t> read_offset(Bytes cff, std::uint64_t at, unsigned size) {
  if (!fits(at, size, cff.size())) return std::nullopt;
  std::uint32_t value = 0;
  for (unsigned i = 0; i < size; ++i) value = (value << 8) | cff[static_cast<std::size_t>(at + i)];
  return value;
}

std::optional<CffIndex> read_index(Bytes cff, std::uint64_t at) {
  const auto count = read_u16(cff, at);
  if (!count) return std::nullopt;
  CffIndex index;
  if (*count == 0) {
    index.end = at + 2;
    return index;
  }
  if (!fits(at + 2, 1, cff.size())) return std::nullopt;
  const unsigned size = cff[static_cast<std::size_t>(at + 2)];
  if (size < 1 || size > 4) return std::nullopt;
  const std::uint64_t first = at + 3;
  if (!fits(first, std::uint64_t{*count + 1u} * size, cff.size())) return std::nullopt;
  index.data = first + std::uint64_t{*count + 1u} * size - 1;
  std::uint32_t previous = 1;
  for (unsigned i = 0; i <= *count; ++i) {
    const std::uint32_t offset = *read_offset(cff, first + std::uint64_t{i} * size, size);
    if (offset < previous) return std::nullopt;  // offsets start at 1 and never go back
    index.offsets.push_back(offset);
    previous = offset;
  }
  index.end = index.data + index.offsets.back();
  if (index.end > cff.size()) return std::nullopt;
  return index;
}

// The operators of a Top DICT this reader needs, with their first operand.
struct TopDict {
  bool ros = false;
  std::optional<std::int64_t> charset;
  std::optional<std::int64_t> char_strings;
};

std::optional<TopDict> read_top_dict(Bytes dict) {
  TopDict top;
  std::vector<std::int64_t> operands;
  for (std::size_t at = 0; at < dict.size();) {
    const unsigned b0 = dict[at];
    if (b0 <= 21) {
      unsigned op = b0;
      if (b0 == 12) {
        if (at + 1 >= dict.size()) return std::nullopt;
        op = 1200 + dict[at + 1];
        ++at;
      }
      ++at;
      if (op == 1230) top.ros = true;
      if (op == 15 && !operands.empty()) top.charset = operands.front();
      if (op == 17 && !operands.empty()) top.char_strings = operands.front();
      operands.clear();
    } else if (b0 == 28) {
      const auto value = read_u16(dict, at + 1);
      if (!value) return std::nullopt;
      operands.push_back(static_cast<std::int16_t>(*value));
      at += 3;
    } else if (b0 == 29) {
      const auto value = read_u32(dict, at + 1);
      if (!value) return std::nullopt;
      operands.push_back(static_cast<std::int32_t>(*value));
      at += 5;
    } else if (b0 == 30) {  // a real number: nibbles up to an 0xF one
      ++at;
      while (at < dict.size() && (dict[at] & 0x0F) != 0x0F && (dict[at] >> 4) != 0x0F) ++at;
      if (at >= dict.size()) return std::nullopt;
      ++at;
      operands.push_back(0);  // no real operand is used here
    } else if (b0 >= 32 && b0 <= 246) {
      operands.push_back(static_cast<std::int64_t>(b0) - 139);
      ++at;
    } else if (b0 >= 247 && b0 <= 254) {
      if (at + 1 >= dict.size()) return std::nullopt;
      const std::int64_t magnitude =
          (static_cast<std::int64_t>(b0 - (b0 <= 250 ? 247 : 251)) << 8) + dict[at + 1] + 108;
      operands.push_back(b0 <= 250 ? magnitude : -magnitude);
      at += 2;
    } else {
      return std::nullopt;  // reserved bytes
    }
  }
  return top;
}

// Whether the charset at `at` gives every glyph of `glyphs` its own number as
// its CID, or CID 0 to a glyph whose charstring is empty (just its end).
bool identity_charset(Bytes cff, std::uint64_t at, const CffIndex& glyphs) {
  const std::size_t count = glyphs.count();
  auto own = [&](std::size_t glyph, std::uint32_t cid) {
    return cid == glyph || (cid == 0 && glyphs.offsets[glyph + 1] - glyphs.offsets[glyph] <= 1);
  };
  const auto format = read_offset(cff, at, 1);
  if (!format) return false;
  std::uint64_t next = at + 1;
  std::size_t glyph = 1;  // glyph 0 (.notdef) is not listed
  if (*format == 0) {
    for (; glyph < count; ++glyph, next += 2) {
      const auto cid = read_u16(cff, next);
      if (!cid || !own(glyph, *cid)) return false;
    }
    return true;
  }
  if (*format != 1 && *format != 2) return false;
  const unsigned left_size = *format == 1 ? 1 : 2;
  while (glyph < count) {
    const auto first = read_u16(cff, next);
    const auto left = read_offset(cff, next + 2, left_size);
    if (!first || !left) return false;
    next += 2 + left_size;
    for (std::uint32_t i = 0; i <= *left && glyph < count; ++i, ++glyph) {
      if (!own(glyph, *first == 0 ? 0 : *first + i)) return false;
    }
  }
  return true;
}

// Each glyph's advance width from the font's 'hhea' and 'hmtx' tables (the
// last width repeats for the glyphs after the listed ones); nothing when
// they are missing or damaged.
std::vector<std::uint16_t> advance_widths(Bytes file, std::size_t glyphs) {
  const TableInFile hhea = find_table_in_file(file, "hhea");
  const TableInFile hmtx = find_table_in_file(file, "hmtx");
  if (hhea.outcome != TableLookup::Found || hmtx.outcome != TableLookup::Found) return {};
  const auto listed = read_u16(hhea.table, 34);
  if (!listed || *listed == 0 || !fits(0, std::uint64_t{*listed} * 4, hmtx.table.size())) return {};
  std::vector<std::uint16_t> widths(glyphs);
  for (std::size_t g = 0; g < glyphs; ++g)
    widths[g] = u16_at(hmtx.table, 4 * std::min<std::size_t>(g, *listed - 1));
  return widths;
}

// The font's family name without spaces, as a name for its CFF program.
std::string program_name(Bytes file) {
  const TableInFile names = find_table_in_file(file, "name");
  std::string name;
  if (names.outcome == TableLookup::Found) {
    for (const char c : read_font_family_name(names.table).value_or("")) {
      if (c > 32 && c < 127) name += c;
    }
  }
  return name;
}

// The CFF2 outlines of `file` written as CFF.
std::expected<std::optional<CffOutlines>, std::string> cff2_outlines(Bytes file, Bytes cff2,
                                                                     const std::vector<bool>* outlined,
                                                                     Cff2Work* work) {
  // CharStrings count: the widths are read for as many glyphs as the
  // 'maxp' table says, which the converter checks against its own count.
  const TableInFile maxp = find_table_in_file(file, "maxp");
  const std::size_t glyphs = maxp.outcome == TableLookup::Found ? read_u16(maxp.table, 4).value_or(0) : 0;
  auto cff = cff_from_cff2(cff2, program_name(file), advance_widths(file, glyphs), outlined, work);
  if (!cff) return std::unexpected(cff.error());
  CffOutlines outlines;
  outlines.table = std::move(*cff);
  outlines.cid_keyed = true;
  outlines.cids_are_glyph_numbers = true;  // its charset is the identity
  return outlines;
}

}  // namespace

std::optional<CffOutlines> cff_outlines(Bytes file) {
  auto outlines = read_cff_outlines(file);
  return outlines ? std::move(*outlines) : std::nullopt;
}

std::expected<std::optional<CffOutlines>, std::string> read_cff_outlines(Bytes file,
                                                                         const std::vector<bool>* outlined,
                                                                         Cff2Work* work) {
  const TableInFile found = find_table_in_file(file, "CFF ");
  if (found.outcome != TableLookup::Found) {
    const TableInFile cff2 = find_table_in_file(file, "CFF2");
    if (cff2.outcome == TableLookup::Found) return cff2_outlines(file, cff2.table, outlined, work);
    if (cff2.outcome == TableLookup::OutOfRange)
      return std::unexpected(std::string("таблица CFF2 за концом файла"));
    return std::nullopt;
  }
  const Bytes cff = found.table;
  const auto major = read_offset(cff, 0, 1);
  const auto header_size = read_offset(cff, 2, 1);
  if (!major || *major != 1 || !header_size || *header_size < 4) return std::nullopt;
  const auto names = read_index(cff, *header_size);
  if (!names) return std::nullopt;
  const auto top_dicts = read_index(cff, names->end);
  if (!top_dicts || top_dicts->count() != 1) return std::nullopt;  // a PDF embeds one font a program
  const Bytes top_bytes = cff.subspan(static_cast<std::size_t>(top_dicts->data + top_dicts->offsets[0]),
                                      top_dicts->offsets[1] - top_dicts->offsets[0]);
  const auto top = read_top_dict(top_bytes);
  if (!top || !top->char_strings || *top->char_strings <= 0) return std::nullopt;
  const auto glyphs = read_index(cff, static_cast<std::uint64_t>(*top->char_strings));
  if (!glyphs || glyphs->count() == 0 || glyphs->count() > kMostGlyphs) return std::nullopt;

  CffOutlines outlines;
  outlines.table.assign(cff.begin(), cff.end());
  outlines.cid_keyed = top->ros;
  // A CID-keyed font has a charset of its own (the predefined ones, at
  // offsets 0 to 2, list names).
  outlines.cids_are_glyph_numbers =
      !top->ros || (top->charset && *top->charset > 2 &&
                    identity_charset(cff, static_cast<std::uint64_t>(*top->charset), *glyphs));
  return outlines;
}

std::uint64_t program_print(Bytes program) {
  std::uint64_t hash = 14695981039346656037ull ^ program.size();  // FNV-1a
  for (const std::uint8_t byte : program) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace tavorin::fonts
