/*
 * Holds both ends of the bridge to the host: the activity that requests go to and the hidden
 * object that takes the answers. Init sets up both and has to run before the other methods, which
 * do without a host by sending nothing or returning an empty text.
 */
#include "CommonSDKComponent.h"

#include "CommonSDKHelper.h"

void CommonSDKComponent::Init() {
  eng::Engine& engine = GetEngine();
  if (!m_PlatformObject) {
    // The receiver lives for the whole process: a later copy of the framework reuses it.
    eng::SceneObject* receiver = engine.FindAnyByName(ReceiverName);
    // The name alone isn't enough: a visible object, or one without the helper, is passed over and
    // a new receiver made.
    if (!receiver || !receiver->IsHidden() || !receiver->GetComponent<CommonSDKHelper>()) {
      receiver = &engine.CreateHiddenObject(ReceiverName);
      receiver->AddComponent<CommonSDKHelper>();
    }
    m_PlatformObject = receiver;
    m_CommonSDKHelper = receiver->GetComponent<CommonSDKHelper>();
  }
  // Outside the test above, so each Init fetches the activity again even when the receiver is
  // kept.
  m_GameHelperJavaClass = engine.CurrentActivity();
  eng::Log::Info("Platform Init com.qmbra.minigame.MessageMaster");
}

void CommonSDKComponent::SendNorraMessageToPlatform(int iMsgId, const std::optional<std::string>& strJson) {
  if (!m_GameHelperJavaClass) return;
  eng::Log::Info("SendNorraMessageToPlatform in norra:" + std::to_string(iMsgId));
  m_GameHelperJavaClass->Call("SendNorraMessageToPlatform", iMsgId, strJson);
}

std::string CommonSDKComponent::GetPlatformInfo() {
  if (!m_GameHelperJavaClass) {
    eng::Log::Warning("不存在安卓对象");
    return "";
  }
  return m_GameHelperJavaClass->CallText("getInfo");
}
