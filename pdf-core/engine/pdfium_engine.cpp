/*
 * Finds, loads and binds the PDFium shared library on first use, and provides the global lock
 * around engine calls. current_search_places gathers the running process's places.
 * find_pdfium_library turns them into an ordered candidate list and picks the first path that
 * exists. bind_pdfium_library opens that path and fills the PdfiumApi table by name. EngineSlot
 * runs this chain once and keeps either the engine or the failure text, get_pdfium owns the
 * process's single slot, and PdfiumLock takes one mutex that is never destroyed.
 */
#include "engine/pdfium_engine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>
#include <system_error>

#include "platform/platform_values.h"
#include "text/utf8.h"

#ifndef TAVORIN_SOURCE_ROOT
// With no source root from the build, the path stays empty, and find_pdfium_library skips the
// source-tree step.
#define TAVORIN_SOURCE_ROOT ""
#endif

namespace tavorin::pdf {

namespace fs = std::filesystem;

const char* const kEngineNotFoundText =
    "не найдена библиотека PDFium; запустите scripts/fetch-pdfium или задайте TAVORIN_PDFIUM_LIB";

// The same X-macro list that declares the PdfiumApi members expands here into their names as
// strings. Index i therefore names the i-th table slot, and bind_pdfium_library depends on that
// shared order.
const std::vector<const char*>& pdfium_entry_point_names() {
  static const std::vector<const char*> names = {
#define PDFIUM_FN(ret, name, params) #name,
#include "pdfium_functions.inc"
#undef PDFIUM_FN
  };
  return names;
}

namespace {

// A status query that succeeds: the path exists, whatever kind of file it is.
bool path_exists(const fs::path& path) {
  std::error_code error;
  // Both checks use the non-throwing overloads. symlink_status requires the entry itself to exist,
  // and exists(path) also follows a link, so a dangling symlink counts as missing.
  return fs::exists(fs::symlink_status(path, error)) && fs::exists(path, error);
}

void add_vendor_candidates(std::vector<fs::path>& out, const fs::path& vendor_base) {
  const fs::path platform = vendor_base / platform::kPdfiumPlatformFolder;
  // lib is pushed before bin, so within one vendor folder the lib copy wins.
  out.push_back(platform / "lib" / platform::kPdfiumLibraryName);
  out.push_back(platform / "bin" / platform::kPdfiumLibraryName);
}

}  // namespace

LibrarySearchPlaces current_search_places() {
  LibrarySearchPlaces places;
  // A value that is not valid UTF-8 is ignored, exactly as if the variable were unset.
  if (const char* value = std::getenv("TAVORIN_PDFIUM_LIB"); value && text::is_valid_utf8(value)) {
    places.env_value = value;
  }
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error && exe.has_parent_path()) places.executable_dir = exe.parent_path();
  places.build_source_dir = TAVORIN_SOURCE_ROOT;
  // On failure the path is cleared, so the working-folder walk is skipped instead of starting from
  // an unreliable path.
  places.current_dir = fs::current_path(error);
  if (error) places.current_dir.clear();
  return places;
}

