#include "autoplay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/published.h"
#include "screen_actions.h"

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
constexpr double kResultTextWait = 2;  // seconds the result screen may take to show its verdict
constexpr int kMatchScene = 2;
constexpr int kMenuScene = 1;
constexpr int kMaxPowerVideos = 20;  // rewarded videos the bot watches before a match, at most

// Before the main menu, in the order the bot tries them: the protocol page's agree, the
// privacy panel's agree, the HUAWEI login, any prompt's confirm, the start screen.
constexpr const char* kBootButtons[] = {"pag_btn/btn_ok", "YS/ysok", "pag_hwlogin/BtnEnter", kConfirm,
                                        "StartUI/Background/StartGame"};

// How the bot plays: each match draws its figures from these ranges, so some matches it
// fights well and some badly.
constexpr double kEngageRange[] = {60, 120};  // it fights enemies nearer than this
constexpr double kAimRate[] = {0.15, 0.5};  // share of the aiming error one frame's drag takes away
constexpr double kAimShake[] = {0.1, 0.8};   // degrees the hand is off each frame
constexpr double kFireWithin[] = {1.5, 5};   // degrees off the target it still fires at
constexpr double kScopeShare = 0.8;         // the share of matches it fights through the scope
constexpr double kBurstGap = 0.1;            // seconds between taps of the fire button
constexpr double kReloadBelow = 15;          // rounds left that it reloads between fights
constexpr double kPointBlank = 15;           // an enemy this near is fought even on the way to the zone
constexpr double kZoneKeep = 0.85;           // it heads for the centre beyond this share of the radius
constexpr double kCarReach = 40;             // a car this near is worth walking to
constexpr double kLandNear = 30;            // under the canopy it circles once this near its spot
constexpr double kLandInZone = 0.6;         // its spot lies within this share of the zone's radius
constexpr double kLandAround[] = {80, 200};  // its landing spot lies this far from the zone's middle
constexpr double kGlideLow = 40;            // ground distance below which it lets the canopy slow
constexpr float kChestHeight = 1.2f;
constexpr float kIslandSize = 1000, kIslandMargin = 90;  // it keeps this far from the island's edges
constexpr float kMaxDrag = 60;     // pixels a finger moves in a frame, at most
constexpr float kLookInset = 60;   // the look finger stays this far inside the area
constexpr float kStickReach = 100; // pixels from the stick's centre for full deflection
constexpr double kGainDrag = 24;   // pixels of the first drag, which measures the view's gain

// Fingers: 0 taps, 1 holds the stick, 2 drags the look area.
constexpr int kTapFinger = 0, kStickFinger = 1, kLookFinger = 2;

// The compass heading of a direction seen from above, in degrees (0 along +z, 90 along +x).
double YawOf(eng::Vec3 v) { return std::atan2(v.x, v.z) * eng::math::kRad2Deg; }

// Degrees to turn from the heading of `ahead` onto the bearing from `from` to `to` (-180..180).
double TurnOnto(eng::Vec3 ahead, eng::Vec3 from, eng::Vec3 to) {
  return eng::math::DeltaAngle(static_cast<float>(YawOf(ahead)), static_cast<float>(YawOf(to - from)));
}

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
  eng::RectTransform* rt = ActiveWidget(engine_, path);
  return rt ? &rt->Object() : nullptr;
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

bool Autoplay::Tap(const std::string& path) { return TapWidget(engine_, path, kTapFinger); }

void Autoplay::LetGo() {
  Steer(nullptr, {0, 0});
  ReleaseLook();
}

