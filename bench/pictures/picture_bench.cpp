// Times the picture work on large inputs, each case in a child process so
// that its peak memory (the child's maximum resident size) is its own:
// - add_signature's ink extraction on a synthetic 4 MP and 12 MP signature
//   photo: time, peak memory against the photo's RGBA size, and the time
//   per megapixel of the larger against the smaller (1.0 is linear); beside
//   ImageMagick's local adaptive threshold (`convert -lat`) on the same
//   grey pixels, the nearest tool that separates ink from uneven paper;
// - image_to_pdf on a 12 MP JPEG beside `img2pdf` on the same file, time and
//   bytes written (both place a plain JPEG's data in the PDF as it is).
// --quick: small pictures, each case once.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../common/child_measure.h"
#include "compose/picture_to_pdf.h"
#include "signature/ink_extraction.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using tavorin::bench::in_child;
using tavorin::bench::Measure;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A signature photo: strokes on unevenly lit paper with noise.
std::vector<std::uint8_t> signature_photo(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  std::uint32_t noise = 12345;
  const double scale = width / 640.0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int jitter = int((noise >> 16) % 21) - 10;
      const double u = x / scale, v = y / scale;
      const double wave = 240 + 60 * std::sin(u / 40.0) * (1 - u / 640.0);
      const bool ink = u > 120 && u < 520 && std::fabs(v - wave) < 1.6;
      const int light = int(245 - 70.0 * (double(x) / width + double(y) / height) / 2);
      const int value = ink ? 40 : light;
      std::uint8_t* p = rgba.data() + (std::size_t(y) * width + x) * 4;
      p[0] = std::uint8_t(std::clamp(value + jitter, 0, 255));
      p[1] = std::uint8_t(std::clamp(value - 4 + jitter, 0, 255));
      p[2] = std::uint8_t(std::clamp(value - 14 + jitter, 0, 255));
      p[3] = 255;
    }
  }
  return rgba;
}

Measure extraction(std::uint32_t width, std::uint32_t height) {
  return in_child([&] {
    auto photo = signature_photo(width, height);
    const auto start = Clock::now();
    auto result = tavorin::pdf::extract_signature(width, height, std::move(photo));
    const double seconds = seconds_since(start);
    if (!result) std::fprintf(stderr, "extraction failed: %s\n", result.error().display().c_str());
    return result ? seconds : -1.0;
  });
}

bool run_quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

