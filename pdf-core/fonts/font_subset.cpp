#include "fonts/font_subset.h"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace tavorin::fonts {

namespace {

struct BlobFree {
  void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceFree {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct InputFree {
  void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
struct SetFree {
  void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};
using BlobPtr = std::unique_ptr<hb_blob_t, BlobFree>;
using FacePtr = std::unique_ptr<hb_face_t, FaceFree>;

// The first font of `file`, read in place (the bytes outlive the face).
FacePtr first_face(std::span<const std::uint8_t> file) {
  BlobPtr blob(hb_blob_create(reinterpret_cast<const char*>(file.data()), static_cast<unsigned>(file.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  return FacePtr(hb_face_create(blob.get(), 0));
}

// Shaping tables: a PDF places glyphs by number and never consults them.
constexpr hb_tag_t kShapingTables[] = {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                                       HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
                                       HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H')};

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> subset_font(std::span<const std::uint8_t> file,
                                                                  const std::u32string& characters) {
  if (file.size() > UINT32_MAX) return std::unexpected(std::string("файл шрифта слишком велик"));
  FacePtr face = first_face(file);
  if (hb_face_get_glyph_count(face.get()) == 0) return std::unexpected(std::string("в файле нет шрифта"));
  std::unique_ptr<hb_subset_input_t, InputFree> input(hb_subset_input_create_or_fail());
  if (!input) return std::unexpected(std::string("не хватило памяти"));
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  for (char32_t c : characters) hb_set_add(unicodes, static_cast<hb_codepoint_t>(c));
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : kShapingTables) hb_set_add(dropped, tag);
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);

  FacePtr cut(hb_subset_or_fail(face.get(), input.get()));
  if (!cut) return std::unexpected(std::string("шрифт не удалось урезать"));
  BlobPtr blob(hb_face_reference_blob(cut.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  if (!data || length == 0) return std::unexpected(std::string("шрифт не удалось урезать"));
  return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data),
                                   reinterpret_cast<const std::uint8_t*>(data) + length);
}

std::expected<char32_t, std::string> first_mapped_character(std::span<const std::uint8_t> file) {
  if (file.size() > UINT32_MAX) return std::unexpected(std::string("файл шрифта слишком велик"));
  FacePtr face = first_face(file);
  std::unique_ptr<hb_set_t, SetFree> mapped(hb_set_create());
  hb_face_collect_unicodes(face.get(), mapped.get());
  hb_codepoint_t first = HB_SET_VALUE_INVALID;
  if (!hb_set_next(mapped.get(), &first)) return std::unexpected(std::string("в шрифте нет таблицы знаков"));
  return static_cast<char32_t>(first);
}

}  // namespace tavorin::fonts
