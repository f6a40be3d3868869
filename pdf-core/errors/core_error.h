// The one error type of the PDF layer. Every fallible operation answers its
// result or a CoreError whose display text reaches the user unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace tavorin::pdf {

// The order fixes the kind number the command layer sends to the page.
enum class CoreErrorKind : std::uint8_t {
  Io = 0,
  PasswordRequired = 1,
  Malformed = 2,
  NoTransparency = 3,
  NoSuchPage = 4,
  EngineInit = 5,
  Pdfium = 6,
  Cancelled = 7,
  // Not a failure of the document or the engine: an edit this page cannot
  // take (answered to the page with the code "unsupported").
  Unsupported = 8,
};

class CoreError {
 public:
  // An operating-system failure, with the system's own text.
  static CoreError io(std::error_code code);
  static CoreError io_errno(int error_number);
  static CoreError io_text(std::string system_text);
  // A failure to save the file shown as `file_name`, worded whole:
  // "не удалось сохранить «отчёт.pdf»: на диске не осталось места".
  static CoreError io_saving(std::string_view file_name, int error_number);
  static CoreError io_saving(std::string_view file_name, std::string reason);
  static CoreError password_required();
  // Input that is not a readable file ("файл пустой"); a refusal of what was asked is `unsupported`.
  static CoreError malformed(std::string message);
  static CoreError no_transparency(std::string message);
  // `page` as the request named it (from 0, however far past the end), shown counted from 1.
  static CoreError no_such_page(std::uint64_t page, std::uint32_t page_count);
  static CoreError engine_init(std::string failure_text);
  static CoreError pdfium(std::string description);
  static CoreError cancelled();
  // A refusal of what was asked (a closed document, a zero size, a crop too large): the message alone.
  static CoreError unsupported(std::string message);

  CoreErrorKind kind() const { return kind_; }
  // The payload message (system text, plain message or description).
  const std::string& message() const { return message_; }
  // The text shown to the user, e.g. "страница 6 не существует (в документе 5)".
  std::string display() const;

  bool operator==(const CoreError&) const = default;

 private:
  CoreError(CoreErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  CoreErrorKind kind_;
  std::string message_;
  std::uint64_t page_ = 0;
  std::uint32_t page_count_ = 0;
  bool worded_ = false;  // an Io message that is the whole text shown
};

// A failure reported by the engine before it becomes a CoreError: an engine
// error code (1..6, anything else counts as 1 "unknown") and the failed step.
struct EngineFailure {
  unsigned long code = 1;
  std::string step;

  static EngineFailure from_last_error(unsigned long last_error, std::string step);
  static EngineFailure unknown(std::string step) { return {1, std::move(step)}; }
};

inline constexpr const char* kUnparsableDocumentText = "PDFium не смог разобрать структуру документа";

// format -> Malformed, password -> PasswordRequired, anything else -> Pdfium.
CoreError error_from_pdfium(const EngineFailure& failure);
// Always Pdfium, for steps where a format or password failure cannot arise.
CoreError error_from_pdfium_text(const EngineFailure& failure);

// The error answered to the page: the display text and the kind number
// (0..8, the CoreError kinds; 8 "unsupported" is also the command layer's own).
struct CommandError {
  std::string message;
  std::uint8_t kind = 0;

  bool operator==(const CommandError&) const = default;
};

inline constexpr std::uint8_t kUnsupportedKind = 8;

CommandError command_error_from_core(const CoreError& error);

}  // namespace tavorin::pdf
