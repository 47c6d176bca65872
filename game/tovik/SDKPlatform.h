#pragma once
#include <cstdint>

namespace Tovik {

// Build kinds of the channel packages; nothing reads them, the channel comes from
// PlatformMessage::mChannel.
class SDKPlatform {
 public:
  static constexpr int32_t PLATFORM_OPPO_APK = 1;
  static constexpr int32_t PLATFORM_VIVO_APK = 1;
  static constexpr int32_t PLATFORM_HW_APK = 1;
  static constexpr int32_t PLATFORM_XM_APK = 1;
  static constexpr int32_t PLATFORM_MMY_APK = 1;
  static constexpr int32_t PLATFORM_OPPO_RPK = 1;
  static constexpr int32_t PLATFORM_VIVO_RPK = 1;
  static constexpr int32_t PLATFORM_HW_RPK = 1;
  static inline int32_t mChannel = 0;
};

}  // namespace Tovik
