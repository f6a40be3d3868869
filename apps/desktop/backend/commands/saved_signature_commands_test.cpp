/*
 * Tests the saved-signature commands end to end against throwaway user folders, checking both the
 * answers and the files left in the signatures folder under app data. Each signature is a picture
 * file "key.png" plus a JSON sidecar "key.json" that holds its name and addedAt. The tests cover
 * file modes, replacement under the same key, a full disk, key validation, listing order,
 * malformed or stray entries, deletion and the order in which arguments are decoded. The last test
 * checks that the sidecar writer and reader agree.
 */
#include <sys/stat.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "library/saved_signatures.h"
#include "testing/invoke.h"
#include "testing/scoped_env.h"
#include "testing/test_support.h"
#include "testing/tiny_file_system.h"
#include "testing/user_folders.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;

using tavorin::testing::read_file;
using tavorin::testing::write_file;

class SavedSignatures : public ::testing::Test {
 protected:
  testing::UserFolders folders;
  testing::TestBackend backend;
  fs::path library() const { return folders.app_data() / "signatures"; }

  // The bytes are given as raw JSON array text, so a test can pass a huge array or out-of-range
  // values. Key and name are inserted without escaping, so callers pass plain text.
  std::string save(std::string_view key, std::string_view name, std::string_view bytes,
                   std::uint64_t added_at) {
    return backend.run(
        "save_signature_file",
        fmt::format(R"({{"key":"{}","name":"{}","bytes":{},"addedAt":{}}})", key, name, bytes, added_at));
  }
  std::string list() { return backend.run("list_saved_signatures"); }
};

