// A source's open file read by the assembly where it lies, a window at a
// time, instead of being copied whole into memory first: a save of a few
// pages of a long document reads only the parts of the file it uses.
#pragma once

#include <qpdf/InputSource.hh>

#include <cstdint>
#include <string>
#include <vector>

namespace tavorin::pdf {

// Reads `size` bytes of the open file `fd` (borrowed, read with pread only,
// so its offset is left alone). A file found shorter than `size` reads as
// ending early, which the parser reports as a damaged file.
class OpenFileInput final : public InputSource {
 public:
  OpenFileInput(int fd, std::uint64_t size, std::string name);

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override { return name_; }
  qpdf_offset_t tell() override { return position_; }
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override { position_ = 0; }
  size_t read(char* into, size_t length) override;
  void unreadCh(char) override {
    if (position_ > 0) --position_;
  }

 private:
  // The window holding `position_`, read when it is not held; false at the
  // end of the file.
  bool hold_position();

  int fd_;
  qpdf_offset_t size_;
  std::string name_;
  qpdf_offset_t position_ = 0;
  std::vector<char> window_;
  qpdf_offset_t window_start_ = 0;  // the file offset of window_[0]
};

}  // namespace tavorin::pdf