std::optional<fs::path> find_pdfium_library(const LibrarySearchPlaces& places) {
  std::vector<fs::path> candidates;
  // An empty environment value adds no candidate, so an empty TAVORIN_PDFIUM_LIB behaves as unset.
  if (places.env_value && !places.env_value->empty()) candidates.emplace_back(*places.env_value);
  if (!places.executable_dir.empty()) {
    candidates.push_back(places.executable_dir / platform::kPdfiumLibraryName);
    candidates.push_back(places.executable_dir / "lib" / platform::kPdfiumLibraryName);
  }
  if (!places.build_source_dir.empty()) {
    add_vendor_candidates(candidates, places.build_source_dir / "vendor" / "pdfium");
  }
  if (!places.current_dir.empty()) {
    // lexically_normal removes "." and ".." parts, so each parent_path step climbs a real level
    // rather than stripping a "..".
    fs::path folder = places.current_dir.lexically_normal();
    // At most six folders are tried. For /w/x/1/2/3/4/5 the walk covers 5, 4, 3, 2, 1 and x, and
    // never reaches /w.
    for (int depth = 0; depth < 6; ++depth) {
      add_vendor_candidates(candidates, folder / "vendor" / "pdfium");
      // For "/" or an empty path there is no relative part, so the loop stops here. The equality
      // check below guards any other path that is its own parent.
      if (!folder.has_relative_path()) break;  // the root has no parent
      fs::path parent = folder.parent_path();
      if (parent == folder) break;
      folder = std::move(parent);
    }
  }
  for (const fs::path& candidate : candidates) {
    if (path_exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::expected<PdfiumEngine, std::string> bind_pdfium_library(const fs::path& path) {
  // The engine carries its own FreeType. DEEPBIND keeps its internal calls
  // bound to it even when a system FreeType is already in the process (GTK
  // loads one), which would otherwise change the rendered pixels.
  // AddressSanitizer cannot intercept a DEEPBIND library, so sanitizer
  // builds go without it.
  int flags = RTLD_LAZY | RTLD_LOCAL;
#if !defined(__SANITIZE_ADDRESS__)
  flags |= RTLD_DEEPBIND;
#endif
  // The pending dlerror text is cleared first, so the text read after a failed dlopen belongs to
  // this call.
  dlerror();
  void* library = dlopen(path.c_str(), flags);
  if (!library) {
    const char* reason = dlerror();
    return std::unexpected(fmt::format("не удалось загрузить библиотеку: {} ({})",
                                       reason ? reason : "неизвестная ошибка", path.string()));
  }
  PdfiumEngine engine;
  engine.library = library;
  // The static_assert in the header makes PdfiumApi exactly one pointer per name. This lets the
  // table be filled as an array, with slot i taking the symbol named names[i].
  auto* slots = reinterpret_cast<void**>(&engine.api);
  const auto& names = pdfium_entry_point_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    dlerror();
    void* symbol = dlsym(library, names[i]);
    if (!symbol) {
      // On the first missing name the library is closed and the partly filled engine is discarded,
      // so callers never receive a half-bound table.
      dlclose(library);
      return std::unexpected(fmt::format("в библиотеке нет функции {} ({})", names[i], path.string()));
    }
    slots[i] = symbol;
  }
  // Initialisation runs only after every slot is bound.
  engine.api.FPDF_InitLibrary();
  return engine;
}

void EngineSlot::load() {
  // A slot built without places reads the running process's places at its first get, not at
  // construction.
  const LibrarySearchPlaces places = places_ ? *places_ : current_search_places();
  const std::optional<fs::path> found = find_pdfium_library(places);
  if (!found) {
    failure_ = kEngineNotFoundText;
    return;
  }
  auto bound = bind_pdfium_library(*found);
  if (!bound) {
    failure_ = std::move(bound.error());
    return;
  }
  engine_ = std::move(*bound);
}

std::expected<const PdfiumApi*, CoreError> EngineSlot::get() {
  // call_once runs load once, even with concurrent callers. Later calls only read engine_ or
  // failure_, which load wrote before call_once returned.
  std::call_once(once_, [this] { load(); });
  if (engine_) return &engine_->api;
  // Each failing call builds a new EngineInit error from the same stored text, so every failure a
  // slot reports is equal to the first.
  return std::unexpected(CoreError::engine_init(failure_));
}

std::expected<const PdfiumApi*, CoreError> get_pdfium() {
  // Never destroyed: the engine stays loaded until the process ends.
  static EngineSlot* slot = new EngineSlot();
  return slot->get();
}

namespace {
std::mutex& pdfium_mutex() {
  // Allocated with new and never deleted, so the mutex is never destroyed, even while other static
  // objects are torn down at exit.
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
}  // namespace

// Locking in the constructor and unlocking in the destructor releases the mutex on every exit from
// scope, exceptions included. std::mutex is not recursive, so one thread must not construct two
// locks at once.
PdfiumLock::PdfiumLock() { pdfium_mutex().lock(); }
PdfiumLock::~PdfiumLock() { pdfium_mutex().unlock(); }

}  // namespace tavorin::pdf
