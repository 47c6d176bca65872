/*
 * Reads, writes, resizes and compares pictures held in memory as four bytes per pixel, RGBA, with
 * the top row first. Pixels read back from GL come bottom row first and go through FromBottomUp
 * before they are written or compared. The functions index `rgba` by width and height without
 * checking its length, so it must hold width * height * 4 bytes.
 */
#include "render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/output_file.h"

namespace render {

// Coordinates outside the picture give Color::Clear() rather than an error. Inside, x 1 and y 2 in
// a picture 4 wide start at byte (2 * 4 + 1) * 4 = 36.
eng::Color Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return eng::Color::Clear();
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Copies whole rows in reverse order: with height 3, output row 0 comes from input row 2 and row 1
// stays in place.
Image Image::FromBottomUp(int width, int height, const std::vector<uint8_t>& rgba) {
  Image out{width, height, std::vector<uint8_t>(rgba.size())};
  size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.begin() + static_cast<long>(row * (height - 1 - y)), row,
                out.rgba.begin() + static_cast<long>(row * y));
  return out;
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  if (image.width < 1 || image.height < 1) {
    error = "cannot write " + path + ": the picture is empty";
    return false;
  }
  // Encoded in memory and written through checked calls: stb's own file writing ignores a
  // full disk.
  std::string png;
  // stb may hand over the encoded bytes in several pieces, so they are appended to the string
  // passed as `context`.
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  bool written = eng::WriteWholeFile(path, png, error);
  return written;
}

std::optional<Image> ReadPng(const std::string& path, std::string& error) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb convert to RGBA whatever the file holds; `n` receives the file's own
  // channel count and is not used.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    error = "cannot read the picture " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return std::nullopt;
  }
  Image out{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(data);
  return out;
}

// Averages the box of source pixels that falls on each output pixel, alpha included as a plain
// fourth channel.
Image Shrink(const Image& image, int width, int height) {
  Image out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Going from 10 pixels to 4, output 1 covers source columns 2 to 4 (10 / 4 = 2, 20 / 4 = 5,
      // end excluded). The max keeps at least one column when enlarging, so `count` is never 0.
      int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
      int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
      uint32_t sum[4] = {};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += image.rgba[(static_cast<size_t>(sy) * image.width + sx) * 4 + c];
      uint32_t count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
      // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3, not 2.
      for (int c = 0; c < 4; ++c)
        out.rgba[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  return out;
}

// Pictures of different size count as wholly different (1), two empty ones as equal (0). A channel
// may differ by exactly `tolerance` and still match.
double DifferingShare(const Image& a, const Image& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 1;
  size_t pixels = a.rgba.size() / 4, differing = 0;
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 4; ++c)
      if (std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])) > tolerance) {
        ++differing;
        // A pixel counts once however many of its channels differ.
        break;
      }
  return pixels ? static_cast<double>(differing) / static_cast<double>(pixels) : 0;
}

// The rectangle is cut to the picture: x -2 with width 5 looks at columns 0 to 2. Alpha is
// ignored, and `tolerance` is on the 0 to 1 scale of eng::Color, unlike the byte steps of
// DifferingShare.
int CountColor(const Image& image, int x, int y, int width, int height, eng::Color color, float tolerance) {
  int matching = 0;
  for (int py = std::max(0, y); py < std::min(image.height, y + height); ++py)
    for (int px = std::max(0, x); px < std::min(image.width, x + width); ++px) {
      eng::Color c = image.At(px, py);
      if (std::abs(c.r - color.r) <= tolerance && std::abs(c.g - color.g) <= tolerance &&
          std::abs(c.b - color.b) <= tolerance)
        ++matching;
    }
  return matching;
}

}  // namespace render
