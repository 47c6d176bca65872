#pragma once
// Game code keeps a few process-wide instances (the advert service, the screens, the channel
// state read from the host). Each is put back to its first state by one documented call,
// ResetStatics(), which every new engine makes before anything else and every test fixture
// makes between tests, so a second engine in the same process (a replay check, the next
// test) starts clean.
//
// The file that defines such an instance registers how to reset it, once per process:
//
//   const eng::StaticReset kResetAdverts("ADSDK", [] { ADSDK::ResetStatics(); });
//
// Resets run in the order they were registered; one that throws is logged and the others
// still run.
#include <functional>
#include <string>

namespace eng {

void RegisterStaticReset(std::string name, std::function<void()> reset);
void ResetStatics();

// Registers at static initialisation.
struct StaticReset {
  StaticReset(std::string name, std::function<void()> reset) { RegisterStaticReset(std::move(name), std::move(reset)); }
};

}  // namespace eng
