#pragma once
// Process-wide facts the host reports at start-up, and the channel numbers.
#include <cstdint>
#include <string>

namespace Tovik {

class PlatformMessage {
 public:
  static constexpr int32_t PLATFORM_EDITOR = 0;
  static constexpr int32_t PLATFORM_OPPO = 1;
  static constexpr int32_t PLATFORM_VIVO = 2;
  static constexpr int32_t PLATFORM_HUAWEI = 3;
  static constexpr int32_t PLATFORM_Ohayoo = 4;
  static constexpr int32_t PLATFORM_XiaoMi = 5;
  static constexpr const char* SERVER_DEV = "dev_server";
  static constexpr const char* SERVER_PUBLIC = "public_server";
  static constexpr int32_t PROTOCOL_TEXTONE = 1;
  static constexpr int32_t PROTOCOL_TEXTTWO = 2;
  static constexpr const char* SCENE_STARE = "Start";
  static constexpr const char* SCENE_GAME = "Game";
  static constexpr const char* SwitchPath = "/NorraAD/qorvusta.txt";

  // scheme://host[:port] of the remote switch file; a deployment setting.
  static inline std::string switchHost;
  // The remote switch file's address.
  static std::string url() { return switchHost + SwitchPath; }

  static inline std::string mServertype;  // empty until read
  static inline int32_t mChannel = 0;
  static inline std::string mCompany;
  static inline std::string mQQ;
  static inline bool mNetSwitch = false;

  static bool IsDevServer() { return mServertype == SERVER_DEV; }
  // Back to the values before the host was read (a fresh start in the same process).
  static void Reset() {
    mServertype.clear();
    mChannel = 0;
    mCompany.clear();
    mQQ.clear();
    mNetSwitch = false;
  }
};

}  // namespace Tovik