bool Autoplay::WaitFor(const std::function<bool()>& done, double seconds, const std::string& what) {
  switch (StepUntil(engine_, done, seconds)) {
    case WaitResult::Done: return true;
    case WaitResult::Quit: out_ << "autoplay: the game quit while waiting for " << what << std::endl; return false;
    case WaitResult::TimedOut: out_ << "autoplay: stuck: no " << what << " after " << seconds << " s" << std::endl; return false;
  }
  return false;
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
  // Below a level of its own choosing, the bot watches videos for powers, one a video, until
  // it has that many; a balance far below zero gets a bounded number of videos.
  int low = rng_.Range(1, 4);
  for (int videos = 0;; ++videos) {
    auto powers = NumberAt(kPowers);
    if (!powers) {
      out_ << "autoplay: stuck: the main menu shows no powers" << std::endl;
      return false;
    }
    if (*powers >= low) return true;
    if (videos == kMaxPowerVideos) {
      if (*powers > 0) return true;
      out_ << "autoplay: stuck: the powers are at " << *powers << " after " << videos << " rewarded videos" << std::endl;
      return false;
    }
    Frames(ReactionFrames());
    Tap(kAddPower);
    if (!WaitFor([&] { return Widget(kConfirm) != nullptr; }, 10, "top-up prompt")) return false;
    Frames(ReactionFrames());
    // The count as the menu shows it now: read in the frame the menu appears, the counter
    // still holds its placeholder, not the stored balance.
    int before = NumberAt(kPowers).value_or(*powers);
    Tap(kConfirm);
    if (!WaitFor([&] { return NumberAt(kPowers).value_or(before) > before; }, 10, "power from the rewarded video"))
      return false;
  }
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
  plan_.engageRange = Uniform(kEngageRange[0], kEngageRange[1]);
  plan_.aimRate = Uniform(kAimRate[0], kAimRate[1]);
  plan_.aimShake = Uniform(kAimShake[0], kAimShake[1]);
  plan_.fireWithin = Uniform(kFireWithin[0], kFireWithin[1]);
  plan_.takesCar = Uniform(0, 1) < 0.5;
  plan_.scopes = Uniform(0, 1) < kScopeShare;
  scoped_ = false;
  plan_.driveFor = Uniform(5, 25);
  double landAngle = Uniform(0, 6.283185307179586), landDistance = Uniform(kLandAround[0], kLandAround[1]);
  plan_.landOffset = {static_cast<float>(std::sin(landAngle) * landDistance),
                      static_cast<float>(std::cos(landAngle) * landDistance)};
  nextBurst_ = nextReload_ = lastPlaceAt_ = 0;
  drivingSince_ = carUsedAt_ = -1;
  gainMeasured_ = false;
  lookGain_ = 1;
  kills_ = 0;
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
    // The screen writes its verdict once it starts, a frame after it opens.
    WaitFor([&] { return !TextAt(kResultText).value_or("").empty(); }, kResultTextWait, "result text");
    std::string text = TextAt(kResultText).value_or("");
    r.outcome = text == kWinText ? MatchResult::Outcome::Won : MatchResult::Outcome::Lost;
    if (text != kWinText && text != kLossText) out_ << "autoplay: unknown result text \"" << text << "\"" << std::endl;
    // Participants still in the match when the screen opened, the player among them: a
    // loss places the player last of them; a win leaves only the player.
    int left = static_cast<int>(Published("DataItem", "ai_count").value_or(0));
    r.placing = r.outcome == MatchResult::Outcome::Won ? 1 : left;
    r.kills = kills_;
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
  // Falling: open the canopy at the bot's height (the game opens it lower down by itself),
  // or at once near the island's edge, where a free fall, which hardly turns, would carry it
  // off.
  if (Widget("parachute_btn")) {
    Sight sight = See();
    eng::Vec3 goal = LandingSpot(sight);
    ReleaseLook();
    if (Published("Player", "isFreefall").value_or(0) != 0) {
      auto ground = Published("Player", "groundDistance");
      if ((ground && *ground <= plan_.canopyAt) || !OnIsland(sight.me, kIslandMargin)) Tap("parachute_btn");
      Steer(nullptr, {0, 0});
      return;
    }
    Glide(sight.me, goal);
    return;
  }
  // On the ground, or in a car.
  Sight sight = See();
  if (Widget("exit_btn")) {
    Driving(sight, elapsed);
    return;
  }
  drivingSince_ = -1;
  if (Widget("jump_btn")) OnFoot(sight, elapsed);
}

std::vector<eng::SceneObject*> Autoplay::DriveVolumes() const {
  std::vector<eng::SceneObject*> out;
  engine_.ForEachObject([&](eng::SceneObject& o) {
    if (o.Name() == "DriveVolume" && o.ActiveInHierarchy()) out.push_back(&o);
  });
  return out;
}