TEST_F(SavedSignatures, SavingWritesThePictureAndTheSidecar) {
  EXPECT_EQ(save("sig-1", "Подпись", "[137,80,78,71]", 1234), "ok: null");
  EXPECT_EQ(read_file(library() / "sig-1.png"), "\x89PNG");
  const std::string sidecar = read_file(library() / "sig-1.json");
  EXPECT_EQ(sidecar, R"({"name":"Подпись","addedAt":1234})");
  // 40 bytes in all: the opening brace and "name" key take 9, the seven Cyrillic letters take 14
  // (2 bytes each in UTF-8), the "addedAt" key takes 12, the digits 4 and the closing brace 1.
  EXPECT_EQ(sidecar.size(), 40u);
  struct stat info {};
  ASSERT_EQ(::stat(library().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);  // the user's handwriting stays private
  for (const char* name : {"sig-1.png", "sig-1.json"}) {
    ASSERT_EQ(::stat((library() / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  // The app data folder above the library is made owner-only as well.
  ASSERT_EQ(::stat(folders.app_data().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_EQ(list(), R"(ok: [{"key":"sig-1","name":"Подпись","bytes":[137,80,78,71],"addedAt":1234}])");
  // Saving again under the key replaces everything.
  EXPECT_EQ(save("sig-1", "Другая", "[1]", 5), "ok: null");
  EXPECT_EQ(list(), R"(ok: [{"key":"sig-1","name":"Другая","bytes":[1],"addedAt":5}])");
}

// A 64 KiB file system is filled after the first save, so the second save under the same key
// cannot fit. The earlier name, picture and time still list, and only the two final files remain.
// The test is skipped where the file system cannot be mounted.
TEST_F(SavedSignatures, AFullDiskLeavesTheSignatureSavedBeforeWhole) {
  tavorin::testing::TinyFileSystem disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  testing::ScopedEnv data("XDG_DATA_HOME", disk.path().string());
  EXPECT_EQ(save("sig-1", "Старая", "[137,80,78,71]", 1), "ok: null");
  disk.fill("filler");
  std::string big = "[";
  // Builds "[7,7,…]" with 100000 entries, far more than the filled disk can hold.
  for (int i = 0; i < 100000; ++i) big += i ? ",7" : "7";
  big += "]";
  EXPECT_EQ(
      save("sig-1", "Новая", big, 2),
      R"(error: {"code":"io","message":"не удалось сохранить «sig-1.png»: на диске не осталось места"})");
  EXPECT_EQ(list(), R"(ok: [{"key":"sig-1","name":"Старая","bytes":[137,80,78,71],"addedAt":1}])");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk / "app.tavorin.desktop" / "signatures")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sig-1.json", "sig-1.png"})) << "no temporary file is left";
}

// 64 characters is the longest accepted key and 65 is refused. Empty keys, dots, spaces, slashes,
// parent steps and non-ASCII letters are refused by both save and delete. Removing the data folder
// first shows that no refusal creates a folder, so keys are checked before any path is made.
TEST_F(SavedSignatures, KeysAreCheckedBeforeAnyPathIsBuilt) {
  const std::string longest(64, 'k');
  EXPECT_EQ(save(longest, "x", "[1]", 1), "ok: null");
  fs::remove_all(folders.root() / "data");
  const std::string refused = R"(error: {"code":"unsupported","message":"недопустимый ключ подписи"})";
  for (const std::string& key : {std::string(65, 'k'), std::string(), std::string("a.b"), std::string("a b"),
                                 std::string("../x"), std::string("a/b"), std::string("подпись")}) {
    EXPECT_EQ(save(key, "x", "[1]", 1), refused) << key;
    EXPECT_EQ(backend.run("delete_signature_file", fmt::format(R"({{"key":"{}"}})", key)), refused) << key;
  }
  EXPECT_FALSE(fs::exists(folders.root() / "data"));  // a refusal creates no folder
}

// Listing an empty library creates its folder. Entries come out by addedAt, largest first,
// regardless of the order they were saved in.
TEST_F(SavedSignatures, ListedNewestFirst) {
  EXPECT_EQ(list(), "ok: []");
  EXPECT_TRUE(fs::is_directory(library()));  // created by the listing
  save("one", "1", "[1]", 1);
  save("three", "3", "[3]", 3);
  save("two", "2", "[2]", 2);
  EXPECT_EQ(list(), R"(ok: [{"key":"three","name":"3","bytes":[3],"addedAt":3},)"
                    R"({"key":"two","name":"2","bytes":[2],"addedAt":2},)"
                    R"({"key":"one","name":"1","bytes":[1],"addedAt":1}])");
}

// Each sidecar here has exactly one fault: a fractional or negative addedAt, a missing name, a
// duplicate key, trailing text, a three-item array or text that is not JSON. All of them have
// pictures and are still skipped. The later files fail on their names instead: no picture, an
// uppercase extension, a dot in the key, an empty key, a key that is too long, or another
// extension.
TEST_F(SavedSignatures, EntriesThatAreNoSavedSignatureArePassedOver) {
  save("kept", "k", "[7]", 9);
  fs::create_directories(library());
  const std::pair<const char*, const char*> sidecars[] = {
      {"fraction", R"({"name":"x","addedAt":1.5})"},
      {"negative", R"({"name":"x","addedAt":-5})"},
      {"no-name", R"({"addedAt":5})"},
      {"twice", R"({"name":"x","name":"y","addedAt":5})"},
      {"trailing", R"({"name":"x","addedAt":5} x)"},
      {"three", R"(["x",5,6])"},
      {"not-json", "name=x"},
  };
  for (const auto& [key, text] : sidecars) {
    write_file(library() / (std::string(key) + ".json"), text);
    write_file(library() / (std::string(key) + ".png"), "P");
  }
  write_file(library() / "lonely.json", R"({"name":"x","addedAt":5})");  // no picture
  write_file(library() / "Sig.JSON", R"({"name":"x","addedAt":5})");
  write_file(library() / "a.b.json", R"({"name":"x","addedAt":5})");
  write_file(library() / ".json", R"({"name":"x","addedAt":5})");
  write_file(library() / (std::string(65, 'k') + ".json"), R"({"name":"x","addedAt":5})");
  write_file(library() / "notes.txt", "hello");
  EXPECT_EQ(list(), R"(ok: [{"key":"kept","name":"k","bytes":[7],"addedAt":9}])");
}

// A sidecar can be an object with extra fields, any field order and surrounding whitespace, or a
// two-item array of name and addedAt. The listed bytes are the picture file's single character.
TEST_F(SavedSignatures, SidecarsReadInEitherForm) {
  fs::create_directories(library());
  write_file(library() / "object.json", " {\"note\":[1,{}],\"addedAt\":5,\"name\":\"x\"}\n");
  write_file(library() / "object.png", "O");
  write_file(library() / "array.json", R"(["Подпись", 5])");
  write_file(library() / "array.png", "A");
  const std::string listed = list();
  EXPECT_NE(listed.find(R"({"key":"object","name":"x","bytes":[79],"addedAt":5})"), std::string::npos)
      << listed;
  EXPECT_NE(listed.find(R"({"key":"array","name":"Подпись","bytes":[65],"addedAt":5})"), std::string::npos)
      << listed;
}

// A picture removed by hand drops the signature from the listing, while its sidecar stays on disk.
TEST_F(SavedSignatures, DeletingRemovesBothFilesAndAMissingOneIsNoError) {
  save("gone", "g", "[1]", 1);
  EXPECT_EQ(backend.run("delete_signature_file", R"({"key":"gone"})"), "ok: null");
  EXPECT_FALSE(fs::exists(library() / "gone.png"));
  EXPECT_FALSE(fs::exists(library() / "gone.json"));
  EXPECT_EQ(backend.run("delete_signature_file", R"({"key":"never-saved"})"), "ok: null");

  // A picture removed by hand hides the signature; its sidecar stays.
  save("half", "h", "[1]", 1);
  fs::remove(library() / "half.png");
  EXPECT_EQ(list(), "ok: []");
  EXPECT_TRUE(fs::exists(library() / "half.json"));
}

// The picture is removed before the sidecar, and a failure there ends the delete with an io error,
// leaving the sidecar in place.
TEST_F(SavedSignatures, AFileThatCannotBeRemovedIsReported) {
  save("stuck", "s", "[1]", 1);
  // A folder holding a file cannot be removed like a file, even by root.
  fs::remove(library() / "stuck.png");
  fs::create_directories(library() / "stuck.png" / "inside");
  const std::string answer = backend.run("delete_signature_file", R"({"key":"stuck"})");
  EXPECT_EQ(answer.rfind(R"(error: {"code":"io","message":)", 0), 0u) << answer;
  EXPECT_TRUE(fs::exists(library() / "stuck.json"));  // nothing more is touched
}

// Arguments are decoded in the order the command declares them, and the first bad one is reported.
// With the name missing, the name is reported before the fractional addedAt, and 256 does not fit
// a byte. No rejection creates the library folder.
TEST_F(SavedSignatures, ArgumentsAreCheckedInOrder) {
  EXPECT_EQ(
      backend.run("save_signature_file", R"({"key":"k","name":"n","bytes":[1],"addedAt":-1})"),
      "rejected: invalid args `addedAt` for command `save_signature_file`: invalid value: integer `-1`, "
      "expected u64");
  EXPECT_TRUE(backend.run("save_signature_file", R"({"key":"k","bytes":[1],"addedAt":1.5})")
                  .starts_with("rejected: invalid args `name`"));
  EXPECT_TRUE(backend.run("save_signature_file", R"({"key":"k","name":"n","bytes":[256],"addedAt":1})")
                  .starts_with("rejected: invalid args `bytes`"));
  EXPECT_FALSE(fs::exists(library()));
}

// The largest u64 and a name holding a quote, a backslash and a newline survive writing and
// reading back.
TEST(SignatureMeta, ReadsWhatItWrites) {
  const SignatureMeta meta{"кавычка \" и \\ \n", 18446744073709551615ull};
  const auto read_back = read_signature_meta(signature_meta_json(meta));
  ASSERT_TRUE(read_back);
  EXPECT_EQ(read_back->name, meta.name);
  EXPECT_EQ(read_back->added_at, meta.added_at);
}

}  // namespace
}  // namespace tavorin::backend
