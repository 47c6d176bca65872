#pragma once
// A 16-bit PCM WAV file written as it goes; its header's sizes are filled in by Finish.
#include <cstdint>
#include <cstdio>
#include <string>

namespace audio {

class WavFile {
 public:
  WavFile(const std::string& path, int frequency, int channels);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  bool Ok() const { return file_ != nullptr && ok_; }
  // `frames` frames of interleaved samples; false once a write failed.
  bool Append(const int16_t* samples, size_t frames);
  // Writes the sizes into the header and closes; false when the file could not be completed.
  bool Finish();

 private:
  void Header(uint32_t dataBytes);
  std::FILE* file_ = nullptr;
  int frequency_, channels_;
  uint64_t frames_ = 0;
  bool ok_ = true;
};

}  // namespace audio
