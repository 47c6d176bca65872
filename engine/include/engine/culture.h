#pragma once
// Local civil date-times, the culture-dependent date-time text the game stores and shows,
// the game's local clock and the game's number text.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A local civil date-time to the second, proleptic Gregorian, years 1 to 9999.
struct DateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  static DateTime MinValue();  // 0001-01-01 00:00:00
  static DateTime MaxValue();  // 9999-12-31 23:59:59
  DateTime Date() const;       // midnight of the same day
  // Calendar arithmetic; the result is rounded down to the second and kept within
  // MinValue..MaxValue. Out-of-range fields (month 13, day 0) are carried over first.
  DateTime AddSeconds(double s) const;
  int DayOfWeek() const;  // 0 = Sunday .. 6 = Saturday
  auto operator<=>(const DateTime&) const = default;

  // "YYYY-MM-DD HH:MM:SS"; nullopt when malformed or out of range.
  static std::optional<DateTime> ParseIso(std::string_view text);
  std::string ToIso() const;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// The local date-time in the process's time zone -> Unix seconds (mktime with tm_isdst = -1).
int64_t UnixSeconds(const DateTime& local);
// Unix seconds -> local date-time, kept within MinValue..MaxValue.
DateTime FromUnixSeconds(int64_t seconds);

class Culture {
 public:
  // "zh-CN", "en-US", "" or "invariant" (the invariant culture), matched without regard to
  // case; nullptr for an unknown name.
  static const Culture* Find(std::string_view name);
  static const Culture& Invariant();
  // "zh-CN", "en-US", or "" for the invariant culture.
  const std::string& Name() const { return name_; }
  // The general date-time text: short date then long time, to the second.
  //   zh-CN "yyyy/M/d H:mm:ss", en-US "M/d/yyyy h:mm:ss tt", invariant "MM/dd/yyyy HH:mm:ss".
  std::string Format(const DateTime& t) const;
  // Parses only this culture's own pattern; nullopt otherwise. Single-letter fields take
  // one or two digits, doubled letters exactly two, the year exactly four.
  std::optional<DateTime> Parse(std::string_view text) const;

 private:
  Culture(std::string name, std::string pattern) : name_(std::move(name)), pattern_(std::move(pattern)) {}
  static const std::array<Culture, 3>& All();

  std::string name_;
  std::string pattern_;  // the general date-time pattern
};

// The local date-time source: the system clock by default; once Set, it holds that value
// and advances with the unscaled seconds the engine passes to Advance.
class LocalClock {
 public:
  DateTime Now() const;
  void Set(const DateTime& t);
  bool IsSet() const { return set_; }
  void Advance(double unscaledSeconds);  // no effect while following the system clock

 private:
  bool set_ = false;
  DateTime base_;
  double fraction_ = 0;  // part of a second advanced but not yet added to base_
};

// A float as the game shows it: at most seven significant digits in the shortest form
// ("0.9", "1", "0.1234568", "-2.5", "100000"), exponent form from 1E+07 up and below 1E-04.
std::string FormatFloat(float value);

}  // namespace eng
