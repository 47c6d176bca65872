/*
 * Connects the channel framework at start. InitCustomComponents fills the shared component
 * references from the root's children and has to come before OnStart, which uses CommonSDK and UI.
 * OnStart reads the host's platform info, which sets the channel and texts in PlatformMessage,
 * then requests the remote switch file, whose boolean for that channel ends up in mNetSwitch.
 */
#include "GameEntry.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/json.h"
#include "engine/statics.h"
#include "tovik/PlatformMessage.h"
#include "tovik/SDKPlatform.h"
#include "tovik/SceneComponent.h"
#include "tovik/UIComponent.h"

namespace Tovik {

namespace {
// These values are static and outlive the scene, so a fresh start in the same process would
// otherwise find old ones. A new static reference in GameEntry needs its line here too.
const eng::StaticReset kResetChannel("the channel framework", [] {
  PlatformMessage::Reset();
  SDKPlatform::mChannel = 0;
  GameEntry::CommonSDK.Reset();
  GameEntry::VIVOSDK.Reset();
  GameEntry::HUAWEISDK.Reset();
  GameEntry::OPPOSDK.Reset();
  GameEntry::OhayooSDK.Reset();
  GameEntry::XiaoMiSDK.Reset();
  GameEntry::UI.Reset();
  GameEntry::Scene.Reset();
});

// The component on the root's direct child of that name, or null.
template <class T>
T* ChildComponent(const eng::Transform& root, const char* name) {
  // Looks at direct children only, and the first with the name decides: if it lacks the component
  // the result is null, even when a later child of that name has it.
  for (eng::Transform* child : root.Children())
    if (child->Object().Name() == name) return child->Object().GetComponent<T>();
  return nullptr;
}
}  // namespace

// The texts are the names of scene objects, and two differ from their property: Canvas for UI and
// SceneMgr for Scene. Renaming such an object leaves its reference null.
void GameEntry::InitCustomComponents() {
  const eng::Transform& root = GetTransform();
  UI = ChildComponent<UIComponent>(root, "Canvas");
  CommonSDK = ChildComponent<CommonSDKComponent>(root, "CommonSDK");
  VIVOSDK = ChildComponent<VIVOSDKComponent>(root, "VIVOSDK");
  OPPOSDK = ChildComponent<OPPOSDKComponent>(root, "OPPOSDK");
  HUAWEISDK = ChildComponent<HUAWEISDKComponent>(root, "HUAWEISDK");
  OhayooSDK = ChildComponent<OhayooSDKComponent>(root, "OhayooSDK");
  XiaoMiSDK = ChildComponent<XiaoMiSDKComponent>(root, "XiaoMiSDK");
  Scene = ChildComponent<SceneComponent>(root, "SceneMgr");
}

void GameEntry::OnStart() {
  // Must come before the request, because ApplySwitchBody picks its key by the channel set here.
  // The request waits for the network, so OnShow can run before the switch value has arrived.
  GetPlatformInfoSave();
  StartRoutine(GetRequest());
  UI->OnShow();
}

void GameEntry::GetPlatformInfoSave() { ApplyPlatformInfo(CommonSDK->GetPlatformInfo()); }

void GameEntry::ApplyPlatformInfo(const std::string& text) {
  // Defaults go in first, so each early return below leaves a complete state and a repeated call
  // keeps nothing from the one before.
  PlatformMessage::mServertype.clear();
  PlatformMessage::mChannel = PlatformMessage::PLATFORM_EDITOR;
  PlatformMessage::mCompany.clear();
  PlatformMessage::mQQ.clear();
  if (text.empty()) {
    eng::Log::Warning("platform info is empty: channel 0, empty texts");
    return;
  }
  std::string error;
  // A text that can't be parsed becomes a JSON null, so the one object test below catches both bad
  // JSON and JSON of the wrong kind.
  nlohmann::json info = eng::ReadJson(text, "platform info", error).value_or(nlohmann::json());
  if (!info.is_object()) {
    eng::Log::Warning("platform info is not a JSON object: channel 0, empty texts" + (error.empty() ? "" : " (" + error + ")"));
    return;
  }
  std::string missing;
  // On failure it leaves the target at its default and adds the key to the list, so a single
  // warning can name all the gaps, for example "mServertype, mQQ".
  auto text_of = [&](const char* key, std::string& out) {
    auto it = info.find(key);
    if (it != info.end() && it->is_string()) out = it->get<std::string>();
    else missing += missing.empty() ? key : std::string(", ") + key;
  };
  text_of("mServertype", PlatformMessage::mServertype);
  auto channel = info.find("mChannel");
  if (channel != info.end() && channel->is_number_integer()) {
    // The cap keeps a huge unsigned number positive and still out of range; any cap above 5 would
    // serve.
    int64_t n = channel->is_number_unsigned()
                    ? static_cast<int64_t>(std::min<uint64_t>(channel->get<uint64_t>(), 1000))
                    : channel->get<int64_t>();
    if (n >= PlatformMessage::PLATFORM_EDITOR && n <= PlatformMessage::PLATFORM_XiaoMi)
      PlatformMessage::mChannel = static_cast<int32_t>(n);
    else
      eng::Log::Warning("platform info: mChannel " + channel->dump() + " is not a channel (0 to 5): channel 0");
  } else {
    missing += missing.empty() ? "mChannel" : ", mChannel";
  }
  text_of("mCompany", PlatformMessage::mCompany);
  text_of("mQQ", PlatformMessage::mQQ);
  if (!missing.empty())
    eng::Log::Warning("platform info lacks " + missing + " (or has the wrong type): defaults used (channel 0, empty texts)");
}

eng::Routine GameEntry::GetRequest() {
  std::shared_ptr<eng::HttpRequest> request = GetEngine().Http().Get(PlatformMessage::url());
  co_await eng::WaitFor(request);
  // The result belongs to the request, and the local shared_ptr keeps that alive until the routine
  // ends.
  const eng::HttpResult& result = request->Result();
  if (result.networkError) {
    eng::Log::Error("Error While Sending: " + result.error);
    co_return;
  }
  // An error status still carries a body worth reading.
  ApplySwitchBody(result.body);
}

void GameEntry::ApplySwitchBody(const std::string& body) {
  // Only OPPO and VIVO have their own key; the other channels, channel 0 included, share "hw".
  const char* key = PlatformMessage::mChannel == PlatformMessage::PLATFORM_OPPO   ? "oppo"
                    : PlatformMessage::mChannel == PlatformMessage::PLATFORM_VIVO ? "vivo"
                                                                                  : "hw";
  std::string error;
  nlohmann::json data = eng::ReadJson(body, "remote switch file", error).value_or(nlohmann::json());
  if (!data.is_object()) {
    eng::Log::Error("remote switch file is not a JSON object" + (error.empty() ? "" : " (" + error + ")"));
    return;
  }
  auto it = data.find(key);
  if (it == data.end() || !it->is_boolean()) {
    eng::Log::Error(std::string("remote switch file has no boolean \"") + key + "\"");
    return;
  }
  // Reached only with a real boolean. After any failure above, mNetSwitch keeps the value it had:
  // on VIVO, a file holding just {"oppo": true} logs an error and changes nothing.
  PlatformMessage::mNetSwitch = it->get<bool>();
}

}  // namespace Tovik
