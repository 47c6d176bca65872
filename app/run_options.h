#pragma once
// The command-line options a recording keeps and a replay takes.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace app {

// The command-line options a recording keeps: only those that change the run (not --record,
// --replay, --log, --data-dir, --screenshot, --at, --audio-out: a replay writes nothing a
// recording names, and runs on a fresh folder of its own).
std::vector<std::string> RecordedArgs(const CLI::App& cli);
// The first option given that a replay does not take; empty when there is none.
std::string RefusedReplayOption(const CLI::App& cli);

}  // namespace app
