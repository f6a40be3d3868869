// Owning handles for the HarfBuzz objects the font code makes, so each is
// released once on every path out.
#pragma once

#include <hb.h>

#include <cstdint>
#include <memory>
#include <span>

namespace tavorin::fonts {

struct HbBlobFree {
  void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct HbFaceFree {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct HbFontFree {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct HbSetFree {
  void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};

using HbBlob = std::unique_ptr<hb_blob_t, HbBlobFree>;
using HbFace = std::unique_ptr<hb_face_t, HbFaceFree>;
using HbFont = std::unique_ptr<hb_font_t, HbFontFree>;
using HbSet = std::unique_ptr<hb_set_t, HbSetFree>;

// The first font of `file`, read in place: the bytes must outlive the face.
inline HbFace first_face(std::span<const std::uint8_t> file) {
  const HbBlob blob(hb_blob_create(reinterpret_cast<const char*>(file.data()),
                                   static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                   nullptr));
  return HbFace(hb_face_create(blob.get(), 0));
}

}  // namespace tavorin::fonts
