/*
 * Builds a CoreError for each failure kind, renders it as the Russian text shown to the person,
 * and translates engine failure codes into CoreErrors. Each factory fills the kind and a message.
 * no_such_page stores numbers instead of a message, and io_saving marks its message as already
 * worded. EngineFailure holds a clamped engine code and the step that failed. error_from_pdfium
 * gives format and password codes their own kinds, and command_error_from_core turns any CoreError
 * into its display text plus the kind's numeric value.
 */
#include "errors/core_error.h"

#include <cstring>
#include <fmt/format.h>

#include "errors/system_error_text.h"

namespace tavorin::pdf {

CoreError CoreError::io(std::error_code code) { return {CoreErrorKind::Io, system_error_text(code)}; }

// The errno is wrapped in the generic category, so system_error_text words it like any other
// error_code.
CoreError CoreError::io_errno(int error_number) {
  return io(std::error_code(error_number, std::generic_category()));
}

CoreError CoreError::io_text(std::string system_text) { return {CoreErrorKind::Io, std::move(system_text)}; }

CoreError CoreError::io_saving(std::string_view file_name, int error_number) {
  return io_saving(file_name, system_error_text(error_number));
}

CoreError CoreError::io_saving(std::string_view file_name, std::string reason) {
  CoreError error{CoreErrorKind::Io, fmt::format("не удалось сохранить «{}»: {}", file_name, reason)};
  // worded_ makes display return this message unchanged, without the open-file prefix, since it
  // already names the saved file and the reason.
  error.worded_ = true;
  return error;
}

CoreError CoreError::password_required() { return {CoreErrorKind::PasswordRequired, {}}; }

CoreError CoreError::malformed(std::string message) { return {CoreErrorKind::Malformed, std::move(message)}; }

CoreError CoreError::no_transparency(std::string message) {
  return {CoreErrorKind::NoTransparency, std::move(message)};
}

// page is zero-based and 64-bit, so an index beyond any 32-bit page count can still be reported
// exactly as it was asked.
CoreError CoreError::no_such_page(std::uint64_t page, std::uint32_t page_count) {
  CoreError error{CoreErrorKind::NoSuchPage, {}};
  error.page_ = page;
  error.page_count_ = page_count;
  return error;
}

CoreError CoreError::engine_init(std::string failure_text) {
  return {CoreErrorKind::EngineInit, std::move(failure_text)};
}

CoreError CoreError::pdfium(std::string description) {
  return {CoreErrorKind::Pdfium, std::move(description)};
}

CoreError CoreError::cancelled() { return {CoreErrorKind::Cancelled, {}}; }

CoreError CoreError::unsupported(std::string message) {
  return {CoreErrorKind::Unsupported, std::move(message)};
}

std::string CoreError::display() const {
  switch (kind_) {
    // Io without worded_ gets the open-file prefix. Io built by io_saving answers its own message
    // unchanged.
    case CoreErrorKind::Io: return worded_ ? message_ : "не удалось открыть файл: " + message_;
    case CoreErrorKind::PasswordRequired: return "документ защищён паролем";
    case CoreErrorKind::Malformed: return "файл повреждён или не является PDF: " + message_;
    case CoreErrorKind::NoTransparency: return message_;
    case CoreErrorKind::NoSuchPage:
      // Pages are counted from 1 here, as everywhere the person reads them.
      return fmt::format("страница {} не существует (в документе {})", page_ + 1, page_count_);
    case CoreErrorKind::EngineInit: return "PDFium не инициализирован: " + message_;
    case CoreErrorKind::Pdfium: return "ошибка PDFium: " + message_;
    case CoreErrorKind::Cancelled: return "операция отменена";
    case CoreErrorKind::Unsupported: return message_;
  }
  // Reached only when kind_ holds a value outside the listed enumerators; the raw message is
  // answered.
  return message_;
}

EngineFailure EngineFailure::from_last_error(unsigned long last_error, std::string step) {
  // Only 1 to 6 are known codes. Zero and anything above 6 become 1, so a last_error of 0 is
  // described as an "unknown error".
  const unsigned long code = (last_error >= 1 && last_error <= 6) ? last_error : 1;
  return {code, std::move(step)};
}

namespace {

const char* code_name(unsigned long code) {
  switch (code) {
    case 2: return "file";
    case 3: return "format";
    case 4: return "password";
    case 5: return "security";
    case 6: return "page";
    default: return "unknown";
  }
}

// For example, step "loading page" with code 6 gives "loading page (page error)", and an empty
// step with code 9 gives "unknown error".
std::string describe(const EngineFailure& failure) {
  if (failure.step.empty()) return fmt::format("{} error", code_name(failure.code));
  return fmt::format("{} ({} error)", failure.step, code_name(failure.code));
}

}  // namespace

CoreError error_from_pdfium(const EngineFailure& failure) {
  // A format failure becomes Malformed with the shared unparsable-document text, and a password
  // failure becomes PasswordRequired, so each shows its own wording. Every other code becomes a
  // generic Pdfium error.
  if (failure.code == 3) return CoreError::malformed(kUnparsableDocumentText);
  if (failure.code == 4) return CoreError::password_required();
  return CoreError::pdfium(describe(failure));
}

// Unlike error_from_pdfium, format and password codes get no kind of their own here; every code
// becomes a Pdfium error with its step.
CoreError error_from_pdfium_text(const EngineFailure& failure) {
  return CoreError::pdfium(describe(failure));
}

CommandError command_error_from_core(const CoreError& error) {
  // The number sent is the value CoreErrorKind gives the kind, narrowed to uint8_t.
  return {error.display(), static_cast<std::uint8_t>(error.kind())};
}

}  // namespace tavorin::pdf
