/*
 * Streams 16-bit samples to disk behind a 44-byte header. The constructor writes the header with a
 * size of zero to hold its place, Append adds samples and counts frames, and Finish returns to the
 * start, writes the header again with the real size and closes. A failed write clears ok_ for
 * good.
 */
#include "wav_file.h"

#include <cstring>
#include <limits>

namespace audio {
namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xff;
  p[1] = v >> 8;
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xff;
}

}  // namespace

WavFile::WavFile(const std::string& path, int frequency, int channels) : frequency_(frequency), channels_(channels) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_) Header(0);
  else ok_ = false;
}

WavFile::~WavFile() { Finish(); }

void WavFile::Header(uint32_t dataBytes) {
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, static_cast<uint16_t>(channels_));
  Put32(h + 24, static_cast<uint32_t>(frequency_));
  // Bytes per second: 48000 stereo frames of 4 bytes make 192000.
  Put32(h + 28, static_cast<uint32_t>(frequency_ * channels_ * 2));
  Put16(h + 32, static_cast<uint16_t>(channels_ * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) ok_ = false;
}

bool WavFile::Append(const int16_t* samples, size_t frames) {
  if (!Ok()) return false;
  // Little-endian on disk, whatever the machine.
  uint8_t buf[4096];
  size_t count = frames * channels_, used = 0;
  for (size_t i = 0; i < count; ++i) {
    Put16(buf + used, static_cast<uint16_t>(samples[i]));
    used += 2;
    if (used == sizeof buf || i + 1 == count) {
      if (std::fwrite(buf, 1, used, file_) != used) ok_ = false;
      used = 0;
    }
  }
  frames_ += frames;
  return ok_;
}

bool WavFile::Finish() {
  // Already finished, or never opened.
  if (!file_) return ok_;
  uint64_t bytes = frames_ * channels_ * 2;
  // Capped so that adding 36 in Header cannot overflow 32 bits.
  uint32_t size = bytes > std::numeric_limits<uint32_t>::max() - 36 ? std::numeric_limits<uint32_t>::max() - 36
                                                                     : static_cast<uint32_t>(bytes);
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) ok_ = false;
  else Header(size);
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

}  // namespace audio
