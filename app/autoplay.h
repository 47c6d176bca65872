#pragma once
// The player bot: plays the game headless through the input a person uses. It looks at the
// screen (which widgets are active, their texts, the values the game publishes) and acts
// with touches on real widgets; it never calls the game's own functions. Its choices come
// from its seed, so the same seed plays the same games.
//
// A match: start it from the main menu (topping the powers up with a rewarded video when
// they run low), jump from the plane, open the canopy, land; then on the ground it hunts the
// enemies it can see (the objects tagged "AI" that publish themselves alive), turns the view
// onto them by look drags and fires through the fire button, reloads between fights, keeps
// inside the zone the zone manager publishes and on the island, and now and then drives a
// car it passes (the drive button, the car's stick, the exit button), until the result
// screen; then back to the main menu. A match that shows no result in the time limit is left
// through the pause screen and counted as neither won nor lost.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace app {

// The local date-time of a bot's run unless --clock says otherwise: the same seed plays the
// same games on any day.
inline const eng::DateTime kAutoplayClock = *eng::DateTime::ParseIso("2026-01-01 12:00:00");

struct AutoplayOptions {
  int matches = 1;
  uint64_t seed = 1;  // the run's --seed; the bot keeps a generator of its own, apart from the game's
  double matchLimitSeconds = 900;  // simulated seconds before a match without result is left
  bool memory = false;             // end each match line with the process's resident memory
};

struct MatchResult {
  enum class Outcome { Won, Lost, Left };
  Outcome outcome = Outcome::Left;
  int placing = 0;  // 0: unknown
  int kills = 0;
  int coins = 0;    // what the result screen credited, read off the main menu
  double seconds = 0;
};

class Autoplay {
 public:
  Autoplay(eng::Engine& engine, std::ostream& out, AutoplayOptions options);
  // Plays the matches, one line each, then the summary line. 0 when every match was played
  // to its end; 1 when the bot got stuck (said on `out`).
  int Run();

  int Won() const { return won_; }
  int Lost() const { return lost_; }
  int Coins() const { return coins_; }

 private:
  bool Boot();
  bool EnsurePower();
  std::optional<MatchResult> PlayMatch();
  // One frame of the match: the bot's move for what the screen shows now.
  void MatchStep(double elapsed);
  bool BackToMenu();
  // Closes an open prompt, if any, with its close button.
  void ClosePrompt();

  // --- seeing ---
  eng::SceneObject* Widget(const std::string& path) const;
  std::optional<std::string> TextAt(const std::string& path) const;
  std::optional<int> NumberAt(const std::string& path) const;
  std::optional<double> Published(const std::string& path, const std::string& name) const;
  // --- acting (each runs frames) ---
  bool Tap(const std::string& path);
  // Lifts every finger but the tapping one, and the keys.
  void LetGo();
  void Frames(int n);
  // Frames until `done` holds; false (and a "stuck" line) after `seconds` of simulated time.
  bool WaitFor(const std::function<bool()>& done, double seconds, const std::string& what);
  int ReactionFrames();
  double Uniform(double lo, double hi);

  // --- the match on the ground ---
  struct Sight {
    eng::Vec3 me{0};
    std::optional<eng::Vec3> enemy;  // the nearest live enemy
    double enemyDistance = 1e9;
    eng::Vec2 zoneCentre{500, 500};
    double zoneRadius = 1e9;
  };
  Sight See() const;
  // The cars' drive volumes in the scene (each car has one).
  std::vector<eng::SceneObject*> DriveVolumes() const;
  void OnFoot(const Sight& sight, double elapsed);
  void Driving(const Sight& sight, double elapsed);
  // Turns the view toward a point by a drag on the look area; the angle still off, in degrees.
  double TurnToward(eng::Vec3 point, double lead);
  void DragLook(eng::Vec2 pixels);
  void ReleaseLook();
  // Holds the stick at `path` deflected that way (y ahead), with the matching keys.
  void Steer(const char* path, eng::Vec2 deflection);
  // Where to go when nothing calls for a fight: inside the zone, on the island.
  eng::Vec3 Refuge(const Sight& sight) const;
  // Whether a point lies on the island, `margin` inside its edges.
  static bool OnIsland(eng::Vec3 at, float margin);
  // --- the descent ---
  // Where it means to land: its plan's spot near the zone's middle, inside the zone and the island.
  eng::Vec3 LandingSpot(const Sight& sight) const;
  // Steers the open canopy from `me` onto `goal` by the stick.
  void Glide(eng::Vec3 me, eng::Vec3 goal);

  eng::Engine& engine_;
  std::ostream& out_;
  AutoplayOptions options_;
  eng::Random rng_;
  int won_ = 0, lost_ = 0, coins_ = 0;

  // the match under way, and the bot's way of playing it
  struct Plan {
    double jumpAt = 0;      // seconds into the match the bot jumps, if the plane still flies
    double canopyAt = 0;    // ground distance at which it opens the canopy
    double engageRange = 0; // it fights enemies nearer than this
    double aimRate = 0;     // the share of the aiming error a frame's drag takes away
    double aimShake = 0;    // degrees its hand is off, at most, each frame
    double fireWithin = 0;  // degrees off the target it still fires at
    bool scopes = false;    // it turns the scope on for its first fight
    bool takesCar = false;
    eng::Vec2 landOffset{0};  // where it lands, from the zone's middle
    double driveFor = 0;    // seconds it drives before it gets out
  } plan_;
  struct Held {
    bool down = false;
    eng::Vec2 at{0};
  };
  Held stick_, look_;
  const char* stickPath_ = nullptr;
  std::string keysDown_;
  double lookGain_ = 1;  // degrees of view a pixel of drag turns, as measured
  bool gainMeasured_ = false;
  double yawBeforeDrag_ = 0, pixelsDragged_ = 0;
  double nextBurst_ = 0, nextReload_ = 0, drivingSince_ = -1, carUsedAt_ = -1;
  eng::Vec3 lastPlace_{0};
  double lastPlaceAt_ = 0;
  int kills_ = 0;
  bool scoped_ = false;
};

}  // namespace app
