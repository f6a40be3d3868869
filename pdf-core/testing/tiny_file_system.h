// A small file system of its own for a test that must fill a disk: a tmpfs
// mounted on a fresh folder. Mounting needs root; where it is impossible the
// test skips with the reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tavorin::testing {

class TinyFileSystem {
 public:
  explicit TinyFileSystem(std::size_t bytes);
  ~TinyFileSystem();  // unmounts and removes the folder
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  // Why it could not be mounted.
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Remounts it read-only; false when that fails.
  bool make_read_only() const;

  // Writes a file of zeros until the file system is full.
  void fill(std::string_view name) const;

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace tavorin::testing
