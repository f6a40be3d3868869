/*
 * Gives each page object kind its lowercase name.
 */
#include "objects/page_object_info.h"

namespace tavorin::pdf {

std::string_view page_object_kind_name(PageObjectKind kind) {
  switch (kind) {
    case PageObjectKind::Text: return "text";
    case PageObjectKind::Path: return "path";
    case PageObjectKind::Image: return "image";
    case PageObjectKind::Shading: return "shading";
    case PageObjectKind::Form: return "form";
    // Breaking out to the shared return also names any value outside the enumerators
    // "unsupported".
    case PageObjectKind::Unsupported: break;
  }
  return "unsupported";
}

}  // namespace tavorin::pdf
