#include "engine/optional_functions.h"

#include <dlfcn.h>

namespace tavorin::pdf {

void* optional_engine_function(const PdfiumApi& api, const char* name) {
  // The library is found again through a function bound from it, and opened
  // only if it is loaded already, so the lookup never loads anything.
  Dl_info info{};
  if (!api.FPDF_InitLibrary || dladdr(reinterpret_cast<void*>(api.FPDF_InitLibrary), &info) == 0 ||
      !info.dli_fname) {
    return nullptr;
  }
  void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* function = dlsym(library, name);
  dlclose(library);  // the engine's own reference keeps it loaded
  return function;
}

}  // namespace tavorin::pdf
