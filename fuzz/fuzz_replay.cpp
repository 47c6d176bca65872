// The recording reader: any file is read into a recording, or refused naming its line.
#include <sstream>

#include "fuzz_support.h"
#include "recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::istringstream in(fuzz::Text(data, size));
  std::string error;
  auto recording = app::ReadRecording(in, "fuzz.jsonl", error);
  if (!recording && error.rfind("fuzz.jsonl", 0) != 0) __builtin_trap();  // a refusal always names the file
  if (!recording && error.size() > 4096) __builtin_trap();                // and quotes a short excerpt at most
  return 0;
}
