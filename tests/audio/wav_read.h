#pragma once
// Reads the 16-bit PCM WAV files the sound player writes, for checks on what was heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace lc::test {

struct Wav {
  int frequency = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved

  size_t Frames() const { return channels ? samples.size() / channels : 0; }
  // The largest magnitude in frames [from, to) of one channel, or of all (-1).
  int Peak(size_t from, size_t to, int channel = -1) const {
    int peak = 0;
    for (size_t f = from; f < std::min(to, Frames()); ++f)
      for (int c = 0; c < channels; ++c)
        if (channel < 0 || c == channel) peak = std::max(peak, std::abs(static_cast<int>(samples[f * channels + c])));
    return peak;
  }
  // The frequency of a pure tone in frames [from, to) of one channel, from its zero crossings.
  double Frequency(size_t from, size_t to, int channel) const {
    to = std::min(to, Frames());
    int crossings = 0;
    for (size_t f = from + 1; f < to; ++f)
      crossings += (samples[(f - 1) * channels + channel] < 0) != (samples[f * channels + channel] < 0);
    return to > from ? crossings / 2.0 * frequency / double(to - from) : 0;
  }
  // The root mean square of frames [from, to), both channels together.
  double Rms(size_t from, size_t to) const {
    to = std::min(to, Frames());
    double e = 0;
    for (size_t i = from * channels; i < to * channels; ++i) e += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(e / double((to - from) * channels)) : 0;
  }
  // The sum of squares of one channel over the whole file.
  double Energy(int channel) const {
    double e = 0;
    for (size_t f = 0; f < Frames(); ++f) e += double(samples[f * channels + channel]) * samples[f * channels + channel];
    return e;
  }
};

inline uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The file's format and samples; a failed assertion when it is not such a file.
inline Wav ReadWav(const std::string& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" || Le(&bytes[20], 2) != 1 ||
      Le(&bytes[34], 2) != 16) {
    ADD_FAILURE() << path << " is not a 16-bit PCM WAV file";
    return w;
  }
  w.channels = static_cast<int>(Le(&bytes[22], 2));
  w.frequency = static_cast<int>(Le(&bytes[24], 4));
  size_t size = std::min<size_t>(Le(&bytes[40], 4), bytes.size() - 44);
  EXPECT_EQ(Le(&bytes[40], 4), bytes.size() - 44) << path << ": the header's data size";
  w.samples.resize(size / 2);
  for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<int16_t>(Le(&bytes[44 + 2 * i], 2));
  return w;
}

}  // namespace lc::test
