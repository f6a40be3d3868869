/*
 * Converts a CFF2 table into a CID-keyed CFF font. cff_from_cff2 reads the header, Top DICT,
 * variation region counts, global subroutines, CharStrings, each Font DICT with its Private DICT
 * (read_font_dict) and FDSelect (read_fd_select), then flattens every glyph through
 * cff2::flatten_glyph under one shared budget. It builds the output parts with index_of, put_int
 * and put_op, finds each part's offset by measuring a Top DICT and FDArray built with zero
 * offsets, and appends the parts in that order. Every offset is written in the fixed 5-byte form,
 * so the zero-offset dicts measure the same as the final ones.
 */
#include "fonts/cff2_to_cff.h"

#include <algorithm>

#include "fonts/cff2_charstrings.h"
#include "fonts/cff2_tables.h"

namespace tavorin::fonts {

namespace {

using cff2::DictEntry;
using cff2::Index;

// Top DICT and Font DICT operators.
constexpr unsigned kCharStrings = 17;
constexpr unsigned kPrivate = 18;
constexpr unsigned kSubrs = 19;
constexpr unsigned kVarStore = 24;
constexpr unsigned kFontMatrix = 1207;
constexpr unsigned kFdArray = 1236;
constexpr unsigned kFdSelect = 1237;
constexpr unsigned kRos = 1230;
constexpr unsigned kCidCount = 1234;
constexpr unsigned kCharset = 15;

// A CFF font's glyph numbers and Font DICT numbers.
constexpr std::size_t kMostGlyphs = 65535;
// Capping Font DICTs at 256 lets the FDSelect written below hold each Font DICT number in one
// byte.
constexpr std::size_t kMostFontDicts = 256;

// The first strings after the 391 standard ones.
constexpr std::int64_t kAdobeSid = 391;
// ROS names its registry and ordering by these string IDs, which are the two strings of the String
// INDEX written below, in that order.
constexpr std::int64_t kIdentitySid = 392;

std::unexpected<std::string> damaged(const std::string& what) {
  return std::unexpected("контуры CFF2 повреждены: " + what);
}

using Out = std::vector<std::uint8_t>;

void put_u16(Out& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// A DICT integer, in the 5-byte form for offsets whose size must not change.
void put_int(Out& out, std::int64_t value, bool fixed_size = false) {
  // Only values from -107 to 107 take one byte; others, and every fixed-size value, take 29 and
  // four big-endian bytes: 1000 becomes 29 0 0 3 232.
  if (!fixed_size && value >= -107 && value <= 107) {
    out.push_back(static_cast<std::uint8_t>(value + 139));
    return;
  }
  out.push_back(29);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_op(Out& out, unsigned op) {
  if (op >= 1200) {
    out.push_back(12);
    out.push_back(static_cast<std::uint8_t>(op - 1200));
  } else {
    out.push_back(static_cast<std::uint8_t>(op));
  }
}

// A CFF (16-bit count) INDEX of `items`.
Out index_of(const std::vector<Out>& items) {
  Out out;
  put_u16(out, static_cast<std::uint32_t>(items.size()));
  if (items.empty()) return out;
  // The last offset is 1 plus all item sizes and sets the offset width: items of 200 and 100 bytes
  // end at 301, so offsets take 2 bytes.
  std::uint64_t total = 1;
  for (const Out& item : items) total += item.size();
  const unsigned size = total <= 0xFF ? 1 : total <= 0xFFFF ? 2 : total <= 0xFFFFFF ? 3 : 4;
  out.push_back(static_cast<std::uint8_t>(size));
  std::uint64_t offset = 1;
  auto put_offset = [&] {
    for (int shift = 8 * (static_cast<int>(size) - 1); shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(offset >> shift));
  };
  put_offset();
  for (const Out& item : items) {
    offset += item.size();
    put_offset();
  }
  for (const Out& item : items) out.insert(out.end(), item.begin(), item.end());
  return out;
}

// Each glyph's Font DICT number.
std::expected<std::vector<std::uint16_t>, std::string> read_fd_select(Bytes table,
                                                                      std::optional<std::int64_t> at,
                                                                      std::size_t glyphs, std::size_t dicts) {
  std::vector<std::uint16_t> select(glyphs, 0);
  // Without FDSelect every glyph uses Font DICT 0, which is accepted only when there is exactly
  // one.
  if (!at) {
    if (dicts != 1) return damaged("нет FDSelect");
    return select;
  }
  if (*at <= 0 || !fits(static_cast<std::uint64_t>(*at), 1, table.size()))
    return damaged("FDSelect за концом");
  const std::uint64_t start = static_cast<std::uint64_t>(*at);
  const unsigned format = table[static_cast<std::size_t>(start)];
  if (format == 0) {
    if (!fits(start + 1, glyphs, table.size())) return damaged("FDSelect за концом");
    // Format 0 gives each glyph one byte.
    for (std::size_t g = 0; g < glyphs; ++g) select[g] = table[static_cast<std::size_t>(start + 1 + g)];
  } else if (format == 3 || format == 4) {
    const bool wide = format == 4;
    const unsigned glyph_size = wide ? 4 : 2, fd_size = wide ? 2 : 1;
    const std::optional<std::uint32_t> ranges =
        wide ? read_u32(table, start + 1) : std::optional<std::uint32_t>(read_u16(table, start + 1));
    if (!ranges || *ranges == 0) return damaged("неверный FDSelect");
    const std::uint64_t first = start + 1 + glyph_size;
    const std::uint64_t record = glyph_size + fd_size;
    // The check covers every range record plus the sentinel glyph number after them.
    if (!fits(first, std::uint64_t{*ranges} * record + glyph_size, table.size()))
      return damaged("FDSelect за концом");
    auto glyph_at = [&](std::uint64_t where) -> std::uint32_t {
      return wide ? u32_at(table, static_cast<std::size_t>(where))
                  : u16_at(table, static_cast<std::size_t>(where));
    };
    for (std::uint32_t r = 0; r < *ranges; ++r) {
      const std::uint64_t at_range = first + r * record;
      const std::uint32_t from = glyph_at(at_range);
      const std::uint32_t to = glyph_at(at_range + record);  // the next range's first, or the sentinel
      const std::uint16_t fd = wide ? u16_at(table, static_cast<std::size_t>(at_range + glyph_size))
                                    : table[static_cast<std::size_t>(at_range + glyph_size)];
      // Ranges must start at glyph 0 and not go backwards: ranges (0, dict 0) and (5, dict 1) with
      // sentinel 10 give glyphs 0 to 4 dict 0 and 5 to 9 dict 1.
      if ((r == 0 && from != 0) || to < from) return damaged("неверный FDSelect");
      for (std::uint32_t g = from; g < to && g < glyphs; ++g) select[g] = fd;
    }
    // The sentinel must reach the glyph count, so every glyph falls inside a range.
    if (glyph_at(first + std::uint64_t{*ranges} * record) < glyphs)
      return damaged("FDSelect не покрывает глифы");
  } else {
    return damaged("неизвестный формат FDSelect");
  }
  // Every selection, the format 0 bytes included, must name an existing Font DICT.
  for (const std::uint16_t fd : select) {
    if (fd >= dicts) return damaged("FDSelect называет несуществующий Font DICT");
  }
  return select;
}

// One Font DICT's Private DICT as the CFF font gets it, and what its
// glyphs need to be flattened.
struct FontDict {
  // The Private DICT's entries with their original operand bytes, without Subrs and vsindex.
  Out private_dict;
  // Local subroutines, used only while flattening.
  std::optional<Index> subrs;
  std::size_t vsindex = 0;
};

std::expected<FontDict, std::string> read_font_dict(Bytes table, Bytes font_dict,
                                                    const std::vector<std::uint16_t>& regions) {
  auto entries = cff2::read_dict(font_dict, regions);
  if (!entries) return std::unexpected(entries.error());
  const auto size = cff2::dict_integer(*entries, kPrivate, 0);
  const auto offset = cff2::dict_integer(*entries, kPrivate, 1);
  FontDict result;
  // A Font DICT without a Private entry yields an empty Private DICT, no local subroutines and
  // vsindex 0.
  if (!size || !offset) return result;  // no Private DICT: its defaults
  if (*size < 0 || *offset < 0 ||
      !fits(static_cast<std::uint64_t>(*offset), static_cast<std::uint64_t>(*size), table.size()))
    return damaged("Private DICT за концом");
  const Bytes private_bytes =
      table.subspan(static_cast<std::size_t>(*offset), static_cast<std::size_t>(*size));
  auto private_entries = cff2::read_dict(private_bytes, regions);
  if (!private_entries) return std::unexpected(private_entries.error());
  if (const auto vsindex = cff2::dict_integer(*private_entries, cff2::kVsindexOperator)) {
    result.vsindex = static_cast<std::size_t>(*vsindex);  // read_dict checked it
  }
  for (const DictEntry& entry : *private_entries) {
    if (entry.op == kSubrs) {
      if (entry.operands.size() != 1 || !entry.operands[0].integer || *entry.operands[0].integer <= 0)
        return damaged("неверные Subrs");
      // The Subrs offset counts from the start of the Private DICT.
      auto subrs = cff2::read_index(table, static_cast<std::uint64_t>(*offset + *entry.operands[0].integer));
      if (!subrs) return std::unexpected(subrs.error());
      result.subrs = std::move(*subrs);
      continue;  // glyphs are flattened: no subroutines are written
    }
    if (entry.op == cff2::kVsindexOperator) continue;  // blends are resolved
    // Other entries keep their operands' bytes as written, so reals and blended defaults pass
    // through unchanged.
    for (const cff2::Operand& operand : entry.operands)
      result.private_dict.insert(result.private_dict.end(), operand.bytes.begin(), operand.bytes.end());
    put_op(result.private_dict, entry.op);
  }
  return result;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> cff_from_cff2(Bytes cff2_table, std::string_view name,
                                                                    std::span<const std::uint16_t> advances,
                                                                    const std::vector<bool>* outlined,
                                                                    Cff2Work* work) {
  // The budget starts full; Report's destructor writes what was spent into work on every return,
  // success or failure.
  cff2::FontBudget budget{kMostFontSteps, kMostFontBytes};
  // Whatever way this ends, the caller learns what it cost.
  struct Report {
    const cff2::FontBudget& budget;
    Cff2Work* work;
    ~Report() {
      if (work) *work = {kMostFontSteps - budget.steps, kMostFontBytes - budget.bytes};
    }
  } report{budget, work};
  const Bytes table = cff2_table;
  // Byte 0 must be major version 2; byte 2 gives the header size and bytes 3 and 4 the Top DICT's
  // length.
  if (table.size() < 5 || table[0] != 2) return damaged("нет заголовка CFF2");
  const std::uint64_t header_size = table[2];
  const std::uint64_t top_size = u16_at(table, 3);
  if (header_size < 5 || !fits(header_size, top_size, table.size())) return damaged("Top DICT за концом");
  const Bytes top_bytes =
      table.subspan(static_cast<std::size_t>(header_size), static_cast<std::size_t>(top_size));

  // The variation store first: the Top DICT may not blend, but knowing the
  // region counts is needed before any DICT is read.
  std::vector<std::uint16_t> regions;
  auto top = cff2::read_dict(top_bytes, regions);
  if (!top) return std::unexpected(top.error());
  if (const auto store = cff2::dict_integer(*top, kVarStore)) {
    if (*store <= 0) return damaged("неверное хранилище вариаций");
    auto counts = cff2::region_counts(table, static_cast<std::uint64_t>(*store));
    if (!counts) return std::unexpected(counts.error());
    regions = std::move(*counts);
  }
  // The global subroutine INDEX sits right after the Top DICT.
  auto global_subrs = cff2::read_index(table, header_size + top_size);
  if (!global_subrs) return std::unexpected(global_subrs.error());

  const auto char_strings_at = cff2::dict_integer(*top, kCharStrings);
  if (!char_strings_at || *char_strings_at <= 0) return damaged("нет CharStrings");
  auto char_strings = cff2::read_index(table, static_cast<std::uint64_t>(*char_strings_at));
  if (!char_strings) return std::unexpected(char_strings.error());
  const std::size_t glyphs = char_strings->items.size();
  if (glyphs == 0 || glyphs > kMostGlyphs) return damaged("неверное число глифов");

  const auto fd_array_at = cff2::dict_integer(*top, kFdArray);
  if (!fd_array_at || *fd_array_at <= 0) return damaged("нет FDArray");
  auto fd_array = cff2::read_index(table, static_cast<std::uint64_t>(*fd_array_at));
  if (!fd_array) return std::unexpected(fd_array.error());
  if (fd_array->items.empty() || fd_array->items.size() > kMostFontDicts)
    return damaged("неверное число Font DICT");
  std::vector<FontDict> font_dicts;
  for (const Bytes dict : fd_array->items) {
    auto read = read_font_dict(table, dict, regions);
    if (!read) return std::unexpected(read.error());
    font_dicts.push_back(std::move(*read));
  }
  auto select = read_fd_select(table, cff2::dict_integer(*top, kFdSelect), glyphs, font_dicts.size());
  if (!select) return std::unexpected(select.error());

  std::vector<Out> charstrings;
  charstrings.reserve(glyphs);
  for (std::size_t g = 0; g < glyphs; ++g) {
    // Each glyph uses its own Font DICT's local subroutines and vsindex; the regions and global
    // subroutines are shared.
    const FontDict& fd = font_dicts[(*select)[g]];
    cff2::GlyphSources sources{&*global_subrs, fd.subrs ? &*fd.subrs : nullptr, &regions, fd.vsindex};
    // Glyph 0 and glyphs marked in outlined keep their outlines, and with no outlined list all do;
    // the others get an empty charstring, which yields only their width and endchar.
    const bool drawn = g == 0 || !outlined || (g < outlined->size() && (*outlined)[g]);
    auto flat = cff2::flatten_glyph(drawn ? char_strings->items[g] : Bytes{}, sources,
                                    g < advances.size() ? advances[g] : 0, budget);
    // A budget failure is reported for the whole font, not one glyph; the message depends on
    // whether the steps are used up.
    if (!flat && flat.error() == cff2::kFontBudgetSpent) {
      return damaged(budget.steps == 0 ? "глифы шрифта разворачиваются слишком долго"
                                       : "глифы шрифта разворачиваются больше чем в 64 МБ");
    }
    if (!flat) return std::unexpected(flat.error() + " (глиф " + std::to_string(g) + ")");
    charstrings.push_back(std::move(*flat));
  }

  // The parts after the Top DICT, in the order they are written.
  const Out strings = index_of({Out{'A', 'd', 'o', 'b', 'e'}, Out{'I', 'd', 'e', 'n', 't', 'i', 't', 'y'}});
  // Glyphs are flattened, so the global subroutine INDEX is empty: only its zero count.
  const Out global = index_of({});
  // Charset format 2 with one range, first glyph 1 and glyphs - 2 more: 10 glyphs write 1 and 8,
  // covering glyphs 1 to 9; a single glyph writes only the format byte.
  Out charset{2};  // one range: glyphs 1 to n - 1 are CIDs 1 to n - 1
  if (glyphs > 1) {
    put_u16(charset, 1);
    put_u16(charset, static_cast<std::uint32_t>(glyphs - 2));
  }
  // FDSelect format 3 with one range per run of equal Font DICT numbers and the glyph count as
  // sentinel: selections {0, 0, 1, 1, 0} give ranges (0, 0), (2, 1), (4, 0) and sentinel 5.
  Out fd_select{3};
  std::vector<std::pair<std::size_t, std::uint16_t>> ranges;
  for (std::size_t g = 0; g < glyphs; ++g) {
    if (ranges.empty() || ranges.back().second != (*select)[g]) ranges.emplace_back(g, (*select)[g]);
  }
  put_u16(fd_select, static_cast<std::uint32_t>(ranges.size()));
  for (const auto& [first, fd] : ranges) {
    put_u16(fd_select, static_cast<std::uint32_t>(first));
    fd_select.push_back(static_cast<std::uint8_t>(fd));
  }
  put_u16(fd_select, static_cast<std::uint32_t>(glyphs));
  const Out glyph_index = index_of(charstrings);

  Out name_bytes;
  for (const char c : name) {
    // Only printable ASCII other than space is kept; a name with none of it becomes Font.
    if (c > 32 && c < 127) name_bytes.push_back(static_cast<std::uint8_t>(c));
  }
  if (name_bytes.empty()) name_bytes = {'F', 'o', 'n', 't'};
  const Out names = index_of({name_bytes});

  auto top_dict = [&](std::int64_t charset_at, std::int64_t select_at, std::int64_t array_at,
                      std::int64_t glyphs_at) {
    Out dict;
    // ROS comes first, as registry 391, ordering 392 and supplement 0, then CIDCount equal to the
    // glyph count.
    put_int(dict, kAdobeSid);
    put_int(dict, kIdentitySid);
    put_int(dict, 0);
    put_op(dict, kRos);
    put_int(dict, static_cast<std::int64_t>(glyphs));
    put_op(dict, kCidCount);
    // FontMatrix is the one Top DICT entry carried over, its operand bytes copied as written.
    for (const DictEntry& entry : *top) {
      if (entry.op != kFontMatrix) continue;
      for (const cff2::Operand& operand : entry.operands)
        dict.insert(dict.end(), operand.bytes.begin(), operand.bytes.end());
      put_op(dict, kFontMatrix);
    }
    // The four offsets use the fixed 5-byte form so a dict built with zeros measures the same as
    // the final one.
    put_int(dict, charset_at, true);
    put_op(dict, kCharset);
    put_int(dict, select_at, true);
    put_op(dict, kFdSelect);
    put_int(dict, array_at, true);
    put_op(dict, kFdArray);
    put_int(dict, glyphs_at, true);
    put_op(dict, kCharStrings);
    return dict;
  };
  // Font DICTs name their Private DICTs by offsets, fixed-size too.
  auto fd_array_of = [&](std::int64_t privates_at) {
    std::vector<Out> dicts;
    for (const FontDict& fd : font_dicts) {
      Out dict;
      // Private DICTs follow one another, so each offset advances by the previous one's size.
      put_int(dict, static_cast<std::int64_t>(fd.private_dict.size()), true);
      put_int(dict, privates_at, true);
      put_op(dict, kPrivate);
      dicts.push_back(std::move(dict));
      privates_at += static_cast<std::int64_t>(fd.private_dict.size());
    }
    return index_of(dicts);
  };

  const std::size_t header = 4;
  // Zero placeholders give the true size because every Top DICT offset is fixed-size;
  // fd_array_of(0) below relies on the same rule.
  const std::size_t top_index_size = index_of({top_dict(0, 0, 0, 0)}).size();
  // The layout is header, Name, Top DICT, String and Global Subr INDEXes, then charset, FDSelect,
  // CharStrings, FDArray and the Private DICTs, matching the appends below.
  const std::size_t charset_at = header + names.size() + top_index_size + strings.size() + global.size();
  const std::size_t select_at = charset_at + charset.size();
  const std::size_t glyphs_at = select_at + fd_select.size();
  const std::size_t array_at = glyphs_at + glyph_index.size();
  const std::size_t privates_at = array_at + fd_array_of(0).size();
  // Offsets must fit the signed 32-bit value that a 5-byte integer carries.
  if (privates_at > 0x7FFFFFFF) return damaged("шрифт слишком велик");

  // Header: major 1, minor 0, header size 4, offset size 4.
  Out cff{1, 0, 4, 4};
  auto append = [&](const Out& part) { cff.insert(cff.end(), part.begin(), part.end()); };
  append(names);
  append(index_of({top_dict(static_cast<std::int64_t>(charset_at), static_cast<std::int64_t>(select_at),
                            static_cast<std::int64_t>(array_at), static_cast<std::int64_t>(glyphs_at))}));
  append(strings);
  append(global);
  append(charset);
  append(fd_select);
  append(glyph_index);
  append(fd_array_of(static_cast<std::int64_t>(privates_at)));
  for (const FontDict& fd : font_dicts) append(fd.private_dict);
  return cff;
}

}  // namespace tavorin::fonts
