/*
 * Takes log lines, stamps them with frame and time, and hands them to the attached sinks:
 * terminal, JSON lines file or memory. While a log has no sink, its lines wait in early_ up to
 * kEarlyLimit and are replayed by AddSink. The static calls find their log through CurrentLog,
 * which prefers the scoped one, then the newest alive; with neither, they print straight to the
 * terminal.
 */
#include "engine/log.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>

namespace eng {
namespace {
std::vector<Log*> g_live;     // every log alive, oldest first
Log* g_scoped = nullptr;      // the log of the engine whose frame is running
Log* CurrentLog() { return g_scoped ? g_scoped : g_live.empty() ? nullptr : g_live.back(); }
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void TerminalSink::Write(const LogEntry& entry) {
  // Compares enum values, so the declaration order of LogLevel decides what passes.
  if (entry.level < minimum_) return;
  auto& out = entry.level == LogLevel::Info ? std::cout : std::cerr;
  out << "[" << LogLevelName(entry.level) << "] " << entry.text << std::endl;
}

// Appends, so lines already in the file are kept. If it can't be opened, Write quietly does
// nothing.
JsonLinesSink::JsonLinesSink(const std::string& path) : out_(path, std::ios::app) {}

void JsonLinesSink::Write(const LogEntry& entry) {
  if (!out_) return;
  nlohmann::json line = {{"frame", entry.frame},
                         {"time", entry.time},
                         {"level", LogLevelName(entry.level)},
                         {"kind", entry.kind},
                         {"text", entry.text}};
  // Replace rather than throw on text that is not valid UTF-8.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
}

void CaptureSink::Write(const LogEntry& entry) {
  entries_.push_back(entry);
  if (limit_ > 0 && entries_.size() > limit_) Forget(Size() - limit_);
}

// first_ is the index of the oldest entry still held. It rises with each one dropped, so an index
// returned by Find keeps naming the same entry: from 0, Forget(3) drops 0, 1 and 2 and leaves
// first_ at 3.
void CaptureSink::Forget(size_t before) {
  while (first_ < before && !entries_.empty()) {
    entries_.pop_front();
    ++first_;
  }
}

long CaptureSink::Find(std::string_view text, size_t from, bool logLinesOnly) const {
  // A start among the forgotten entries is raised to the oldest one held.
  for (size_t i = std::max(from, first_); i < Size(); ++i) {
    const LogEntry& entry = At(i);
    if (logLinesOnly && entry.kind != "log") continue;
    if (entry.text.find(text) != std::string::npos) return static_cast<long>(i);
  }
  return -1;
}

Log::Log() { g_live.push_back(this); }

Log::~Log() {
  std::erase(g_live, this);
  if (g_scoped == this) g_scoped = nullptr;
  // Start-up lines no sink ever saw: warnings and errors still reach the terminal.
  if (earlyDelivered_) return;
  TerminalSink terminal(LogLevel::Warning);
  for (const LogEntry& entry : early_) terminal.Write(entry);
}

// Remembers the scope around it, so scopes can nest but must end in reverse order.
Log::Scope::Scope(Log& log) : previous_(g_scoped) { g_scoped = &log; }
Log::Scope::~Scope() { g_scoped = previous_; }

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  // early_ is not emptied here, so a second sink added before the next Write receives the same
  // lines.
  for (const LogEntry& entry : early_) sink->Write(entry);
  if (earlyDropped_ > 0)
    sink->Write({LogLevel::Warning, std::to_string(earlyDropped_) + " earlier log lines were dropped"});
  earlyDelivered_ = true;
  sinks_.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Log::Write(LogLevel level, std::string_view text, std::string_view kind) {
  LogEntry entry{level, std::string(text), 0, 0, std::string(kind)};
  std::lock_guard lock(mutex_);
  if (clock_) clock_(entry.frame, entry.time);
  if (sinks_.empty()) {
    if (early_.size() < kEarlyLimit) early_.push_back(std::move(entry));
    else ++earlyDropped_;
    // This line has reached no sink, even if earlier ones did, so the destructor must look at
    // early_ again.
    earlyDelivered_ = false;
    return;
  }
  // The sinks got these lines when they were added; keeping them would replay them to a later
  // sink.
  early_.clear();
  earlyDropped_ = 0;
  for (auto& sink : sinks_) sink->Write(entry);
}

// Compares with the last text stored for the key, not with all earlier ones: a, a, b, a writes a,
// b, a.
void Log::WriteOnce(LogLevel level, std::string_view key, std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = lastOnce_.find(key); it != lastOnce_.end() && it->second == text) return;
    if (lastOnce_.size() >= 10000) lastOnce_.clear();  // bounded in a long run; a line may then repeat once
    lastOnce_.insert_or_assign(std::string(key), std::string(text));
  }
  // Called after the block above has released mutex_, because Write locks it itself.
  Write(level, text);
}

void Log::ForgetOnce(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto it = lastOnce_.find(key); it != lastOnce_.end()) lastOnce_.erase(it);
}

Log* Log::Current() { return CurrentLog(); }

static void WriteCurrent(LogLevel level, std::string_view text) {
  if (Log* log = CurrentLog()) {
    log->Write(level, text);
  } else {
    TerminalSink(LogLevel::Info).Write({level, std::string(text)});
  }
}

void Log::Info(std::string_view text) { WriteCurrent(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { WriteCurrent(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { WriteCurrent(LogLevel::Error, text); }

static void WriteCurrentOnce(LogLevel level, std::string_view key, std::string_view text) {
  // Without a log there is nowhere to remember keys, so repeats are printed.
  if (Log* log = CurrentLog()) log->WriteOnce(level, key, text);
  else WriteCurrent(level, text);
}

void Log::ErrorOnce(std::string_view key, std::string_view text) { WriteCurrentOnce(LogLevel::Error, key, text); }
void Log::WarningOnce(std::string_view key, std::string_view text) { WriteCurrentOnce(LogLevel::Warning, key, text); }

}  // namespace eng