Autoplay::Sight Autoplay::See() const {
  Sight s;
  if (eng::SceneObject* me = engine_.Find("Player")) s.me = me->GetTransform().Position();
  else if (eng::SceneObject* car = engine_.Find("CarCamera")) s.me = car->GetTransform().Position();
  for (eng::SceneObject* ai : engine_.FindAllWithTag("AI")) {
    auto dead = eng::ReadPublished(*ai, "isDead");
    if (!dead || dead->value != 0) continue;
    eng::Vec3 at = ai->GetTransform().Position();
    double d = glm::length(at - s.me);
    if (d < s.enemyDistance) {
      s.enemyDistance = d;
      s.enemy = at;
    }
  }
  auto r = Published("CircleManager", "bigR"), x = Published("CircleManager", "bigX"),
       z = Published("CircleManager", "bigZ");
  if (r && x && z) {
    s.zoneCentre = {static_cast<float>(*x), static_cast<float>(*z)};
    s.zoneRadius = *r;
  }
  return s;
}

eng::Vec3 Autoplay::Refuge(const Sight& s) const {
  eng::Vec2 me(s.me.x, s.me.z);
  double fromCentre = glm::length(me - s.zoneCentre);
  bool nearEdge = !OnIsland(s.me, kIslandMargin);
  if (fromCentre > s.zoneRadius * kZoneKeep || nearEdge) return {s.zoneCentre.x, s.me.y, s.zoneCentre.y};
  return s.me;
}

bool Autoplay::OnIsland(eng::Vec3 at, float margin) {
  return at.x >= margin && at.z >= margin && at.x <= kIslandSize - margin && at.z <= kIslandSize - margin;
}

eng::Vec3 Autoplay::LandingSpot(const Sight& s) const {
  // The plan's spot, pulled inside the zone and away from the island's edges.
  eng::Vec2 offset = plan_.landOffset;
  double within = s.zoneRadius * kLandInZone;
  if (glm::length(offset) > within) offset *= static_cast<float>(within / glm::length(offset));
  eng::Vec2 spot = s.zoneCentre + offset;
  spot.x = eng::math::Clamp(spot.x, kIslandMargin, kIslandSize - kIslandMargin);
  spot.y = eng::math::Clamp(spot.y, kIslandMargin, kIslandSize - kIslandMargin);
  return {spot.x, 0, spot.y};
}

void Autoplay::Glide(eng::Vec3 me, eng::Vec3 goal) {
  // The canopy always moves along its heading, fastest with the stick let go; the stick's
  // side turns it. Far off, the bot turns the heading onto its spot; over the spot it holds
  // a tight turn with the stick ahead, which slows it and sinks it faster, and so circles
  // down onto the spot. Low down it lets the stick come back, to touch down slowly.
  eng::SceneObject* player = engine_.Find("Player");
  if (!player) return;
  eng::Vec3 ahead = player->GetTransform().Forward();
  double turn = TurnOnto(ahead, me, goal);
  bool over = glm::length(eng::Vec2(goal.x - me.x, goal.z - me.z)) < kLandNear;
  double ground = Published("Player", "groundDistance").value_or(0);
  float side = over ? 1.0f : eng::math::Clamp(static_cast<float>(turn / 20), -1, 1);
  float forward = over && ground > kGlideLow ? 1.0f : 0.0f;
  Steer(Widget("anaglog_btn") ? "anaglog_btn" : nullptr, {side, forward});
}

