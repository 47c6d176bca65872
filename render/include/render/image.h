#pragma once
// RGBA pictures as PNG files (stb), and the comparisons screenshot tests make.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace render {

// RGBA pixels, rows from the top down (as a PNG stores them).
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // The pixel at (x, y) counted from the top left; clear outside the picture.
  eng::Color At(int x, int y) const;
  // From rows counted from the bottom up (as OpenGL reads them).
  static Image FromBottomUp(int width, int height, const std::vector<uint8_t>& rgba);
};

// False with `error` naming the file when it cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string& error);
std::optional<Image> ReadPng(const std::string& path, std::string& error);

// Box-filtered down to width x height (each output pixel the mean of its source block).
Image Shrink(const Image& image, int width, int height);

// The share (0..1) of pixels where some channel differs by more than `tolerance` (0..255).
// 1 when the sizes differ.
double DifferingShare(const Image& a, const Image& b, int tolerance);

// The pixels inside the rectangle (top-left origin) within `tolerance` of the colour in each
// of red, green and blue.
int CountColor(const Image& image, int x, int y, int width, int height, eng::Color color, float tolerance);

}  // namespace render
