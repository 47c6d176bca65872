/*
 * Keeps one list of named reset callbacks and runs them in registration order; one that throws is
 * logged by name and the rest still run.
 */
#include "engine/statics.h"

#include <exception>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace eng {
namespace {
struct Entry {
  std::string name;
  std::function<void()> reset;
};
// Created on the first call, so a registration from another file's static initialiser finds it
// ready.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;  // built during static initialisation, in any order
  return entries;
}
}  // namespace

void RegisterStaticReset(std::string name, std::function<void()> reset) {
  Entries().push_back({std::move(name), std::move(reset)});
}

void ResetStatics() {
  for (const Entry& e : Entries()) {
    try {
      e.reset();
    } catch (const std::exception& ex) {
      Log::Error("resetting " + e.name + " failed: " + ex.what());
    } catch (...) {
      Log::Error("resetting " + e.name + " failed");
    }
  }
}

}  // namespace eng
