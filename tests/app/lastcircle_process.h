#pragma once
// Runs the real lastcircle executable (built beside the app tests) through the shell.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace lc::test {

struct Exit {
  int code = -1;
  std::string output;  // stdout and stderr together
};

// `args` is shell text: quote paths with spaces yourself. `env`: assignments before the
// command ("SDL_VIDEODRIVER=offscreen").
inline Exit Lastcircle(const std::string& args, const std::string& env = "") {
  std::string command = env + (env.empty() ? "" : " ") + "'" + LC_LASTCIRCLE + "' " + args + " 2>&1";
  Exit e;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return e;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) e.output.append(buffer, n);
  int status = pclose(pipe);
  e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return e;
}

}  // namespace lc::test
