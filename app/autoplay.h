#pragma once
// The player bot: plays the game headless through the input a person uses. It looks at the
// screen (which widgets are active, their texts, the values the game publishes) and acts
// with touches on real widgets; it never calls the game's own functions. Its choices come
// from its seed, so the same seed plays the same games.
//
// A match, as far as the game offers it: start it from the main menu (topping the powers
// up with a rewarded video when they run low), jump from the plane, open the canopy, land,
// fight and take a car when their buttons are offered, until the result screen; then back
// to the main menu. A match that shows no result in the time limit is left through the
// pause screen and counted as neither won nor lost.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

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
  // Lifts the stick and the walking key.
  void LetGo();
  void Frames(int n);
  // Frames until `done` holds; false (and a "stuck" line) after `seconds` of simulated time.
  bool WaitFor(const std::function<bool()>& done, double seconds, const std::string& what);
  int ReactionFrames();
  double Uniform(double lo, double hi);

  eng::Engine& engine_;
  std::ostream& out_;
  AutoplayOptions options_;
  eng::Random rng_;
  int won_ = 0, lost_ = 0, coins_ = 0;

  // the match under way
  struct Plan {
    double jumpAt = 0;      // seconds into the match the bot jumps, if the plane still flies
    double canopyAt = 0;    // ground distance at which it opens the canopy
    double fireEvery = 0;   // seconds between bursts
    bool takesCar = false;
  } plan_;
  struct Held {
    bool down = false;
    eng::Vec2 at{0};
  };
  Held stick_;
  bool walking_ = false;
  double nextTurn_ = 0, nextBurst_ = 0;
  eng::Vec2 direction_{0, 1};
};

}  // namespace app
