/*
 * Decides whether an object's clip belongs to it alone and moves that clip along with the object.
 * clip_paths copies each clip path's segments from the engine into plain values. shared_paths
 * counts how many leading paths two clips have equal. has_own_clip calls a clip shared when a
 * neighbouring object's clip begins with all of the object's paths.
 */
#include "live_edits/own_clips.h"

#include <vector>

namespace tavorin::pdf {

namespace {

struct Segment {
  float x = 0, y = 0;
  int type = 0;
  bool close = false;
  // The defaulted equality compares coordinates exactly, so paths match only when every point,
  // type and close flag is equal.
  bool operator==(const Segment&) const = default;
};

using ClipPaths = std::vector<std::vector<Segment>>;

// The paths the object is clipped by, outermost first, as the engine keeps them.
ClipPaths clip_paths(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  ClipPaths paths;
  FPDF_CLIPPATH clip = object ? api.FPDFPageObj_GetClipPath(object) : nullptr;
  if (!clip) return paths;
  const int count = api.FPDFClipPath_CountPaths(clip);
  for (int p = 0; p < count; ++p) {
    std::vector<Segment>& path = paths.emplace_back();
    const int segments = api.FPDFClipPath_CountPathSegments(clip, p);
    for (int s = 0; s < segments; ++s) {
      FPDF_PATHSEGMENT segment = api.FPDFClipPath_GetPathSegment(clip, p, s);
      Segment read;
      // A segment whose point cannot be read is skipped, so a path holds only readable points.
      if (!segment || !api.FPDFPathSegment_GetPoint(segment, &read.x, &read.y)) continue;
      read.type = api.FPDFPathSegment_GetType(segment);
      read.close = api.FPDFPathSegment_GetClose(segment) != 0;
      path.push_back(read);
    }
  }
  return paths;
}

// How many of the outermost paths two clips share.
std::size_t shared_paths(const ClipPaths& a, const ClipPaths& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

bool has_own_clip(const PdfiumApi& api, FPDF_PAGE page, int index) {
  FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, index);
  const ClipPaths own = clip_paths(api, object);
  // An object without a clip has none of its own.
  if (own.empty()) return false;
  const int count = api.FPDFPage_CountObjects(page);
  for (const int beside : {index - 1, index + 1}) {
    if (beside < 0 || beside >= count) continue;
    // A neighbour with [P, Q, R] shares both paths of [P, Q], so the clip is not the object's own;
    // neighbours outside the page's object range are skipped.
    if (shared_paths(own, clip_paths(api, api.FPDFPage_GetObject(page, beside))) == own.size()) return false;
  }
  return true;
}

void move_clip_with_object(const PdfiumApi& api, FPDF_PAGEOBJECT object, const FS_MATRIX& change) {
  // Passes the matrix on in a b c d e f order.
  api.FPDFPageObj_TransformClipPath(object, change.a, change.b, change.c, change.d, change.e, change.f);
}

}  // namespace tavorin::pdf
