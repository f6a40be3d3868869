/*
 * Tests image_to_pdf and add_image through the test backend, with UserFolders supplying a separate
 * set of user folders for each test. The fixture's object_box reads an object's bounds straight
 * from PDFium, and its edited reads the document's flag. The tests check where the cached PDF
 * lands, the permissions of the folders and files it creates, the fallbacks when HOME is unset,
 * the failure messages, placement on plain and rotated pages, and which refusals leave the
 * document unmarked.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "document/page_access.h"
#include "geometry/pdf_rect.h"
#include "testing/invoke.h"
#include "testing/scoped_env.h"
#include "testing/user_folders.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;

class PictureCommands : public ::testing::Test {
 protected:
  testing::UserFolders folders;
  testing::TestBackend backend;

  // The bounds of object `index` on page `page` of document `id`, in page space.
  pdf::PdfRect object_box(std::uint32_t id, std::uint32_t page, int index) {
    // The registry lock is taken first and PdfiumLock inside it, the same order add_image uses.
    auto registry = backend.state.registry.lock();
    const pdf::LoadedDocument& document = (*registry->get_document(id))->loaded();
    pdf::PdfiumLock lock;
    auto opened = pdf::open_page(lock, document, page);
    EXPECT_TRUE(opened);
    pdf::PdfRect box;
    // index counts the page's objects from 0, the same number add_image answers with.
    FPDF_PAGEOBJECT object = document.api().FPDFPage_GetObject(opened->get(), index);
    EXPECT_TRUE(document.api().FPDFPageObj_GetBounds(object, &box.left, &box.bottom, &box.right, &box.top));
    return box;
  }
  // The registry lock lives only until the end of this expression.
  bool edited(std::uint32_t id) { return (*backend.state.registry.lock()->get_document(id))->edited(); }
};

// A 2 × 1 BMP: header, info header, one row of two pixels padded to 8 bytes.
std::string two_dot_bmp() {
  std::string bmp = "BM";
  bmp += std::string("\0\0\0\0\0\0\0\0\x36\0\0\0", 12);
  bmp += std::string("\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0", 16);
  bmp += std::string(24, '\0');
  bmp += std::string("\0\0\xff\xff\0\0\0\0", 8);
  return bmp;
}

TEST_F(PictureCommands, ImageToPdfWritesIntoThePictureCache) {
  // The space in the file name checks that the name survives into the answer's path.
  const fs::path picture = folders.root() / "two dots.bmp";
  std::ofstream(picture, std::ios::binary) << two_dot_bmp();

  const std::string answer = backend.run("image_to_pdf", fmt::format(R"({{"path":"{}"}})", picture.string()));
  // The written file sits in the cache's picture folder, named after the source's stem and a dash;
  // whatever follows the dash varies.
  const std::string prefix = "ok: \"" + (folders.app_cache() / "картинки" / "two dots-").string();
  ASSERT_TRUE(answer.starts_with(prefix)) << answer;
  // Worked through: substr(5, size - 6) drops the 5 characters of `ok: "` and the closing quote,
  // leaving the bare path.
  const std::string path = answer.substr(5, answer.size() - 6);
  EXPECT_TRUE(path.ends_with(".pdf"));
  EXPECT_TRUE(backend.run("open_document", fmt::format(R"({{"path":"{}"}})", path)).starts_with("ok: "));
}

// Returns only the permission bits. A path that cannot be stat'ed gives 0, which matches none of
// the expected modes.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST_F(PictureCommands, ThePictureCacheIsPrivateToTheUser) {
  // With umask 022, folders created with default permissions would come out 0755 and files 0644.
  // The 0700 and 0600 checks below therefore show modes the code asks for.
  const mode_t saved_mask = ::umask(022);
  std::string bmp = "BM";
  bmp += std::string("\0\0\0\0\0\0\0\0\x36\0\0\0", 12);
  bmp += std::string("\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 16);
  bmp += std::string(24, '\0');
  bmp += std::string("\0\0\xff\0", 4);
  const fs::path picture = folders.root() / "dot.bmp";
  std::ofstream(picture, std::ios::binary) << bmp;
  const std::string request = fmt::format(R"({{"path":"{}"}})", picture.string());

  // Fresh folders and files are the user's alone.
  std::string answer = backend.run("image_to_pdf", request);
  ASSERT_TRUE(answer.starts_with("ok: ")) << answer;
  EXPECT_EQ(mode_of(folders.app_cache()), 0700u);
  EXPECT_EQ(mode_of(folders.app_cache() / "картинки"), 0700u);
  EXPECT_EQ(mode_of(answer.substr(5, answer.size() - 6)), 0600u);

  // Folders an earlier version left open to others are closed again; the
  // folder holding the application's folder is not the application's.
  ::chmod(folders.app_cache().c_str(), 0755);
  ::chmod((folders.app_cache() / "картинки").c_str(), 0755);
  ::chmod(folders.app_cache().parent_path().c_str(), 0755);
  // The second run narrows the cache and picture folders back to 0700 but leaves their parent at
  // 0755.
  answer = backend.run("image_to_pdf", request);
  ASSERT_TRUE(answer.starts_with("ok: ")) << answer;
  EXPECT_EQ(mode_of(folders.app_cache()), 0700u);
  EXPECT_EQ(mode_of(folders.app_cache() / "картинки"), 0700u);
  EXPECT_EQ(mode_of(folders.app_cache().parent_path()), 0755u);
  ::umask(saved_mask);
}

// Without HOME the cache lies in the home folder the user database records;
// when that cannot hold it, the system says why.
TEST_F(PictureCommands, ImageToPdfWithoutHome) {
  const fs::path picture = folders.root() / "dots.bmp";
  std::ofstream(picture, std::ios::binary) << two_dot_bmp();
  const std::string args = fmt::format(R"({{"path":"{}"}})", picture.string());
  // HOME and XDG_CACHE_HOME are removed, and TMPDIR points at the test root so the last fallback
  // is visible.
  testing::ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
  testing::ScopedEnv home("HOME", std::nullopt);
  testing::ScopedEnv temporary("TMPDIR", folders.root().string());
  {
    // The account's home is a plain file, so creating folders beneath it fails with an io error.
    std::ofstream(folders.root() / "account") << "a file, not a folder";
    testing::ScopedAccountHome account((folders.root() / "account").string());
    EXPECT_EQ(backend.run("image_to_pdf", args),
              R"(error: {"code":"io","message":"не удалось открыть файл: часть пути не является папкой"})");
  }
  {
    // With a usable account home, the cache is built under its .cache folder.
    testing::ScopedAccountHome account((folders.root() / "home").string());
    EXPECT_TRUE(
        backend.run("image_to_pdf", args)
            .starts_with("ok: \"" +
                         (folders.root() / "home" / ".cache" / "app.tavorin.desktop" / "картинки").string()));
  }
  // With no home known at all, the picture folder goes straight into the temporary folder, which
  // TMPDIR sets to the root.
  testing::ScopedAccountHome account(std::nullopt);
  EXPECT_TRUE(
      backend.run("image_to_pdf", args).starts_with("ok: \"" + (folders.root() / "картинки").string()));
}

TEST_F(PictureCommands, ImageToPdfFailures) {
  // A missing file answers an io error. A file that is not a readable picture answers malformed. A
  // request without path is rejected before anything runs.
  EXPECT_TRUE(
      backend.run("image_to_pdf", fmt::format(R"({{"path":"{}"}})", (folders.root() / "none.png").string()))
          .starts_with(R"(error: {"code":"io")"));
  std::ofstream(folders.root() / "photo.heic") << "not a picture";
  EXPECT_EQ(
      backend.run("image_to_pdf",
                  fmt::format(R"({{"path":"{}"}})", (folders.root() / "photo.heic").string())),
      R"(error: {"code":"malformed","message":"файл повреждён или не является PDF: система не умеет читать HEIC. )"
      R"(Установите «libheif-examples»                          из репозитория дистрибутива — он бесплатный — )"
      R"(и переведите снимок в JPEG командой heif-convert"})");
  EXPECT_TRUE(backend.run("image_to_pdf", "{}").starts_with("rejected: invalid args `path`"));
}

// x and y are always 10 and 20, and the box defaults to 100 × 50.
std::string add_image_args(std::uint32_t doc, std::uint32_t page, std::string_view image, float width = 100,
                           float height = 50) {
  return fmt::format(R"({{"docId":{},"pageIndex":{},"image":{},"x":10,"y":20,"width":{},"height":{}}})", doc,
                     page, image, width, height);
}

// Two pixels at 4 bytes each: 2 × 1 × 4 = 8 rgba bytes.
constexpr std::string_view kTwoPixels = R"({"width":2,"height":1,"rgba":[255,0,0,255,0,0,255,128]})";

TEST_F(PictureCommands, AddImagePlacesThePictureAtTheRequestedBox) {
  ASSERT_TRUE(backend.run("open_blank").starts_with(R"(ok: {"docId":1,)"));
  // The answer is the new object's index on the page, so a second picture on the same page answers
  // 1.
  EXPECT_EQ(backend.run("add_image", add_image_args(1, 0, kTwoPixels)), "ok: 0");
  // The box spans x to x + width and y to y + height: (10..110, 20..70).
  const pdf::PdfRect box = object_box(1, 0, 0);
  EXPECT_NEAR(box.left, 10, 0.01);
  EXPECT_NEAR(box.bottom, 20, 0.01);
  EXPECT_NEAR(box.right, 110, 0.01);
  EXPECT_NEAR(box.top, 70, 0.01);
  EXPECT_TRUE(edited(1));
  EXPECT_EQ(backend.run("add_image", add_image_args(1, 0, kTwoPixels)), "ok: 1");
}

TEST_F(PictureCommands, AddImageStandsUprightOnATurnedPage) {
  const std::string opened = backend.run(
      "open_document", fmt::format(R"({{"path":"{}/pdf/habibi-rotated.pdf"}})", TAVORIN_FIXTURES_DIR));
  ASSERT_TRUE(opened.starts_with("ok: ")) << opened;
  // The page its own rotation turns by 270 degrees (the fixture's third).
  ASSERT_EQ(backend.run("page_rotations", R"({"docId":1,"pages":[2]})"), "ok: [270]");
  const std::uint32_t page = 2;
  const auto count_before = backend.run("add_image", add_image_args(1, page, kTwoPixels));
  ASSERT_TRUE(count_before.starts_with("ok: ")) << count_before;
  // substr(4) drops "ok: ", leaving the index of the new object.
  const pdf::PdfRect box = object_box(1, page, std::stoi(count_before.substr(4)));
  // Unrotated, the 100 × 50 picture is 50 wide and 100 high, its shown
  // lower-left corner (10, 20) lying at (20, H - 10) of the unturned page.
  EXPECT_NEAR(box.right - box.left, 50, 0.01);
  EXPECT_NEAR(box.top - box.bottom, 100, 0.01);
  EXPECT_NEAR(box.left, 20, 0.01);
  // Here H is 841.889764, so box.top is expected at 831.889764.
  EXPECT_NEAR(box.top, 841.889764f - 10, 0.01);
}

TEST_F(PictureCommands, AddImageChecksBeforeTouchingTheDocument) {
  ASSERT_TRUE(backend.run("open_blank").starts_with("ok: "));
  const std::string prefix = R"(error: {"code":"malformed","message":"файл повреждён или не является PDF: )";
  // A size that cannot be placed is no fault of any file: its words alone.
  const std::string refused = R"(error: {"code":"unsupported","message":")";
  // 2 × 1 pixels need 8 rgba bytes; 7 is refused as malformed.
  EXPECT_EQ(
      backend.run("add_image", add_image_args(1, 0, R"({"width":2,"height":1,"rgba":[1,2,3,4,5,6,7]})")),
      prefix + R"(картинка обещает 2×1 точек, а данных на 7 байт вместо 8"})");
  // Even with an empty 0 × 0 picture, the zero box height is reported first, so the box is checked
  // before the pixels.
  EXPECT_EQ(backend.run("add_image", add_image_args(1, 0, R"({"width":0,"height":0,"rgba":[]})", 100, 0)),
            refused + R"(размер картинки должен быть больше нуля"})");
  // With a valid box, a picture 0 pixels wide is refused as empty.
  EXPECT_EQ(backend.run("add_image", add_image_args(1, 0, R"({"width":0,"height":1,"rgba":[]})")),
            prefix + R"(пустая картинка"})");
  // 1e39 reads as an infinite 32-bit size; 3e38 is finite but no page could hold it.
  for (const auto& [width, message] : {std::pair{"1e39", "размер картинки должен быть больше нуля"},
                                       std::pair{"3e38", "размер картинки слишком велик"}}) {
    EXPECT_EQ(backend.run("add_image", fmt::format(R"({{"docId":1,"pageIndex":0,"image":{},"x":10,"y":20,)"
                                                   R"("width":{},"height":50}})",
                                                   kTwoPixels, width)),
              refused + message + "\"}")
        << width;
  }
  EXPECT_EQ(backend.run("add_image", add_image_args(1, 0, R"({"height":1})")),
            "rejected: invalid args `image` for command `add_image`: missing field `width`");
  // Document 2 was never opened, so it answers the closed-document error.
  EXPECT_EQ(backend.run("add_image", add_image_args(2, 0, kTwoPixels)),
            refused + R"(документ 2 уже закрыт"})");
  // None of the refusals above marked document 1.
  EXPECT_FALSE(edited(1));

  // A page past the end is found only after the pixels were accepted.
  EXPECT_EQ(backend.run("add_image", add_image_args(1, 1, kTwoPixels)),
            R"x(error: {"code":"no_such_page","message":"страница 2 не существует (в документе 1)"})x");
  EXPECT_TRUE(edited(1));
}

}  // namespace
}  // namespace tavorin::backend
