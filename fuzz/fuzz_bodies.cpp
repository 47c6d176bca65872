// What arrives from outside as text: the host's "getInfo" answer, the remote switch body and
// the IP-lookup body. The first byte picks which reader gets the rest.
#include "fuzz_support.h"
#include "tovik/ADSDK.h"
#include "tovik/GameEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  if (size == 0) return 0;
  const std::string text = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: Tovik::GameEntry::ApplyPlatformInfo(text); break;
    case 1: Tovik::GameEntry::ApplySwitchBody(text); break;
    case 2: Tovik::ADParam::ADSDK::NamesBlockedCity(text); break;
  }
  return 0;
}