void Autoplay::OnFoot(const Sight& s, double elapsed) {
  // The view's gain: the first drag of the match shows how far a pixel turns it (the
  // touch look area and the keyboard scheme's mouse differ).
  if (auto kills = Published("KitItemManager", "kills")) kills_ = static_cast<int>(*kills);
  eng::Vec3 refuge = Refuge(s);
  bool mustMove = glm::length(eng::Vec2(refuge.x - s.me.x, refuge.z - s.me.z)) > 1;
  bool fight = s.enemy && s.enemyDistance < plan_.engageRange && !(mustMove && s.enemyDistance > kPointBlank);
  // A view that turns a tenth of a degree a pixel is the keyboard scheme's mouse, which the
  // first finger down drives: there the bot walks by the keys and keeps the stick free.
  const char* stick = Widget("anaglog_btn") && !(gainMeasured_ && lookGain_ < 0.5) ? "anaglog_btn" : nullptr;

  if (fight) {
    // Through the scope a shot goes where the view points.
    if (plan_.scopes && !scoped_ && Widget("scope_btn")) {
      scoped_ = true;
      Tap("scope_btn");
    }
    double off = TurnToward(*s.enemy + eng::Vec3(0, kChestHeight, 0), 0);
    // Close in to a good range, then stand and shoot.
    Steer(stick, s.enemyDistance > plan_.engageRange * 0.5 && off < 30 ? eng::Vec2(0, 1) : eng::Vec2(0, 0));
    const char* fire = Widget("shoot_btn") ? "shoot_btn" : Widget("unarmed_btn") ? "unarmed_btn" : nullptr;
    if (fire && off < plan_.fireWithin && elapsed >= nextBurst_) {
      nextBurst_ = elapsed + kBurstGap;
      Tap(fire);
    }
    return;
  }
  // Between fights: reload a clip that is not full.
  auto ammo = Published("KitItemManager", "ammo");
  if (ammo && *ammo < kReloadBelow && Published("KitItemManager", "reloading").value_or(1) == 0 &&
      elapsed >= nextReload_) {
    nextReload_ = elapsed + 3;
    engine_.GetInput().SetKey("R", true);
    Frames(1);
    engine_.GetInput().SetKey("R", false);
  }

  // Where to: out of the zone's harm, else a car now and then, else the nearest enemy.
  eng::Vec3 goal = refuge;
  if (!mustMove) {
    eng::SceneObject* car = nullptr;
    double carDistance = kCarReach;
    if (plan_.takesCar && carUsedAt_ < 0)
      for (eng::SceneObject* volume : DriveVolumes()) {
        double d = glm::length(volume->GetTransform().Position() - s.me);
        if (d < carDistance) {
          carDistance = d;
          car = volume;
        }
      }
    if (car && Widget("drive_btn")) {
      LetGo();
      Frames(ReactionFrames());
      Tap("drive_btn");
      carUsedAt_ = elapsed;
      return;
    }
    if (car) goal = car->GetTransform().Position();
    else if (s.enemy) goal = *s.enemy;
    else goal = {s.zoneCentre.x, s.me.y, s.zoneCentre.y};
  }
  double off = TurnToward(goal + eng::Vec3(0, kChestHeight, 0), 0);
  Steer(stick, off < 45 ? eng::Vec2(0, 1) : eng::Vec2(0, 0));

  // Stuck against something: jump.
  if (elapsed - lastPlaceAt_ >= 3) {
    if (glm::length(s.me - lastPlace_) < 1.5 && Widget("jump_btn")) Tap("jump_btn");
    lastPlace_ = s.me;
    lastPlaceAt_ = elapsed;
  }
}

void Autoplay::Driving(const Sight& s, double elapsed) {
  if (drivingSince_ < 0) {
    drivingSince_ = elapsed;
    ReleaseLook();
  }
  // The driven car: the one whose drive volume says so.
  eng::Transform* car = nullptr;
  for (eng::SceneObject* volume : DriveVolumes())
    if (eng::ReadPublished(*volume, "driving").value_or(eng::PublishedValue{}).value != 0)
      car = volume->GetTransform().Parent();
  bool enemyClose = s.enemy && s.enemyDistance < plan_.engageRange * 0.8;
  if (!car || enemyClose || elapsed - drivingSince_ >= plan_.driveFor) {
    Steer(nullptr, {0, 0});
    Frames(ReactionFrames());
    Tap("exit_btn");
    return;
  }
  eng::Vec3 at = car->Position();
  eng::Vec3 goal = s.enemy ? *s.enemy : eng::Vec3(s.zoneCentre.x, at.y, s.zoneCentre.y);
  eng::Vec3 refuge = Refuge({at, s.enemy, s.enemyDistance, s.zoneCentre, s.zoneRadius});
  if (glm::length(eng::Vec2(refuge.x - at.x, refuge.z - at.z)) > 1) goal = refuge;
  eng::Vec3 ahead = car->Forward();
  double turn = TurnOnto(ahead, at, goal);
  float steer = eng::math::Clamp(static_cast<float>(turn / 35), -1, 1);
  Steer("car_stick", {steer, std::abs(turn) > 90 ? 0.4f : 1.0f});
}

