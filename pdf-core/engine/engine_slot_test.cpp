/*
 * Exercises EngineSlot and PdfiumLock. A slot keeps its first outcome, failure included, for as
 * long as it lives. A path that exists but cannot be opened ends the search there. A library
 * missing any listed entry point is refused. The process engine binds every entry point. The lock
 * is released by its destructor while an exception unwinds the stack.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/pdfium_engine.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(EngineSlot, NoLibraryIsRememberedEvenAfterOneAppears) {
  TempDir dir;
  // Only the executable folder is given, and it is an empty temporary folder, so the search finds
  // no candidate.
  EngineSlot slot(LibrarySearchPlaces{std::nullopt, dir.path(), {}, {}});
  auto first = slot.get();
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().kind(), CoreErrorKind::EngineInit);
  EXPECT_EQ(first.error().display(),
            "PDFium не инициализирован: не найдена библиотека PDFium; запустите "
            "scripts/fetch-pdfium или задайте TAVORIN_PDFIUM_LIB");

  // A good library put in place later is not picked up: a restart is needed.
  auto real = get_pdfium();
  ASSERT_TRUE(real.has_value());
  fs::copy_file(fs::path(TAVORIN_SOURCE_ROOT_FOR_TESTS) / "vendor/pdfium/linux-x64/lib/libpdfium.so",
                dir / "libpdfium.so");
  // load ran under call_once on the first get, so this call answers the stored failure text
  // without searching again and cannot see the copied library.
  EXPECT_EQ(slot.get().error(), first.error());
}

TEST(EngineSlot, ExistingFileThatIsNoLibraryFailsWithoutTryingLaterCandidates) {
  TempDir dir;
  testing::write_file(dir / "bogus.so", "not a library");
  fs::create_directories(dir / "bin");
  fs::copy_file(fs::path(TAVORIN_SOURCE_ROOT_FOR_TESTS) / "vendor/pdfium/linux-x64/lib/libpdfium.so",
                dir / "bin" / "libpdfium.so");
  // The bogus file is the environment candidate and wins because it exists. Its load failure ends
  // with its path in parentheses, and the real library in bin is never tried.
  EngineSlot slot(LibrarySearchPlaces{(dir / "bogus.so").string(), dir / "bin", {}, {}});
  auto result = slot.get();
  ASSERT_FALSE(result.has_value());
  const std::string text = result.error().message();
  EXPECT_TRUE(text.ends_with("(" + (dir / "bogus.so").string() + ")")) << text;
}

TEST(EngineSlot, LibraryLackingAnEntryPointIsRefusedAsAWhole) {
  // TAVORIN_INCOMPLETE_PDFIUM is a library path given by the build. Binding stops at the first
  // name dlsym cannot find, and the message names that function.
  EngineSlot slot(LibrarySearchPlaces{TAVORIN_INCOMPLETE_PDFIUM, {}, {}, {}});
  auto result = slot.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message().starts_with("в библиотеке нет функции FPDF"))
      << result.error().message();
}

TEST(EngineSlot, ProcessEngineLoadsFromTheSourceTreeAndBindsEveryEntryPoint) {
  auto api = get_pdfium();
  ASSERT_TRUE(api.has_value()) << api.error().display();
  EXPECT_NE((*api)->FPDF_RenderPageBitmap, nullptr);
  EXPECT_FALSE(pdfium_entry_point_names().empty());
}

TEST(PdfiumLock, IsReleasedWhenAHolderFailsWithAnException) {
  try {
    PdfiumLock lock;
    throw std::runtime_error("failure while holding the lock");
  } catch (const std::runtime_error&) {
  }
  // Another thread can take it again; a lock left held fails the test
  // instead of hanging it.
  auto taken = std::make_shared<std::promise<void>>();
  std::future<void> done = taken->get_future();
  // The thread is detached and holds the promise through a shared_ptr. If the lock were still
  // held, the thread would block, the wait below would time out, and the test would fail instead
  // of hanging.
  std::thread([taken] {
    PdfiumLock lock;
    taken->set_value();
  }).detach();
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace tavorin::pdf
