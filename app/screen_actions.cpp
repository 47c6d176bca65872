/*
 * Finds widgets by path and drives the engine frame by frame, for taps and for waiting on a
 * condition.
 */
#include "screen_actions.h"

namespace app {

eng::RectTransform* ActiveWidget(const eng::Engine& engine, const std::string& path) {
  eng::SceneObject* o = engine.Find(path);
  return o ? dynamic_cast<eng::RectTransform*>(&o->GetTransform()) : nullptr;
}

bool TapWidget(eng::Engine& engine, const std::string& path, int finger) {
  eng::RectTransform* rt = ActiveWidget(engine, path);
  if (!rt) return false;
  eng::Vec2 p = rt->ScreenCenter();
  engine.GetInput().TouchDown(finger, p);
  // The press and the release each get a frame of their own, unless the game has quit; the release
  // is still sent then.
  if (!engine.QuitRequested()) engine.Step();
  engine.GetInput().TouchUp(finger, p);
  if (!engine.QuitRequested()) engine.Step();
  return true;
}

WaitResult StepUntil(eng::Engine& engine, const std::function<bool()>& done, double seconds) {
  // Frame times are sums of 1/60 s: a limit reached up to rounding counts as reached.
  constexpr double kRounding = 1e-9;
  double start = engine.UnscaledTime();
  // The condition is tested before quit and time, so one met by the very last frame counts as
  // done.
  while (!done()) {
    if (engine.QuitRequested()) return WaitResult::Quit;
    if (engine.UnscaledTime() - start >= seconds - kRounding) return WaitResult::TimedOut;
    engine.Step();
  }
  return WaitResult::Done;
}

}  // namespace app
