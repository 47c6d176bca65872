#pragma once
// The one hash of names the modules share (animator states and parameters, shader
// properties): 32-bit FNV-1a of the text's bytes, as a signed integer. The same name gives
// the same number everywhere, in every run.
#include <cstdint>
#include <string_view>

namespace eng {

constexpr int NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

}  // namespace eng
