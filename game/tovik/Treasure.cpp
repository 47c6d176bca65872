/*
 * Runs a chest that the player opens by tapping faster than its bar drains. Taps widen the bar and
 * OnUpdate shrinks it; a tap that finds it at maxWidth or more asks for the rewarded video and
 * closes the chest. The bar's width is the only record of progress.
 */
#include "tovik/Treasure.h"

#include "engine/saturate.h"
#include "shell/GameApp.h"
#include "tovik/ADSDK.h"

namespace {
constexpr float kThreshold = 0.7f;
constexpr float kDrainPerFrame = 0.15f;
}  // namespace

void Treasure::OnStart() {
  if (!Tovik::ADParam::ADSDK::Instance->CanOpenTreasure()) {
    eng::Log::Info("宝箱显示失败");
    Object().SetActive(false);
    return;
  }
  eng::Transform* sliderTf = GetTransform().Find("Slider");
  eng::Ref<eng::Image> track = sliderTf ? sliderTf->Object().GetComponent<eng::Image>() : nullptr;
  eng::Transform* bar = sliderTf && sliderTf->ChildCount() > 0 ? sliderTf->GetChild(0) : nullptr;
  hander = bar ? bar->Object().GetComponent<eng::Image>() : nullptr;
  eng::Transform* openTf = GetTransform().Find("open");
  open = openTf ? openTf->Object().GetComponent<eng::Button>() : nullptr;
  // A track 300 wide gives a threshold of 210, so at least four taps of up to 60 are needed to
  // reach it.
  maxWidth = kThreshold * track->Rect()->Size().x;
  SetHanderWidth(0);
  open->onClick.AddListener([this] { OnTap(); });
}

void Treasure::OnUpdate() {
  float w = HanderWidth();
  if (w > 0) SetHanderWidth(w - kDrainPerFrame);
}

void Treasure::OnTap() {
  float w = HanderWidth();
  // The width is tested before this tap adds to it, so the reward comes on the tap after the
  // threshold is reached.
  if (w >= maxWidth) {
    eng::Log::Info("激励视频");
    eng::PlayOneShotOn(*this, openSound);
    Tovik::ADParam::ADSDK::Instance->Reward([] {
      GameApp& app = GameApp::Instance.Checked();
      app.SetPowers(eng::SaturatingAdd(app.Powers(), 1, "Powers"));
    });
    Object().SetActive(false);
    SetHanderWidth(0);
    return;
  }
  w += static_cast<float>(GetEngine().GetRandom().Range(40, 60));
  SetHanderWidth(w);
}

float Treasure::HanderWidth() const { return hander->Rect()->Size().x; }

// Resizes horizontally with the bar's anchors kept.
void Treasure::SetHanderWidth(float width) {
  eng::RectTransform& rt = *hander->Rect();
  rt.sizeDelta.x += width - rt.Size().x;
}
