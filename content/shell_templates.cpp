#include "shell_templates.h"

#include <algorithm>
#include <functional>

#include "canvas_layers.h"
#include "hud.h"
#include "menu_backdrop.h"
#include "screen_art.h"
#include "screen_parts.h"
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

// A text with a soft dark copy under it, so it reads over the 3D view.
eng::SceneObject& ShadowedLabel(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                                std::string text, int fontSize, eng::Color color) {
  auto& shadow = Label(parent, name + "Shadow", position + eng::Vec2(3, -4), size, text);
  shadow.GetComponent<eng::Text>()->fontSize = fontSize;
  shadow.GetComponent<eng::Text>()->color = {0, 0, 0, 0.55f};
  auto& o = Label(parent, std::move(name), position, size, std::move(text));
  o.GetComponent<eng::Text>()->fontSize = fontSize;
  o.GetComponent<eng::Text>()->color = color;
  return o;
}

void BuildStartUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& look = *root.AddComponent<ScreenArt>();
  auto& bg = Backdrop(root, "Background", {0.1f, 0.12f, 0.2f, 1});
  look.Add(*bg.GetComponent<eng::Image>(), [] { return art::Vignette({0.02f, 0.03f, 0.07f, 1}); });
  // The zone's ring lying on the island below, the logo above it with the Chinese name.
  Picture(bg, "Emblem", {0, -90}, {820, 420}, look, [] { return art::Emblem({0.22f, 0.78f, 0.96f, 1}); },
          {1, 1, 1, 0.5f});
  Picture(bg, "Logo", {0, 330}, {1180, 230}, look, art::Logo);
  ShadowedLabel(bg, "Title", {0, 175}, {1000, 100}, "最后的圈", 68, {1, 0.95f, 0.85f, 1});
  ScreenButton(bg, "StartGame", {0, -300}, {480, 140}, "开始游戏", art::icon::kPlay, art::kPrimary, look);
}

// A balance on the menu's top bar: its icon, what it is, the number, and its "+" (a top-up
// through an advert).
void BalancePanel(eng::SceneObject& bg, const std::string& panelName, const std::string& textName, eng::Vec2 at,
                  const char* icon, eng::Color iconColor, const char* what, ScreenArt& look) {
  const eng::Vec2 size{400, 100};
  auto& panel = Widget(bg, panelName, at, size);
  Card(panel, look, size, 50);
  auto* mark = Label(panel, "Icon", {-152, 0}, {66, 66}, "").GetComponent<eng::Text>();
  mark->icon = icon;
  mark->color = iconColor;
  auto* name = Label(panel, "Name", {-80, 0}, {80, 60}, what).GetComponent<eng::Text>();
  name->fontSize = 30;
  name->color = art::kMuted;
  Label(panel, textName, {38, 0}, {150, 80}, "0").GetComponent<eng::Text>()->fontSize = 50;
  auto& add = MakeButton(panel, "Add", {150, 0}, {80, 80}, "+");
  add.GetComponent<eng::Image>()->color = art::kGood;
  look.Add(*add.GetComponent<eng::Image>(),
           [] { return art::Panel({80, 80}, 40, art::kGoodLook.bottom, art::kGoodLook.top, {1, 1, 1, 0.5f}, 3); });
  add.GetTransform().Find("Label")->Object().GetComponent<eng::Text>()->fontSize = 52;
}

void BuildMainUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& look = *root.AddComponent<ScreenArt>();
  // With a window the backdrop shows through: the full-screen image turns clear (it still
  // takes the taps), and a shade along the bottom keeps the lower widgets readable (the
  // menu's backdrop draws it into its view's picture while it shows the two).
  auto& bg = Backdrop(root, "Background", {0.12f, 0.16f, 0.22f, 1});
  look.Add(*bg.GetComponent<eng::Image>(), [] { return art::Picture(); }, eng::Color::Clear());
  // (Wider than the layout, for screens wider than it.)
  Picture(bg, "Shade", {0, -370}, {4000, 340}, look, [] {
    return art::VerticalGradient(kMenuShade, {kMenuShade.r, kMenuShade.g, kMenuShade.b, 0});
  });
  Picture(bg, "Logo", {-650, 462}, {560, 110}, look, art::Logo);

  // The top bar: powers (what a match costs) and coins, each with its top-up.
  BalancePanel(bg, "PowerPanel", "PowerText", {250, 468}, hud::icon::kPower, {1, 0.86f, 0.3f, 1}, "体力", look);
  BalancePanel(bg, "CoinPanel", "CoinText", {690, 468}, hud::icon::kCoin, art::kGold, "金币", look);

  // Bottom right, under the right thumb: the match, and the armory above it.
  auto& panel = Widget(bg, "Panel", {570, -300}, {560, 320});
  ScreenButton(panel, "StartGame", {0, -50}, {540, 150}, "开始游戏", art::icon::kPlay, art::kPrimary, look);
  ScreenButton(panel, "WeaponRepository", {0, 100}, {460, 100}, "武器库", art::icon::kArmory, art::kSecondary, look);

  AddSoundVolumeSlider(bg, {-690, -450});

  // The treasure box as a chest on a card: the track "Slider" whose first child is the bar,
  // growing from the track's left edge, and the tap target "open".
  auto& box = Widget(bg, "Treasure", {-690, -10}, {340, 440});
  Card(box, look, {340, 440}, 28);
  auto* caption = Label(box, "Caption", {0, 180}, {300, 60}, "宝箱").GetComponent<eng::Text>();
  caption->fontSize = 40;
  caption->color = art::kGold;
  Picture(box, "Chest", {0, 65}, {220, 176}, look, art::Chest);
  auto& track = Widget(box, "Slider", {0, -50}, {200, 30});
  auto* trackImage = track.AddComponent<eng::Image>();
  trackImage->color = {0.2f, 0.2f, 0.2f, 1};
  look.Add(*trackImage, [] { return art::Panel({200, 30}, 15, {0.03f, 0.04f, 0.06f, 0.95f}, {0.1f, 0.11f, 0.14f, 0.95f},
                                               {1, 1, 1, 0.3f}, 2); });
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
  look.Add(*barImage, [] { return art::VerticalGradient({0.93f, 0.5f, 0.12f, 1}, {1.0f, 0.88f, 0.42f, 1}); });
  auto& hint = Label(box, "Hint", {0, -95}, {320, 50}, "");
  hint.GetComponent<eng::Text>()->fontSize = 26;
  hint.GetComponent<eng::Text>()->color = art::kMuted;
  ScreenButton(box, "open", {0, -165}, {230, 84}, "打开", art::icon::kGift, art::kPrimary, look);
  box.AddComponent<Treasure>();
  box.AddComponent<TreasureHint>()->hint = hint.GetComponent<eng::Text>();
  GiveTreasureSound(box);
}

void BuildLoadingUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& look = *root.AddComponent<ScreenArt>();
  // The painted view of the island behind the logo; a shade along the bottom keeps the tip,
  // the figure and the bar readable over the sea.
  auto& bg = Backdrop(root, "Background", {0.05f, 0.05f, 0.08f, 1});
  look.Add(*bg.GetComponent<eng::Image>(), art::LoadingView);
  Picture(bg, "Shade", {0, -360}, {4000, 360}, look,
          [] { return art::VerticalGradient({0.01f, 0.02f, 0.05f, 0.75f}, {0.01f, 0.02f, 0.05f, 0}); });
  Picture(bg, "Logo", {0, 300}, {1000, 195}, look, art::Logo);
  auto* tip = Label(bg, "Tip", {0, -170}, {1400, 60}, "提示：留在安全区内，圈外会持续掉血").GetComponent<eng::Text>();
  tip->fontSize = 32;
  tip->color = art::kMuted;
  Label(bg, "Value", {0, -300}, {400, 80}, "0%").GetComponent<eng::Text>()->fontSize = 44;
  auto& slider = Widget(bg, "Slider", {0, -380}, {1200, 36});
  auto* track = slider.AddComponent<eng::Image>();
  track->color = {0.3f, 0.3f, 0.3f, 1};
  look.Add(*track, [] { return art::Panel({1200, 36}, 18, {0.03f, 0.04f, 0.06f, 1}, {0.12f, 0.14f, 0.18f, 1},
                                          {1, 1, 1, 0.3f}, 2); });
  slider.AddComponent<eng::Slider>()->interactable = false;
}

// A figure of the result: its icon, what it is, and the value (the child "Value").
void ResultTile(eng::SceneObject& parent, const std::string& name, eng::Vec2 at, const char* icon, const char* what,
                ScreenArt& look) {
  const eng::Vec2 size{300, 170};
  auto& tile = Widget(parent, name, at, size);
  Card(tile, look, size, 24);
  auto* mark = Label(tile, "Icon", {0, 48}, {56, 56}, "").GetComponent<eng::Text>();
  mark->icon = icon;
  mark->color = art::kGold;
  auto* label = Label(tile, "Name", {0, 4}, {260, 40}, what).GetComponent<eng::Text>();
  label->fontSize = 28;
  label->color = art::kMuted;
  Label(tile, "Value", {0, -45}, {260, 70}, "").GetComponent<eng::Text>()->fontSize = 56;
}

void BuildEndUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& look = *root.AddComponent<ScreenArt>();
  auto& bg = Backdrop(root, "Background", {0, 0, 0, 0.7f});
  look.Add(*bg.GetComponent<eng::Image>(), [] { return art::Vignette({0.01f, 0.02f, 0.04f, 1}, 0.62f); });
  // The verdict on a ribbon tinted by the outcome (ResultCard).
  auto& ribbon = Picture(root, "Ribbon", {0, 210}, {1500, 300}, look, [] {
    return art::Paint(256, 64, "Ribbon", [](float u, float v) {
      float across = std::abs(u - 0.5f) * 2, edge = std::abs(v - 0.5f) * 2;
      float a = (1 - across * across) * (edge < 0.92f ? 1.0f : 0.0f) * 0.85f;
      float shade = 0.75f + 0.25f * v;
      return eng::Color{shade, shade, shade, a};
    });
  });
  ShadowedLabel(root, "Text", {0, 210}, {1400, 280}, "", 104, {1, 1, 1, 1});
  auto& figures = Widget(root, "Figures", {0, -60}, {1000, 170});
  ResultTile(figures, "Placing", {-350, 0}, art::icon::kTrophy, "排名", look);
  ResultTile(figures, "Kills", {0, 0}, hud::icon::kEliminated, "击败", look);
  ResultTile(figures, "Coins", {350, 0}, hud::icon::kCoin, "金币", look);
  ScreenButton(root, "ReturnMain", {0, -300}, {440, 130}, "返回主页", art::icon::kHome, art::kPrimary, look);
  auto* card = root.AddComponent<ResultCard>();
  card->ribbon = ribbon.GetComponent<eng::Image>();
  card->shadow = root.GetTransform().Find("TextShadow")->Object().GetComponent<eng::Text>();
  for (auto [field, name] : {std::pair{&card->placing, "Figures/Placing/Value"}, {&card->kills, "Figures/Kills/Value"},
                             {&card->coins, "Figures/Coins/Value"}})
    *field = root.GetTransform().Find(name)->Object().GetComponent<eng::Text>();
  AddInterfaceSource(root);  // the verdict's sting
}

void BuildPauseUI(eng::SceneObject& root) {
  RectOf(root).Stretch();
  auto& look = *root.AddComponent<ScreenArt>();
  auto& bg = Backdrop(root, "Background", {0, 0, 0, 0.6f});
  look.Add(*bg.GetComponent<eng::Image>(), [] { return art::Vignette({0.01f, 0.02f, 0.04f, 1}, 0.55f); });
  auto& card = Widget(root, "Card", {0, 60}, {1000, 560});
  Card(card, look, {1000, 560}, 32);
  ShadowedLabel(root, "Title", {0, 220}, {600, 120}, "暂停", 80, eng::Color::White());
  ScreenButton(root, "Close", {-240, -60}, {420, 140}, "继续游戏", art::icon::kPlay, art::kPrimary, look);
  ScreenButton(root, "ReturnMain", {240, -60}, {420, 140}, "返回主页", art::icon::kHome, art::kSecondary, look);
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

// A picture that only a window fills: clear until its ScreenArt makes it.
eng::SceneObject& Picture(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                          ScreenArt& look, std::function<art::Picture()> make, eng::Color color) {
  auto& o = Widget(parent, std::move(name), position, size);
  auto* image = o.AddComponent<eng::Image>();
  image->color = eng::Color::Clear();
  image->raycastTarget = false;
  look.Add(*image, std::move(make), color);
  return o;
}

// A screen button: a rounded, lit face with its caption, an icon before the caption when
// `icon` is given (the icon face's character; nothing shows for it without the face).
eng::SceneObject& ScreenButton(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                               std::string caption, const char* icon, const art::ButtonLook& face, ScreenArt& look) {
  auto& o = MakeButton(parent, std::move(name), position, size, std::move(caption));
  auto* image = o.GetComponent<eng::Image>();
  image->color = face.flat;
  const float radius = std::min(size.y * 0.5f, 28.0f);
  look.Add(*image, [=] { return art::Panel(size, radius, face.bottom, face.top, {1, 1, 1, 0.35f}, 3); });
  auto* label = o.GetTransform().Find("Label")->Object().GetComponent<eng::Text>();
  label->fontSize = static_cast<int>(std::clamp(size.y * 0.36f, 30.0f, 56.0f));
  if (icon) {
    const float side = size.y * 0.62f;
    auto& mark = Label(o, "Icon", {-size.x * 0.5f + size.y * 0.55f, 0}, {side, side}, "");
    mark.GetComponent<eng::Text>()->icon = icon;
    mark.GetComponent<eng::Text>()->color = {1, 1, 1, 0.95f};
    // The caption moves right of the icon.
    static_cast<eng::RectTransform&>(label->GetTransform()).SetAnchoredPosition({size.y * 0.3f, 0});
  }
  return o;
}

// A dark rounded card for a group of widgets; it takes no taps.
eng::Image& Card(eng::SceneObject& o, ScreenArt& look, eng::Vec2 size, float radius) {
  auto* face = o.AddComponent<eng::Image>();
  face->color = {0.06f, 0.08f, 0.12f, 0.75f};
  face->raycastTarget = false;
  look.Add(*face, [=] { return art::Panel(size, radius, art::kCardBottom, art::kCardTop, art::kCardBorder, 3); });
  return *face;
}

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
