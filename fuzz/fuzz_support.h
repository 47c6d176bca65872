#pragma once
// Shared pieces of the fuzz targets: the input as text, and a log that keeps nothing (each
// target runs millions of inputs; what they log is not the point, only that nothing breaks).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/log.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

class DiscardSink : public eng::LogSink {
 public:
  void Write(const eng::LogEntry&) override {}
};

// A log alive for the whole run, so static Log calls do not print to the terminal.
inline void QuietLog() {
  static eng::Log log;
  static bool once = [] {
    log.AddSink(std::make_shared<DiscardSink>());
    return true;
  }();
  (void)once;
}

}  // namespace fuzz