double Autoplay::TurnToward(eng::Vec3 point, double) {
  eng::SceneObject* camera = engine_.Find("KitCamera");
  if (!camera) return 180;
  eng::Transform& t = camera->GetTransform();
  eng::Vec3 f = t.Forward(), d = point - t.Position();
  if (glm::length(d) < 0.01f) return 0;
  d = eng::math::Normalized(d);
  auto pitchOf = [](eng::Vec3 v) { return -std::asin(eng::math::Clamp(v.y, -1, 1)) * eng::math::kRad2Deg; };
  double yaw = YawOf(f);
  if (look_.down && !gainMeasured_ && std::abs(pixelsDragged_) >= kGainDrag) {
    double turned = eng::math::DeltaAngle(static_cast<float>(yawBeforeDrag_), static_cast<float>(yaw));
    lookGain_ = std::abs(turned) > 0.5 ? std::abs(turned / pixelsDragged_) : 1;
    gainMeasured_ = true;
  }
  double yawOff = eng::math::DeltaAngle(static_cast<float>(yaw), static_cast<float>(YawOf(d)));
  double pitchOff = pitchOf(d) - pitchOf(f);
  double shake = plan_.aimShake;
  eng::Vec2 drag(static_cast<float>((yawOff * plan_.aimRate + Uniform(-shake, shake)) / lookGain_),
                 static_cast<float>(-(pitchOff * plan_.aimRate + Uniform(-shake, shake)) / lookGain_));
  if (!gainMeasured_) {
    // A plain sideways drag to measure by.
    if (!look_.down) yawBeforeDrag_ = yaw;
    drag = {static_cast<float>(yawOff >= 0 ? kGainDrag / 4 : -kGainDrag / 4), 0};
  }
  drag.x = eng::math::Clamp(drag.x, -kMaxDrag, kMaxDrag);
  drag.y = eng::math::Clamp(drag.y, -kMaxDrag, kMaxDrag);
  DragLook(drag);
  return std::sqrt(yawOff * yawOff + pitchOff * pitchOff);
}

void Autoplay::DragLook(eng::Vec2 pixels) {
  eng::SceneObject* area = Widget("PlayerCanvas/LookArea");
  if (!area) return;
  eng::Rect r = static_cast<eng::RectTransform&>(area->GetTransform()).ScreenRect();
  eng::Input& in = engine_.GetInput();
  if (!look_.down) {
    look_.down = true;
    look_.at = r.Center();
    pixelsDragged_ = 0;
    in.TouchDown(kLookFinger, look_.at);
    return;
  }
  eng::Vec2 next = look_.at + pixels;
  if (!eng::Rect{r.x + kLookInset, r.y + kLookInset, r.width - 2 * kLookInset, r.height - 2 * kLookInset}.Contains(next)) {
    // Out of room: lift the finger; the next drag starts again in the middle.
    ReleaseLook();
    return;
  }
  look_.at = next;
  pixelsDragged_ += pixels.x;
  in.TouchMove(kLookFinger, look_.at);
}

void Autoplay::ReleaseLook() {
  if (look_.down) engine_.GetInput().TouchUp(kLookFinger, look_.at);
  look_.down = false;
}

void Autoplay::Steer(const char* path, eng::Vec2 deflection) {
  eng::Input& in = engine_.GetInput();
  // The keys of the keyboard scheme, in step with the stick.
  std::string keys;
  if (deflection.y > 0.3f) keys += 'W';
  if (deflection.y < -0.3f) keys += 'S';
  if (deflection.x < -0.3f) keys += 'A';
  if (deflection.x > 0.3f) keys += 'D';
  for (char k : std::string("WASD")) {
    bool want = keys.find(k) != std::string::npos, was = keysDown_.find(k) != std::string::npos;
    if (want != was) in.SetKey(std::string(1, k), want);
  }
  keysDown_ = keys;

  bool still = glm::length(deflection) < 0.05f;
  if (stick_.down && (still || path != stickPath_)) {
    in.TouchUp(kStickFinger, stick_.at);
    stick_.down = false;
  }
  eng::SceneObject* base = path && !still ? Widget(path) : nullptr;
  if (!base) return;
  eng::Vec2 centre = static_cast<eng::RectTransform&>(base->GetTransform()).ScreenCenter();
  eng::Vec2 at = centre + deflection * kStickReach;
  if (!stick_.down) {
    // The press lands on the handle this frame; the push follows in the next, as a finger
    // moves after it touches (a press and a move in one frame would press where it moved to).
    in.TouchDown(kStickFinger, centre);
    stick_.down = true;
    stickPath_ = path;
    stick_.at = centre;
    return;
  }
  if (glm::length(at - stick_.at) > 0.5f) {
    stick_.at = at;
    in.TouchMove(kStickFinger, at);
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
