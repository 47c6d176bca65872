#include "shell_templates.h"

#include <algorithm>

#include "canvas_layers.h"
#include "shell/PromptWnd.h"
#include "sounds.h"
#include "tovik/Treasure.h"

namespace content {

namespace {

eng::RectTransform& RectOf(eng::SceneObject& o) { return static_cast<eng::RectTransform&>(o.GetTransform()); }

// A full-screen backdrop; it also keeps taps from reaching the screens below.
eng::SceneObject& Backdrop(eng::SceneObject& parent, std::string name, eng::Color color) {
  auto& o = parent.GetEngine().CreateUIObject(std::move(name), &parent.GetTransform());
  RectOf(o).Stretch();
  o.AddComponent<eng::Image>()->color = color;
  return o;
}

void BuildStartUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& bg = Backdrop(root, "Background", {0.1f, 0.12f, 0.2f, 1});
  Label(bg, "Title", {0, 200}, {1000, 160}, "最后的圈").GetComponent<eng::Text>()->fontSize = 110;
  MakeButton(bg, "StartGame", {0, -250}, {400, 140}, "开始游戏");
}

void BuildMainUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& bg = Backdrop(root, "Background", {0.12f, 0.16f, 0.22f, 1});
  auto& panel = Widget(bg, "Panel", {0, -250}, {900, 200});
  MakeButton(panel, "StartGame", {-220, 0}, {360, 140}, "开始游戏");
  MakeButton(panel, "WeaponRepository", {220, 0}, {360, 140}, "武器库");

  auto& coins = Widget(bg, "CoinPanel", {-450, 440}, {420, 110});
  Label(coins, "CoinText", {-60, 0}, {260, 90}, "0");
  MakeButton(coins, "Add", {150, 0}, {90, 90}, "+");
  auto& powers = Widget(bg, "PowerPanel", {450, 440}, {420, 110});
  Label(powers, "PowerText", {-60, 0}, {260, 90}, "0");
  MakeButton(powers, "Add", {150, 0}, {90, 90}, "+");
  AddSoundVolumeSlider(bg, {700, -440});

  // The treasure box: the track "Slider" whose first child is the bar, growing from the
  // track's left edge, and the tap target "open".
  auto& box = Widget(bg, "Treasure", {-700, 0}, {320, 240});
  auto& track = Widget(box, "Slider", {0, 50}, {200, 30});
  track.AddComponent<eng::Image>()->color = {0.2f, 0.2f, 0.2f, 1};
  auto& bar = box.GetEngine().CreateUIObject("Fill", &track.GetTransform());
  auto& barRect = RectOf(bar);
  barRect.anchorMin = {0, 0};
  barRect.anchorMax = {0, 1};
  barRect.pivot = {0, 0.5f};
  barRect.sizeDelta = {0, 0};
  barRect.SetAnchoredPosition({0, 0});
  auto* barImage = bar.AddComponent<eng::Image>();
  barImage->color = {1, 0.8f, 0.2f, 1};
  barImage->raycastTarget = false;
  MakeButton(box, "open", {0, -50}, {180, 90}, "打开");
  box.AddComponent<Treasure>();
  GiveTreasureSound(box);
}

void BuildLoadingUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& bg = Backdrop(root, "Background", {0.05f, 0.05f, 0.08f, 1});
  Label(bg, "Value", {0, -200}, {400, 80}, "0%");
  auto& slider = Widget(bg, "Slider", {0, -300}, {1200, 40});
  slider.AddComponent<eng::Image>()->color = {0.3f, 0.3f, 0.3f, 1};
  slider.AddComponent<eng::Slider>()->interactable = false;
}

void BuildEndUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  Backdrop(root, "Background", {0, 0, 0, 0.7f});
  Label(root, "Text", {0, 150}, {1000, 300}, "").GetComponent<eng::Text>()->fontSize = 56;
  MakeButton(root, "ReturnMain", {0, -250}, {400, 140}, "返回主页");
  AddInterfaceSource(root);  // the verdict's sting
}

void BuildPauseUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  Backdrop(root, "Background", {0, 0, 0, 0.6f});
  Label(root, "Title", {0, 250}, {600, 120}, "暂停").GetComponent<eng::Text>()->fontSize = 72;
  MakeButton(root, "Close", {-250, -100}, {400, 140}, "继续游戏");
  MakeButton(root, "ReturnMain", {250, -100}, {400, 140}, "返回主页");
}

void BuildPromptWnd(eng::SceneObject& root) {
  auto& rect = RectOf(root);
  rect.sizeDelta = {800, 500};
  rect.SetAnchoredPosition({0, 0});
  // A dark card under the white texts, so they read (white on light grey did not).
  root.AddComponent<eng::Image>()->color = {0.11f, 0.13f, 0.17f, 0.96f};
  root.AddComponent<eng::CanvasGroup>();
  auto* wnd = root.AddComponent<PromptWnd>();
  wnd->titleText = Label(root, "Title", {0, 190}, {700, 80}, "").GetComponent<eng::Text>();
  wnd->contentText = Label(root, "Content", {0, 40}, {700, 180}, "").GetComponent<eng::Text>();
  wnd->closeBtn = MakeButton(root, "CloseBtn", {360, 210}, {60, 60}, "X").GetComponent<eng::Button>();
  wnd->ConfirmBtn = MakeButton(root, "ConfirmBtn", {-170, -170}, {280, 100}, "确定").GetComponent<eng::Button>();
  wnd->CancleBtn = MakeButton(root, "CancleBtn", {170, -170}, {280, 100}, "取消").GetComponent<eng::Button>();
}

}  // namespace

eng::SceneObject& Widget(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size) {
  auto& o = parent.GetEngine().CreateUIObject(std::move(name), &parent.GetTransform());
  auto& rect = RectOf(o);
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return o;
}

eng::SceneObject& Label(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                        std::string text) {
  auto& o = Widget(parent, std::move(name), position, size);
  auto* t = o.AddComponent<eng::Text>();
  t->text = std::move(text);
  t->fontSize = 36;  // about 24 pixels on a 720-line screen
  t->raycastTarget = false;
  return o;
}

eng::SceneObject& MakeButton(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                             std::string caption) {
  auto& o = Widget(parent, std::move(name), position, size);
  o.AddComponent<eng::Image>()->color = {0.9f, 0.55f, 0.1f, 1};
  o.AddComponent<eng::Button>();
  AddClickSound(o);
  auto& label = Label(o, "Label", {0, 0}, size, std::move(caption));
  auto* text = label.GetComponent<eng::Text>();
  text->color = eng::Color::White();
  text->fontSize = static_cast<int>(std::clamp(size.y * 0.34f, 28.0f, 48.0f));
  return o;
}

eng::SceneObject& CreatePromptLayer(eng::Engine& engine) {
  auto& layer = engine.CreateUIObject("PromptLayer");
  layer.AddComponent<eng::Canvas>()->sortingOrder = layer::kPrompts;
  layer.SetTag("PromptParent");
  return layer;
}

void RegisterShellTemplates(eng::Engine& engine) {
  auto& r = engine.GetResources();
  r.RegisterTemplate("UI/StartUI", eng::Template{"StartUI", true, BuildStartUI});
  r.RegisterTemplate("UI/MainUI", eng::Template{"MainUI", true, BuildMainUI});
  r.RegisterTemplate("UI/LoadingUI", eng::Template{"LoadingUI", true, BuildLoadingUI});
  r.RegisterTemplate("UI/EndUI", eng::Template{"EndUI", true, BuildEndUI});
  r.RegisterTemplate("UI/Pause_UI", eng::Template{"Pause_UI", true, BuildPauseUI});
  r.RegisterTemplate("UI/Wnd/PromptWnd", eng::Template{"PromptWnd", true, BuildPromptWnd});
}

}  // namespace content
