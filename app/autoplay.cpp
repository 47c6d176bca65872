#include "autoplay.h"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "engine/published.h"

namespace app {
namespace {

// The widgets the bot knows, by the names the screens give them.
constexpr const char* kMainMenu = "MainUI";
constexpr const char* kCoins = "Background/CoinPanel/CoinText";
constexpr const char* kPowers = "Background/PowerPanel/PowerText";
constexpr const char* kAddPower = "Background/PowerPanel/Add";
constexpr const char* kStartMatch = "Background/Panel/StartGame";
constexpr const char* kConfirm = "PromptWnd/ConfirmBtn";
constexpr const char* kClosePrompt = "PromptWnd/CloseBtn";
constexpr const char* kLoading = "LoadingUI";
constexpr const char* kPause = "PauseBtn";
constexpr const char* kPauseLeave = "Pause_UI/ReturnMain";
constexpr const char* kResult = "EndUI";
constexpr const char* kResultText = "EndUI/Text";
constexpr const char* kResultLeave = "EndUI/ReturnMain";
constexpr const char* kWinText = "大吉大利\n今晚吃鸡";
constexpr const char* kLossText = "菜！";
constexpr int kMatchScene = 2;
constexpr int kMenuScene = 1;

// Before the main menu, in the order the bot tries them: the protocol page's agree, the
// privacy panel's agree, the HUAWEI login, any prompt's confirm, the start screen.
constexpr const char* kBootButtons[] = {"pag_btn/btn_ok", "YS/ysok", "pag_hwlogin/BtnEnter", kConfirm,
                                        "StartUI/Background/StartGame"};

// Fingers: 0 taps, 1 holds the stick, 2 drags the look area.
constexpr int kTapFinger = 0, kStickFinger = 1, kLookFinger = 2;

// The process's resident set in kB (VmRSS), or -1 where /proc does not tell.
long ResidentKilobytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  long kb = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

}  // namespace

Autoplay::Autoplay(eng::Engine& engine, std::ostream& out, AutoplayOptions options)
    : engine_(engine), out_(out), options_(options), rng_(options.seed) {}

double Autoplay::Uniform(double lo, double hi) { return rng_.Range(static_cast<float>(lo), static_cast<float>(hi)); }

// A person takes a moment between seeing a widget and touching it.
int Autoplay::ReactionFrames() { return rng_.Range(6, 31); }

eng::SceneObject* Autoplay::Widget(const std::string& path) const {
  eng::SceneObject* o = engine_.Find(path);
  return o && dynamic_cast<eng::RectTransform*>(&o->GetTransform()) ? o : nullptr;
}

std::optional<std::string> Autoplay::TextAt(const std::string& path) const {
  eng::SceneObject* o = engine_.Find(path);
  auto* t = o ? o->GetComponent<eng::Text>() : nullptr;
  if (!t) return std::nullopt;
  return t->text;
}

std::optional<int> Autoplay::NumberAt(const std::string& path) const {
  auto text = TextAt(path);
  if (!text) return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (ec != std::errc() || p != text->data() + text->size()) return std::nullopt;
  return v;
}

std::optional<double> Autoplay::Published(const std::string& path, const std::string& name) const {
  eng::SceneObject* o = engine_.Find(path);
  if (!o) return std::nullopt;
  auto v = eng::ReadPublished(*o, name);
  if (!v) return std::nullopt;
  return v->value;
}

void Autoplay::Frames(int n) {
  for (int i = 0; i < n && !engine_.QuitRequested(); ++i) engine_.Step();
}

bool Autoplay::Tap(const std::string& path) {
  eng::SceneObject* o = Widget(path);
  if (!o) return false;
  eng::Vec2 p = static_cast<eng::RectTransform&>(o->GetTransform()).ScreenCenter();
  engine_.GetInput().TouchDown(kTapFinger, p);
  Frames(1);
  engine_.GetInput().TouchUp(kTapFinger, p);
  Frames(1);
  return true;
}

void Autoplay::LetGo() {
  if (stick_.down) engine_.GetInput().TouchUp(kStickFinger, stick_.at);
  stick_.down = false;
  if (walking_) engine_.GetInput().SetKey("W", false);
  walking_ = false;
}

bool Autoplay::WaitFor(const std::function<bool()>& done, double seconds, const std::string& what) {
  double start = engine_.UnscaledTime();
  while (!done()) {
    if (engine_.QuitRequested()) {
      out_ << "autoplay: the game quit while waiting for " << what << std::endl;
      return false;
    }
    if (engine_.UnscaledTime() - start >= seconds) {
      out_ << "autoplay: stuck: no " << what << " after " << seconds << " s" << std::endl;
      return false;
    }
    engine_.Step();
  }
  return true;
}

bool Autoplay::Boot() {
  double start = engine_.UnscaledTime();
  while (!(Widget(kMainMenu) && !Widget(kLoading) && !Widget(kConfirm))) {
    if (engine_.QuitRequested() || engine_.UnscaledTime() - start > 120) {
      out_ << "autoplay: stuck: no main menu after the start pages" << std::endl;
      return false;
    }
    bool tapped = false;
    for (const char* path : kBootButtons)
      if (!tapped && Widget(path)) {
        Frames(ReactionFrames());
        tapped = Tap(path);
      }
    if (!tapped) Frames(1);
  }
  return true;
}

bool Autoplay::EnsurePower() {
  // Below a level of its own choosing, the bot watches a video for a power.
  int low = rng_.Range(1, 4);
  for (int tries = 0; tries < 5; ++tries) {
    auto powers = NumberAt(kPowers);
    if (!powers) {
      out_ << "autoplay: stuck: the main menu shows no powers" << std::endl;
      return false;
    }
    if (*powers >= low) return true;
    Frames(ReactionFrames());
    Tap(kAddPower);
    if (!WaitFor([&] { return Widget(kConfirm) != nullptr; }, 10, "top-up prompt")) return false;
    Frames(ReactionFrames());
    Tap(kConfirm);
    WaitFor([&] { return NumberAt(kPowers).value_or(0) > *powers; }, 10, "power from the rewarded video");
  }
  return NumberAt(kPowers).value_or(0) > 0;
}

std::optional<MatchResult> Autoplay::PlayMatch() {
  auto coinsBefore = NumberAt(kCoins);
  Frames(ReactionFrames());
  Tap(kStartMatch);
  if (!WaitFor([&] { return engine_.ActiveSceneIndex() == kMatchScene && Widget(kPause) && !Widget(kLoading); }, 30,
               "match scene"))
    return std::nullopt;

  plan_.jumpAt = Uniform(2, 20);
  plan_.canopyAt = Uniform(80, 400);
  plan_.fireEvery = Uniform(0.5, 3);
  plan_.takesCar = Uniform(0, 1) < 0.5;
  nextTurn_ = nextBurst_ = 0;
  double start = engine_.Time(), startUnscaled = engine_.UnscaledTime();
  MatchResult r;
  while (!Widget(kResult)) {
    if (engine_.QuitRequested()) {
      out_ << "autoplay: the game quit during a match" << std::endl;
      return std::nullopt;
    }
    double elapsed = engine_.Time() - start;
    if (engine_.UnscaledTime() - startUnscaled >= options_.matchLimitSeconds) break;
    MatchStep(elapsed);
    Frames(1);
  }
  LetGo();
  r.seconds = engine_.Time() - start;

  if (Widget(kResult)) {
    std::string text = TextAt(kResultText).value_or("");
    r.outcome = text == kWinText ? MatchResult::Outcome::Won : MatchResult::Outcome::Lost;
    if (text != kWinText && text != kLossText) out_ << "autoplay: unknown result text \"" << text << "\"" << std::endl;
    // Participants still in the match when the screen opened, the player among them: a
    // loss places the player last of them; a win leaves only the player.
    int left = static_cast<int>(Published("DataItem", "ai_count").value_or(0));
    r.placing = r.outcome == MatchResult::Outcome::Won ? 1 : left;
    r.kills = static_cast<int>(Published("Player", "kills").value_or(0));
    Frames(ReactionFrames());
    Tap(kResultLeave);
  } else {
    // A prompt opened on the way out (the car summon) lies over the pause screen: close it.
    ClosePrompt();
    Frames(ReactionFrames());
    Tap(kPause);
    if (!WaitFor([&] { return Widget(kPauseLeave) != nullptr; }, 5, "pause screen after tapping the pause button"))
      return std::nullopt;
    ClosePrompt();
    Frames(ReactionFrames());
    Tap(kPauseLeave);
  }
  if (!BackToMenu()) return std::nullopt;
  auto coinsAfter = NumberAt(kCoins);
  r.coins = coinsBefore && coinsAfter ? *coinsAfter - *coinsBefore : 0;
  return r;
}

void Autoplay::ClosePrompt() {
  if (!Widget(kConfirm)) return;
  Frames(ReactionFrames());
  Tap(kClosePrompt);
}

bool Autoplay::BackToMenu() {
  return WaitFor(
      [&] { return engine_.ActiveSceneIndex() == kMenuScene && Widget(kMainMenu) && !Widget(kLoading); }, 30,
      "main menu after the match");
}

void Autoplay::MatchStep(double elapsed) {
  // A prompt (the car summon's rewarded video) is answered yes.
  if (Widget(kConfirm)) {
    Frames(ReactionFrames());
    Tap(kConfirm);
    return;
  }
  // In the plane: jump when the bot's moment comes (the plane forces it at the route's end).
  if (Widget("freefall_btn")) {
    if (elapsed >= plan_.jumpAt) Tap("freefall_btn");
    return;
  }
  // Falling: open the canopy at the bot's height (the game opens it lower down by itself).
  if (Widget("parachute_btn")) {
    auto ground = Published("Player", "groundDistance");
    if (ground && *ground <= plan_.canopyAt && Published("Player", "isFreefall").value_or(0) != 0)
      Tap("parachute_btn");
    return;
  }
  // On the ground: walk (the stick, and W for the keyboard scheme), look about with drags on
  // the look area, strike or fire now and then, take a car when one is offered.
  if (!Widget("jump_btn")) return;
  if (!walking_) {
    engine_.GetInput().SetKey("W", true);
    walking_ = true;
  }
  const char* stick = Widget("anaglog_btn") ? "anaglog_btn" : nullptr;
  if (elapsed >= nextTurn_) {
    nextTurn_ = elapsed + Uniform(2, 8);
    double angle = Uniform(0, 6.283185307179586);
    direction_ = {static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle))};
    if (stick) {
      eng::Vec2 centre = static_cast<eng::RectTransform&>(Widget(stick)->GetTransform()).ScreenCenter();
      if (!stick_.down) engine_.GetInput().TouchDown(kStickFinger, centre);
      stick_.down = true;
      stick_.at = centre + direction_ * 100.0f;
      engine_.GetInput().TouchMove(kStickFinger, stick_.at);
    }
    // A look drag on the right half of the screen turns the view.
    eng::Vec2 look(engine_.ScreenWidth() * 0.75f, engine_.ScreenHeight() * 0.5f);
    float turn = static_cast<float>(Uniform(-60, 60));
    engine_.GetInput().TouchDown(kLookFinger, look);
    Frames(1);
    engine_.GetInput().TouchMove(kLookFinger, look + eng::Vec2(turn, 0));
    Frames(1);
    engine_.GetInput().TouchUp(kLookFinger, look + eng::Vec2(turn, 0));
  }
  const char* strike = Widget("shoot_btn") ? "shoot_btn" : Widget("unarmed_btn") ? "unarmed_btn" : nullptr;
  if (strike && elapsed >= nextBurst_) {
    nextBurst_ = elapsed + plan_.fireEvery;
    Tap(strike);
  }
  if (plan_.takesCar && Widget("car_btn")) {
    plan_.takesCar = false;
    Tap("car_btn");
  }
}

int Autoplay::Run() {
  if (!Boot()) return 1;
  for (int i = 1; i <= options_.matches; ++i) {
    if (!EnsurePower()) return 1;
    auto r = PlayMatch();
    if (!r) return 1;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", r->seconds);
    out_ << "match " << i << ": ";
    switch (r->outcome) {
      case MatchResult::Outcome::Won: out_ << "won"; break;
      case MatchResult::Outcome::Lost: out_ << "lost"; break;
      case MatchResult::Outcome::Left: out_ << "left without a result"; break;
    }
    out_ << ", placing " << (r->placing > 0 ? std::to_string(r->placing) : "-") << ", " << r->kills << " kills, "
         << (r->coins >= 0 ? "+" : "") << r->coins << " coins, " << seconds;
    if (options_.memory) out_ << ", rss " << ResidentKilobytes() << " kB";
    out_ << std::endl;
    won_ += r->outcome == MatchResult::Outcome::Won;
    lost_ += r->outcome == MatchResult::Outcome::Lost;
    coins_ += r->coins;
  }
  out_ << "autoplay: " << options_.matches << " matches, " << won_ << " won, " << lost_ << " lost, " << coins_
       << " coins" << std::endl;
  return 0;
}

}  // namespace app
