/*
 * Converts date-times between calendar fields, second counts, Unix time and text, and formats
 * floats. Arithmetic turns the fields into seconds since 1970, clamps them to the years 1 to 9999
 * and turns them back, so AddSeconds(0) doubles as the way to normalise out-of-range fields.
 * Formatting and parsing walk the same pattern through ForEachToken, and a culture contributes its
 * pattern. LocalClock follows the system clock until Set gives it a time; from then on Advance
 * moves it.
 */
#include "engine/culture.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/log.h"

namespace eng {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
// `day` may lie outside the month; the excess carries over linearly.
int64_t DaysFromCivil(int64_t year, int month, int64_t day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last, where it shifts no other month.
  year -= month <= 2;
  // Division truncates towards zero, so negative years are shifted first to land in the era below.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 61 for May.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil. For day 0 the era is 4, the day of the era 135080, the year of the
// era 369 and the day of the year 306. That gives shifted month 10, which is January 1, and the
// year 369 + 1600 + 1 = 1970.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// Rounds down where plain division rounds towards zero: -1 / 86400 gives -1 here, so the last
// second before 1970 falls on the previous day and the remainder is never negative for a positive
// divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Seconds since 1970-01-01 00:00:00 of the civil fields, carrying any out-of-range field.
int64_t TotalSeconds(const DateTime& t) {
  const int64_t months = static_cast<int64_t>(t.month) - 1;
  // Month 14 of 2023 becomes month 2 of 2024, and month 0 becomes December of the year before.
  // DaysFromCivil needs a month in 1..12, whereas days, hours, minutes and seconds carry over by
  // plain addition.
  const int64_t year = t.year + FloorDiv(months, 12);
  const int month = static_cast<int>(months - FloorDiv(months, 12) * 12) + 1;
  return DaysFromCivil(year, month, t.day) * kSecondsPerDay + int64_t{t.hour} * 3600 +
         int64_t{t.minute} * 60 + t.second;
}

DateTime FromTotalSeconds(int64_t total) {
  // Results past either end stick to the first or last representable second, which also keeps the
  // year within its int field.
  total = std::clamp(total, TotalSeconds(DateTime::MinValue()), TotalSeconds(DateTime::MaxValue()));
  DateTime t;
  const int64_t days = FloorDiv(total, kSecondsPerDay);
  const int64_t rest = total - days * kSecondsPerDay;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// Parsing uses this strict check instead of carrying, so February 31 is refused and does not turn
// into a day in March.
bool IsValid(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59;
}

// Appends `value` zero-padded to at least `width` digits.
void AppendNumber(std::string& out, int value, int width) {
  // An int needs at most 11 characters, so the conversion cannot run out of room and ec is not
  // examined.
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<int>(end - digits);
  if (length < width) out.append(static_cast<size_t>(width - length), '0');
  out.append(digits, end);
}

// Reads a date-time text field by field; any mismatch fails the whole parse.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Between minDigits and maxDigits ASCII digits, taking as many as there are.
  bool Number(int minDigits, int maxDigits, int& out) {
    // The callers ask for at most four digits, so value cannot overflow. Digits read before a
    // failure stay consumed, which is harmless because ParsePattern then gives up.
    int count = 0;
    int value = 0;
    while (count < maxDigits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_] - '0');
      ++pos_;
      ++count;
    }
    out = value;
    return count >= minDigits;
  }

