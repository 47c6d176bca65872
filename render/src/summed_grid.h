#pragma once
// A summed table over a grid of flags: how many are set in any rectangle of it, in constant
// time.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace render {

class SummedGrid {
 public:
  SummedGrid() = default;
  // The flags of a width x height grid, `set(x, y)` for each cell.
  template <typename Set>
  SummedGrid(int width, int height, Set set)
      : width_(std::max(0, width)), height_(std::max(0, height)), sums_(static_cast<size_t>(width_ + 1) * (height_ + 1), 0) {
    for (int y = 0; y < height_; ++y) {
      uint32_t row = 0;
      for (int x = 0; x < width_; ++x) {
        row += set(x, y) ? 1 : 0;
        sums_[Index(x + 1, y + 1)] = sums_[Index(x + 1, y)] + row;
      }
    }
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The cells set in [x0, x1) x [y0, y1), clamped to the grid.
  uint32_t CountIn(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, width_), x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_), y1 = std::clamp(y1, 0, height_);
    if (x0 >= x1 || y0 >= y1) return 0;
    return sums_[Index(x1, y1)] - sums_[Index(x0, y1)] - sums_[Index(x1, y0)] + sums_[Index(x0, y0)];
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * (width_ + 1) + x; }
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> sums_;
};

}  // namespace render
