#pragma once
// The engine log: three levels and any number of sinks (terminal, JSON-lines file,
// in-memory capture). Log::Info/Warning/Error write to the current log: the log of the
// engine whose frame is running, else the newest log alive; before an engine exists they
// go to the terminal so nothing is ever lost. Lines written while the log has no sink yet
// (the engine's own start-up) are kept and handed to each sink as it is added, until a line
// is written with sinks present.
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
  uint64_t frame = 0;
  double time = 0;        // unscaled seconds since the engine started
  std::string kind = "log";  // "log", or a structured record such as "host-request"
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

// Prints "[level] text" to stderr (warnings and errors) or stdout.
class TerminalSink : public LogSink {
 public:
  explicit TerminalSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
  void Write(const LogEntry& entry) override;
 private:
  LogLevel minimum_;
};

// One JSON object a line: {"frame","time","level","kind","text"}.
class JsonLinesSink : public LogSink {
 public:
  explicit JsonLinesSink(const std::string& path);
  bool IsOpen() const { return out_.is_open(); }
  void Write(const LogEntry& entry) override;
 private:
  std::ofstream out_;
};

// Keeps the entries written to it; tests and scenarios search it. Indices count every entry
// ever written, so they stay valid when older entries are let go: Entries() holds those from
// First() on. Forget() lets go of what no check will read again, and a limit bounds the rest
// (the oldest go first), so a long run does not grow without end.
class CaptureSink : public LogSink {
 public:
  void Write(const LogEntry& entry) override;
  const std::deque<LogEntry>& Entries() const { return entries_; }
  const LogEntry& At(size_t index) const { return entries_[index - first_]; }
  // Index of the first entry at or after `from` whose text contains `text`, or -1.
  long Find(std::string_view text, size_t from = 0, bool logLinesOnly = true) const;
  bool Contains(std::string_view text, size_t from = 0) const { return Find(text, from) >= 0; }
  size_t Size() const { return first_ + entries_.size(); }  // entries ever written
  size_t First() const { return first_; }                   // index of the oldest entry kept
  void Forget(size_t before);                               // lets go of the entries before this index
  void SetLimit(size_t entries) { limit_ = entries; }       // at most this many kept; 0: no limit
  void Clear() { Forget(Size()); }
 private:
  std::deque<LogEntry> entries_;
  size_t first_ = 0;
  size_t limit_ = 0;
};

class Log {
 public:
  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void AddSink(std::shared_ptr<LogSink> sink);
  void RemoveSink(const std::shared_ptr<LogSink>& sink);
  void Write(LogLevel level, std::string_view text, std::string_view kind = "log");
  // Writes `text` unless the line last written under `key` was the same text: a failure that
  // repeats is logged once, and again only when it changes.
  void WriteOnce(LogLevel level, std::string_view key, std::string_view text);
  // The failure under `key` is over: the next one is written even if its text is the same.
  void ForgetOnce(std::string_view key);
  // Frame and time stamped on every entry; the engine keeps them current.
  void SetClock(std::function<void(uint64_t&, double&)> clock) { clock_ = std::move(clock); }

  // The current log (see above), or null.
  static Log* Current();
  // Makes `log` current until the returned scope ends (an engine does this for its frame).
  class Scope {
   public:
    explicit Scope(Log& log);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
   private:
    Log* previous_;
  };
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  // Through WriteOnce on the engine's log (to the terminal when there is none).
  static void ErrorOnce(std::string_view key, std::string_view text);
  static void WarningOnce(std::string_view key, std::string_view text);

 private:
  static constexpr size_t kEarlyLimit = 1000;
  std::vector<std::shared_ptr<LogSink>> sinks_;
  std::vector<LogEntry> early_;  // written before any sink existed
  size_t earlyDropped_ = 0;
  bool earlyDelivered_ = false;
  std::map<std::string, std::string, std::less<>> lastOnce_;  // WriteOnce: key -> text last written
  std::function<void(uint64_t&, double&)> clock_;
  std::mutex mutex_;
};

}  // namespace eng