  bool Literal(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // "AM" or "PM", in either case.
  bool Designator(bool& pm) {
    if (text_.size() - pos_ < 2) return false;
    // Clearing bit 0x20 turns an ASCII lower-case letter into its capital: 'p' (0x70) becomes 'P'
    // (0x50).
    const char first = static_cast<char>(text_[pos_] & ~0x20);
    const char second = static_cast<char>(text_[pos_ + 1] & ~0x20);
    if ((first != 'A' && first != 'P') || second != 'M') return false;
    pm = first == 'P';
    pos_ += 2;
    return true;
  }

  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Date-time patterns as cultures write them: yyyy, M, MM, d, dd, H, HH, h, hh, mm, ss and tt
// (AM/PM); any other character stands for itself. Formatting writes a single letter with as
// few digits as it needs; parsing takes one or two digits for a single letter, exactly two
// for a double one and exactly four for the year.
constexpr std::string_view kIsoPattern = "yyyy-MM-dd HH:mm:ss";

// Calls token with a character and its run length. Repeated pattern letters are grouped, while
// other characters arrive one at a time: "yyyy/M" gives y with 4, '/' with 1 and M with 1.
template <class F>
void ForEachToken(std::string_view pattern, F&& token) {
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    size_t run = 1;
    if (std::string_view("yMdHhmst").find(c) != std::string_view::npos)
      while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    token(c, static_cast<int>(run));
    i += run;
  }
}

std::string FormatPattern(const DateTime& time, std::string_view pattern) {
  // Carries out-of-range fields first, so 10:59:60 is written as 11:00:00.
  const DateTime t = time.AddSeconds(0);
  std::string out;
  ForEachToken(pattern, [&](char c, int run) {
    switch (c) {
      case 'y': AppendNumber(out, t.year, run); break;
      case 'M': AppendNumber(out, t.month, run); break;
      case 'd': AppendNumber(out, t.day, run); break;
      case 'H': AppendNumber(out, t.hour, run); break;
      // Midnight and noon are both written as 12, and 13 becomes 1.
      case 'h': AppendNumber(out, t.hour % 12 == 0 ? 12 : t.hour % 12, run); break;
      case 'm': AppendNumber(out, t.minute, run); break;
      case 's': AppendNumber(out, t.second, run); break;
      case 't': out += t.hour < 12 ? "AM" : "PM"; break;
      default: out += c; break;
    }
  });
  return out;
}

std::optional<DateTime> ParsePattern(std::string_view text, std::string_view pattern) {
  Scanner in(text);
  DateTime t;
  bool ok = true, twelveHour = false, pm = false;
  ForEachToken(pattern, [&](char c, int run) {
    // ForEachToken has no early exit, so after a failure the remaining tokens are passed over and
    // ok stays false.
    if (!ok) return;
    const int lo = c == 'y' ? 4 : run, hi = c == 'y' ? 4 : 2;
    switch (c) {
      case 'y': ok = in.Number(lo, hi, t.year); break;
      case 'M': ok = in.Number(lo, hi, t.month); break;
      case 'd': ok = in.Number(lo, hi, t.day); break;
      case 'H': ok = in.Number(lo, hi, t.hour); break;
      case 'h':
        twelveHour = true;
        ok = in.Number(lo, hi, t.hour) && t.hour >= 1 && t.hour <= 12;
        break;
      case 'm': ok = in.Number(lo, hi, t.minute); break;
      case 's': ok = in.Number(lo, hi, t.second); break;
      case 't': ok = in.Designator(pm); break;
      default: ok = in.Literal(c); break;
    }
  });
  // Waits until the walk is over because the AM/PM mark may come after the hour. 12 AM becomes 0,
  // 12 PM stays 12 and 1 PM becomes 13.
  if (twelveHour) t.hour = t.hour % 12 + (pm ? 12 : 0);
  // Text left over after the pattern is an error too.
  if (!ok || !in.AtEnd() || !IsValid(t.year, t.month, t.day, t.hour, t.minute, t.second)) return std::nullopt;
  return t;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Folds ASCII letters alone, independent of the locale; other bytes must match exactly.
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Returning 0 keeps the index inside the table, and no day number counts as valid against it.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::MinValue() { return DateTime{}; }

DateTime DateTime::MaxValue() { return DateTime{9999, 12, 31, 23, 59, 59}; }

DateTime DateTime::Date() const {
  // Normalising before the time is cleared matters: hour 25 first moves to the next day, and that
  // day is returned.
  DateTime day = AddSeconds(0);
  day.hour = day.minute = day.second = 0;
  return day;
}

DateTime DateTime::AddSeconds(double s) const {
  if (!std::isfinite(s)) {
    Log::Warning("DateTime: ignoring a non-finite number of seconds");
    s = 0;
  }
  // Beyond the whole 1..9999 range either way; clamping first keeps the integer in range.
  s = std::clamp(s, -1e12, 1e12);
  // Fractions round down in both directions: 0.5 adds nothing, while -0.5 goes back a whole
  // second.
  return FromTotalSeconds(TotalSeconds(*this) + static_cast<int64_t>(std::floor(s)));
}

int DateTime::DayOfWeek() const {
  const int64_t days = FloorDiv(TotalSeconds(*this), kSecondsPerDay);
  // Sunday is 0, so day 0 gives 4. The second step lifts negative remainders: day -5 gives -1,
  // then 6, a Saturday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  return ParsePattern(text, kIsoPattern);
}

std::string DateTime::ToIso() const { return FormatPattern(*this, kIsoPattern); }

int64_t UnixSeconds(const DateTime& local) {
  // The fields are normalised and clamped before they go to mktime, which counts years from 1900
  // and months from 0 and returns -1 when it cannot convert the time.
  const DateTime t = local.AddSeconds(0);
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;  // let the time zone rules decide whether daylight saving applies
  return static_cast<int64_t>(std::mktime(&tm));
}

DateTime FromUnixSeconds(int64_t seconds) {
  tzset();  // pick up a changed TZ, as mktime does
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // localtime_r fails when the year does not fit, so the sign of the input decides which end of
  // the range to return.
  if (!localtime_r(&time, &tm)) return seconds < 0 ? DateTime::MinValue() : DateTime::MaxValue();
  const int64_t year = int64_t{tm.tm_year} + 1900;
  if (year < 1) return DateTime::MinValue();
  if (year > 9999) return DateTime::MaxValue();
  // tm_sec can be 60 in a leap second, which DateTime's 0..59 range does not admit.
  return DateTime{static_cast<int>(year), tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

const std::array<Culture, 3>& Culture::All() {
  // Built on the first call and kept until the program ends, so the pointers and references given
  // out by Find and Invariant stay valid. Invariant takes entry 0, so that entry must stay first.
  static const std::array<Culture, 3> cultures = {Culture("", "MM/dd/yyyy HH:mm:ss"),
                                                  Culture("zh-CN", "yyyy/M/d H:mm:ss"),
                                                  Culture("en-US", "M/d/yyyy h:mm:ss tt")};
  return cultures;
}

const Culture* Culture::Find(std::string_view name) {
  // The word "invariant" is accepted in any letter case besides the listed names. An unknown name
  // gives null, which callers must check.
  if (EqualsIgnoreCase(name, "invariant")) return &Invariant();
  for (const Culture& culture : All()) {
    if (EqualsIgnoreCase(name, culture.name_)) return &culture;
  }
  return nullptr;
}

const Culture& Culture::Invariant() { return All()[0]; }

std::string Culture::Format(const DateTime& time) const { return FormatPattern(time, pattern_); }

std::optional<DateTime> Culture::Parse(std::string_view text) const { return ParsePattern(text, pattern_); }

DateTime LocalClock::Now() const {
  // Once a time has been set, the system clock is no longer consulted.
  if (!set_) {
    const auto now = std::chrono::system_clock::now();
    return FromUnixSeconds(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
  }
  return base_;
}

void LocalClock::Set(const DateTime& t) {
  // Stored normalised, and the leftover fraction is dropped so the new time starts on a full
  // second.
  base_ = t.AddSeconds(0);
  fraction_ = 0;
  set_ = true;
}

void LocalClock::Advance(double unscaledSeconds) {
  if (!set_) return;
  if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0) {
    Log::Warning("LocalClock: ignoring an invalid time step");
    return;
  }
  // Whole seconds go into the date-time; the fraction waits so small frame steps add up.
  fraction_ += unscaledSeconds;
  // Three steps of 0.4 reach 1.2: one second moves into base_ and about 0.2 waits for the next
  // step.
  const double whole = std::floor(fraction_);
  if (whole >= 1) {
    base_ = base_.AddSeconds(whole);
    fraction_ -= whole;
  }
}

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // also for -0
  char text[32];
  // Writes up to seven significant digits without trailing zeros and with a dot in any locale.
  // 0.1f gives "0.1", and 1e10f gives "1e+10", which the replacement below turns into "1E+10".
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  std::string out(text, end);
  std::replace(out.begin(), out.end(), 'e', 'E');
  return out;
}

}  // namespace eng
