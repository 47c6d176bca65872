// The scenario reader: any text is read and checked, or refused with a line number.
#include "fuzz_support.h"
#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto scenario = app::ParseScenario(fuzz::Text(data, size), "fuzz.scenario", error);
  if (!scenario && error.rfind("fuzz.scenario:", 0) != 0) __builtin_trap();  // a refusal always names its line
  return 0;
}
