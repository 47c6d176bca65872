#include "engine/saturate.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/log.h"

namespace eng {

int32_t SaturatingAdd(int32_t value, int64_t delta, std::string_view what) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // Any delta beyond 33 bits already overflows; clamping it first keeps the sum in 64 bits.
  const int64_t sum = value + std::clamp<int64_t>(delta, 2 * kMin, 2 * kMax);
  if (sum >= kMin && sum <= kMax) return static_cast<int32_t>(sum);
  const int64_t limit = sum < kMin ? kMin : kMax;
  Log::Warning(std::string(what) + " held at " + std::to_string(limit) + ": " + std::to_string(value) + " + " +
               std::to_string(delta) + " is out of range");
  return static_cast<int32_t>(limit);
}

}  // namespace eng
