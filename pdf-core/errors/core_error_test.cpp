/*
 * Checks what the error layer hands outward. For every CoreError kind it checks the exact text the
 * user sees and the kind number sent to the page. It checks the Russian wording of system
 * failures, including saves that name their file. It checks which engine failure codes become
 * Malformed, PasswordRequired or Pdfium. Each check goes through display(),
 * command_error_from_core or error_from_pdfium, so a changed wording or a reordered kind breaks it
 * at once.
 */
#include <gtest/gtest.h>

#include "errors/core_error.h"

#include <cerrno>
#include <fmt/format.h>

#include "errors/system_error_text.h"

namespace tavorin::pdf {
namespace {

// One row of the table: a built error, the exact text it must display, and the kind number the
// command layer must send with that text.
struct DisplayCase {
  CoreError error;
  std::string display;
  std::uint8_t kind;
};

// The expected kind numbers run 0 to 8 in the order of CoreErrorKind, so moving an enumerator
// changes what the page receives and fails this test.
TEST(CoreError, DisplayTextsAndKindNumbers) {
  const DisplayCase cases[] = {
      {CoreError::io_errno(ENOENT), "не удалось открыть файл: нет такого файла или папки", 0},
      {CoreError::password_required(), "документ защищён паролем", 1},
      {CoreError::malformed("файл пустой"), "файл повреждён или не является PDF: файл пустой", 2},
      {CoreError::no_transparency("на фото не найдено подписи"), "на фото не найдено подписи", 3},
      {CoreError::no_such_page(5, 5), "страница 6 не существует (в документе 5)", 4},
      {CoreError::engine_init("нет"), "PDFium не инициализирован: нет", 5},
      {CoreError::pdfium("render"), "ошибка PDFium: render", 6},
      {CoreError::cancelled(), "операция отменена", 7},
      // A refusal of what was asked: its words alone.
      {CoreError::unsupported("документ 3 уже закрыт"), "документ 3 уже закрыт", 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    // Compares the whole CommandError, so the message sent to the page must be the display text
    // unchanged, not the bare payload message.
    EXPECT_EQ(command_error_from_core(c.error), (CommandError{c.display, c.kind}));
  }
}

TEST(CoreError, SystemFailuresAreWordedInRussianWithTheFilesName) {
  EXPECT_EQ(CoreError::io_saving("отчёт.pdf", ENOSPC).display(),
            "не удалось сохранить «отчёт.pdf»: на диске не осталось места");
  EXPECT_EQ(CoreError::io_saving("a.pdf", EROFS).display(),
            "не удалось сохранить «a.pdf»: диск открыт только для чтения");
  EXPECT_EQ(command_error_from_core(CoreError::io_saving("a.pdf", EACCES)),
            (CommandError{"не удалось сохранить «a.pdf»: нет прав доступа", 0}));
  // std::errc::no_space_on_device belongs to the generic category, so it reaches the errno wording
  // for ENOSPC; io() still opens with the "could not open" wording, not the saving one.
  EXPECT_EQ(CoreError::io(std::make_error_code(std::errc::no_space_on_device)).display(),
            "не удалось открыть файл: на диске не осталось места");
  // An errno without words of its own is named by its number, never in English.
  EXPECT_EQ(system_error_text(EHWPOISON), fmt::format("системная ошибка {}", EHWPOISON));
}

// Only the engine codes 3 and 4 get kinds of their own; the step name "load" does not appear in
// the Malformed message, which is the fixed unparsable-document text.
TEST(CoreError, EngineFailureCodesMapToVariants) {
  EXPECT_EQ(error_from_pdfium(EngineFailure::from_last_error(3, "load")),
            CoreError::malformed("PDFium не смог разобрать структуру документа"));
  EXPECT_EQ(error_from_pdfium(EngineFailure::from_last_error(4, "load")), CoreError::password_required());
  // 0 and unknown codes count as "unknown" and become Pdfium.
  for (unsigned long code : {0ul, 1ul, 2ul, 5ul, 6ul, 99ul}) {
    const CoreError error = error_from_pdfium(EngineFailure::from_last_error(code, "load"));
    EXPECT_EQ(error.kind(), CoreErrorKind::Pdfium) << code;
  }
  // Code 0 is outside 1..6 and is treated as code 1, so its Pdfium message names it "unknown".
  EXPECT_NE(error_from_pdfium(EngineFailure::from_last_error(0, "load")).message().find("unknown"),
            std::string::npos);
  // The text variant never special-cases format or password.
  EXPECT_EQ(error_from_pdfium_text(EngineFailure{3, "move"}).kind(), CoreErrorKind::Pdfium);
}

}  // namespace
}  // namespace tavorin::pdf
