// The PDF engine: found on disk, opened with the dynamic loader and bound on
// first use; one process-wide slot remembers the outcome, and one global lock
// serialises every engine call.
#pragma once

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/pdfium_types.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// The table of bound entry points. Member names are the engine's own.
struct PdfiumApi {
#define PDFIUM_FN(ret, name, params) ret(*name) params = nullptr;
#include "pdfium_functions.inc"
#undef PDFIUM_FN
};

// How many entry points the table has.
inline constexpr std::size_t kPdfiumEntryPointCount = 0
#define PDFIUM_FN(ret, name, params) +1
#include "pdfium_functions.inc"
#undef PDFIUM_FN
    ;
// The loader fills the table as an array of pointers, one per name.
static_assert(sizeof(PdfiumApi) == kPdfiumEntryPointCount * sizeof(void*));

// Names of every entry point in the table, in table order.
const std::vector<const char*>& pdfium_entry_point_names();

// Where to look for the engine library. Each field is optional; an empty
// path means "skip this step".
struct LibrarySearchPlaces {
  std::optional<std::string> env_value;    // TAVORIN_PDFIUM_LIB, when valid UTF-8
  std::filesystem::path executable_dir;    // folder of the running program
  std::filesystem::path build_source_dir;  // pdf-core source folder at build time
  std::filesystem::path current_dir;       // working folder
};

// The places of the running process (environment, /proc/self/exe, build-time
// source folder, working folder).
LibrarySearchPlaces current_search_places();

// The first candidate library path that exists, in search order, or nothing.
std::optional<std::filesystem::path> find_pdfium_library(const LibrarySearchPlaces& places);

// The failure text when no library is found.
extern const char* const kEngineNotFoundText;

// A bound engine. Owned by the engine slot for the life of the process.
struct PdfiumEngine {
  void* library = nullptr;
  PdfiumApi api;
};

// Opens and binds the library at `path` and initialises the engine.
// Answers the failure text "{description} ({path})" when that fails.
std::expected<PdfiumEngine, std::string> bind_pdfium_library(const std::filesystem::path& path);

// A slot that is filled at most once with an engine or a failure text.
// The process has one (`get_pdfium`); tests may make their own.
class EngineSlot {
 public:
  explicit EngineSlot(LibrarySearchPlaces places) : places_(std::move(places)) {}
  EngineSlot() = default;

  // The bound engine, or EngineInit with the remembered failure text.
  std::expected<const PdfiumApi*, CoreError> get();

 private:
  void load();

  std::once_flag once_;
  std::optional<LibrarySearchPlaces> places_;
  std::optional<PdfiumEngine> engine_;
  std::string failure_;
};

// The process's engine. The first call searches, loads and initialises;
// every later call answers the same outcome.
std::expected<const PdfiumApi*, CoreError> get_pdfium();

// Proof that the caller holds the PDFium lock. Operations that must be called
// with the lock held take a `const PdfiumLock&`, so the non-re-entrant lock
// cannot be taken twice by mistake.
class PdfiumLock {
 public:
  PdfiumLock();
  ~PdfiumLock();
  PdfiumLock(const PdfiumLock&) = delete;
  PdfiumLock& operator=(const PdfiumLock&) = delete;
};

}  // namespace tavorin::pdf