Measure command_time(const std::string& command) {
  return in_child([&] {
    const auto start = Clock::now();
    return run_quietly(command) ? seconds_since(start) : -1.0;
  });
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string figure(const Measure& m) {
  if (m.seconds < 0) return "failed";
  return fmt::format("{:8.3f} s, peak {:7.1f} MiB", m.seconds, m.peak_mib);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const fs::path work = fs::temp_directory_path() / fmt::format("tavorin-picture-bench-{}", ::getpid());
  fs::create_directories(work);
  int failures = 0;

  // Ink extraction at two sizes: the larger has three times the pixels.
  struct Size {
    std::uint32_t width, height;
  };
  const Size small = quick ? Size{640, 480} : Size{2309, 1732};   // 0.3 or 4 MP
  const Size large = quick ? Size{1109, 832} : Size{4000, 3000};  // 0.9 or 12 MP
  fmt::print("add_signature ink extraction\n");
  Measure at_size[2];
  int i = 0;
  for (const Size& size : {small, large}) {
    const double megapixels = double(size.width) * size.height / 1e6;
    const double rgba_mib = double(size.width) * size.height * 4 / (1024.0 * 1024.0);
    const Measure ours = extraction(size.width, size.height);
    at_size[i++] = ours;

    // The peer on the same pixels, as grey bytes.
    const fs::path grey = work / "photo.gray";
    const Measure peer_input = in_child([&] {
      auto photo = signature_photo(size.width, size.height);
      std::vector<std::uint8_t> g(std::size_t(size.width) * size.height);
      for (std::size_t p = 0; p < g.size(); ++p) g[p] = photo[p * 4 + 1];
      write_bytes(grey, g);
      return 0.0;
    });
    const int window = std::max(3, int(std::lround(0.1 * std::min(size.width, size.height))));
    const Measure peer =
        peer_input.seconds < 0
            ? Measure{}
            : command_time(fmt::format("convert -size {}x{} -depth 8 gray:'{}' -lat {}x{}-5% gray:'{}'",
                                       size.width, size.height, grey.string(), window, window,
                                       (work / "out.gray").string()));
    fmt::print("  {:5.1f} MP  ours {}  ({:.2f}x the RGBA size)   convert -lat {}  ours/peer {:.2f}\n",
               megapixels, figure(ours), ours.peak_mib / rgba_mib, figure(peer),
               peer.seconds > 0 ? ours.seconds / peer.seconds : 0.0);
    if (ours.seconds < 0) ++failures;
  }
  if (at_size[0].seconds > 0 && at_size[1].seconds > 0) {
    const double per_pixel_small = at_size[0].seconds / (double(small.width) * small.height);
    const double per_pixel_large = at_size[1].seconds / (double(large.width) * large.height);
    fmt::print("  time per pixel, larger / smaller: {:.2f} (1.0 is linear)\n",
               per_pixel_large / per_pixel_small);
  }

  // A JPEG photo turned into a PDF.
  const Size photo = quick ? Size{800, 600} : Size{4000, 3000};
  const fs::path jpeg = work / "photo.jpg";
  const Measure made = in_child([&] {
    write_bytes(work / "photo.rgba", signature_photo(photo.width, photo.height));
    return run_quietly(fmt::format("convert -size {}x{} -depth 8 rgba:'{}' -quality 90 '{}'", photo.width,
                                   photo.height, (work / "photo.rgba").string(), jpeg.string()))
               ? 0.0
               : -1.0;
  });
  fmt::print("image_to_pdf on a {:.1f} MP JPEG\n", double(photo.width) * photo.height / 1e6);
  if (made.seconds < 0) {
    fmt::print("  could not write the JPEG (ImageMagick missing?)\n");
    ++failures;
  } else {
    const Measure ours = in_child([&] {
      const auto start = Clock::now();
      auto written = tavorin::pdf::convert_picture_file_to_pdf(jpeg.string(), work / "cache");
      const double seconds = seconds_since(start);
      if (!written) std::fprintf(stderr, "image_to_pdf failed: %s\n", written.error().display().c_str());
      return written ? seconds : -1.0;
    });
    std::uintmax_t our_bytes = 0;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(work / "cache", missing)) our_bytes = entry.file_size();
    const std::uintmax_t jpeg_bytes = fs::file_size(jpeg);
    if (!run_quietly("command -v img2pdf")) {
      // The peer comes from scripts/setup; without it our own figures still print.
      fmt::print("  ours    {}\n  img2pdf skipped: not installed\n", figure(ours));
      fmt::print("  bytes: JPEG {}, ours {} ({:.3f}x the JPEG)\n", jpeg_bytes, our_bytes,
                 double(our_bytes) / double(jpeg_bytes));
    } else {
      const Measure peer =
          command_time(fmt::format("img2pdf '{}' -o '{}'", jpeg.string(), (work / "peer.pdf").string()));
      fmt::print("  ours    {}\n  img2pdf {}\n  ours/img2pdf time {:.2f}\n", figure(ours), figure(peer),
                 peer.seconds > 0 ? ours.seconds / peer.seconds : 0.0);
      const std::uintmax_t peer_bytes = fs::file_size(work / "peer.pdf", missing);
      fmt::print("  bytes: JPEG {}, ours {} ({:.3f}x the JPEG), img2pdf {}, ours/img2pdf {:.3f}\n",
                 jpeg_bytes, our_bytes, double(our_bytes) / double(jpeg_bytes), peer_bytes,
                 peer_bytes > 0 ? double(our_bytes) / double(peer_bytes) : 0.0);
    }
    if (ours.seconds < 0) ++failures;
  }

  std::error_code ignored;
  fs::remove_all(work, ignored);
  return failures == 0 ? 0 : 1;
}
