#pragma once
// The hook for platform-specific advert services; this game has none.
#include "tovik/ADSDK.h"

namespace Tovik::ADParam {

class ADSDKFactory {
 public:
  virtual ~ADSDKFactory() = 0;
  static ADSDK* CreateADSDK(Platform platform) { return nullptr; }
};

inline ADSDKFactory::~ADSDKFactory() = default;

}  // namespace Tovik::ADParam
