// Stored texts read back at start-up: "LastPowerResetTime" in each culture, as the progress
// store reads it, and the date-time of the scenario and command line.
#include "engine/culture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string text = fuzz::Text(data, size);
  for (const char* name : {"zh-CN", "en-US", ""}) {
    const eng::Culture* culture = eng::Culture::Find(name);
    if (!culture) continue;
    if (auto parsed = culture->Parse(text)) {
      // What was read is written back the same way the store writes it.
      culture->Format(*parsed);
    }
  }
  if (auto iso = eng::DateTime::ParseIso(text)) iso->ToIso();
  return 0;
}
