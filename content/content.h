#pragma once
// The game's content: the four scenes by build index and the templates they use, built in
// code. The app calls RegisterAll once after making the engine.
#include <string>

#include "engine/engine.h"

namespace content {

// How many take part in a match, the player included: 15 unless the run says otherwise.
inline constexpr int kDefaultParticipants = 15;

struct Options {
  bool testPanel = false;    // open the channel test panel over the framework root
  std::string switchHost;    // scheme://host[:port] of the remote switch file
  std::string ipLookupHost;  // scheme://host[:port] of the IP lookup
  std::string inputMode;     // "touch" or "keyboard" for this run, over the stored setting
  int participants = kDefaultParticipants;  // the player and participants - 1 enemies (at least 2)
};

void RegisterAll(eng::Engine& engine, const Options& options);

// One file per scene; each registers its scene and the templates only it uses.
void RegisterStartScene(eng::Engine& engine, const Options& options);   // build index 0
void RegisterMenuScene(eng::Engine& engine, const Options& options);    // build index 1
void RegisterMatchScene(eng::Engine& engine, const Options& options);   // build index 2
void RegisterArmoryScene(eng::Engine& engine, const Options& options);  // build index 3

}  // namespace content
