/*
 * Checks how dates, times and floats turn into text and back, how times move along the calendar
 * and to Unix seconds, and how a settable local clock advances. Most tests walk a table of inputs
 * and expected results, so a new rule is usually covered by adding a row. The culture tables reach
 * their culture through a small helper that survives a failed lookup. Each clock test builds its
 * own clock, while the zone tests change the TZ variable of the whole process and put it back
 * before going on.
 */
#include "engine/culture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

namespace {
using eng::Culture;
using eng::DateTime;

// Falls back to the invariant culture after recording the failure, because a reference needs an
// object: the test then goes on with its remaining rows instead of dereferencing null.
const Culture& Get(const char* name) {
  const Culture* culture = Culture::Find(name);
  EXPECT_NE(culture, nullptr) << name;
  return culture ? *culture : Culture::Invariant();
}

TEST(CultureTest, FindsKnownCulturesOnly) {
  EXPECT_EQ(Get("zh-CN").Name(), "zh-CN");
  EXPECT_EQ(Get("en-US").Name(), "en-US");
  // Compares addresses, not names: a lookup that differs only in letter case must give the very
  // same object.
  EXPECT_EQ(Culture::Find("zh-cn"), Culture::Find("zh-CN"));
  EXPECT_EQ(Culture::Find(""), &Culture::Invariant());
  EXPECT_EQ(Culture::Find("invariant"), &Culture::Invariant());
  EXPECT_EQ(Culture::Find(Culture::Invariant().Name()), &Culture::Invariant());
  EXPECT_EQ(Culture::Find("fr-FR"), nullptr);
  // A language without its region is not matched to zh-CN; unknown names give null, not the
  // invariant culture.
  EXPECT_EQ(Culture::Find("zh"), nullptr);
}

TEST(CultureTest, FormatsAndParsesBack) {
  struct Case {
    const char* culture;
    DateTime time;
    const char* text;
  };
  // The en-US rows pin the twelve-hour edges: hour 0 is written 12 AM, hour 12 is 12 PM, and 13:07
  // becomes 1:07 PM. Only the invariant culture pads month, day and hour to two digits; zh-CN pads
  // just the year, minutes and seconds, as the year 0001 shows.
  const std::vector<Case> cases = {
      {"zh-CN", {2026, 12, 23, 8, 5, 9}, "2026/12/23 8:05:09"},
      {"zh-CN", {2026, 1, 5, 23, 59, 59}, "2026/1/5 23:59:59"},
      {"zh-CN", DateTime::MinValue(), "0001/1/1 0:00:00"},
      {"zh-CN", DateTime::MaxValue(), "9999/12/31 23:59:59"},
      {"en-US", {2026, 12, 23, 8, 5, 9}, "12/23/2026 8:05:09 AM"},
      {"en-US", {2026, 12, 23, 0, 0, 0}, "12/23/2026 12:00:00 AM"},
      {"en-US", {2026, 12, 23, 12, 0, 0}, "12/23/2026 12:00:00 PM"},
      {"en-US", {2026, 12, 23, 13, 7, 0}, "12/23/2026 1:07:00 PM"},
      {"en-US", {2024, 2, 29, 23, 59, 59}, "2/29/2024 11:59:59 PM"},
      {"en-US", {2024, 2, 29, 0, 30, 1}, "2/29/2024 12:30:01 AM"},
      {"en-US", {2024, 2, 29, 11, 59, 59}, "2/29/2024 11:59:59 AM"},
      {"invariant", {2026, 12, 23, 8, 5, 9}, "12/23/2026 08:05:09"},
      {"invariant", DateTime::MinValue(), "01/01/0001 00:00:00"},
      {"invariant", {2000, 2, 29, 23, 0, 0}, "02/29/2000 23:00:00"},
  };
  for (const auto& c : cases) {
    // Every row fails at the same source lines, so the trace is what tells which row it was.
    SCOPED_TRACE(std::string(c.culture) + " " + c.text);
    const Culture& culture = Get(c.culture);
    EXPECT_EQ(culture.Format(c.time), c.text);
    EXPECT_EQ(culture.Parse(c.text), c.time);
  }
}

TEST(CultureTest, ParsesTheOtherDigitFormsOfTheOwnPattern) {
  struct Case {
    const char* culture;
    const char* text;
    DateTime time;
  };
  // Parsing takes more than formatting writes: zh-CN and en-US accept padded months, days and
  // hours, and the AM or PM mark in either case. The hour is still converted, so 08 PM gives 20
  // and 12 am gives 0.
  const std::vector<Case> cases = {
      {"zh-CN", "2026/01/05 08:05:09", {2026, 1, 5, 8, 5, 9}},
      {"en-US", "01/05/2026 08:05:09 PM", {2026, 1, 5, 20, 5, 9}},
      {"en-US", "1/5/2026 8:05:09 pm", {2026, 1, 5, 20, 5, 9}},
      {"en-US", "1/5/2026 12:00:00 am", {2026, 1, 5, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.culture) + " " + c.text);
    EXPECT_EQ(Get(c.culture).Parse(c.text), c.time);
  }
}

TEST(CultureTest, RejectsOtherPatternsAndMalformedTexts) {
  struct Case {
    const char* culture;
    const char* text;
  };
  // The whole text must match, so a stray space or letter at either end is refused. Minutes need
  // two digits even where the hour may have one, and the invariant culture demands two digits for
  // month, day and hour alike. An en-US hour runs from 1 to 12, so both 0 AM and 13 PM fail.
  const std::vector<Case> cases = {
      // Another culture's pattern.
      {"en-US", "2026/12/23 8:05:09"},
      {"en-US", "12/23/2026 08:05:09"},
      {"zh-CN", "12/23/2026 8:05:09 AM"},
      {"zh-CN", "12/23/2026 08:05:09"},
      {"invariant", "12/23/2026 8:05:09 AM"},
      {"invariant", "2026/12/23 8:05:09"},
      {"invariant", "12/23/2026 8:05:09"},
      {"invariant", "1/5/2026 08:05:09"},
      {"invariant", "12/23/2026 08:05:09 AM"},
      // Out of range.
      {"zh-CN", "2026/13/1 8:05:09"},
      {"zh-CN", "2026/2/30 8:05:09"},
      {"zh-CN", "2025/2/29 8:05:09"},
      {"zh-CN", "2026/0/1 8:05:09"},
      {"zh-CN", "2026/1/0 8:05:09"},
      {"zh-CN", "2026/12/23 24:00:00"},
      {"zh-CN", "2026/12/23 8:60:00"},
      {"zh-CN", "2026/12/23 8:05:60"},
      {"zh-CN", "0000/1/1 0:00:00"},
      {"en-US", "12/23/2026 0:05:09 AM"},
      {"en-US", "12/23/2026 13:05:09 PM"},
      {"invariant", "02/30/2026 08:05:09"},
      {"invariant", "12/23/2026 24:00:00"},
      // Malformed.
      {"zh-CN", ""},
      {"zh-CN", "2026/12/23 8:05:09 "},
      {"zh-CN", "2026/12/23 8:05:09x"},
      {"zh-CN", " 2026/12/23 8:05:09"},
      {"zh-CN", "2026/12/23 8:5:09"},
      {"zh-CN", "2026/123/23 8:05:09"},
      {"zh-CN", "20261/12/23 8:05:09"},
      {"zh-CN", "2026-12-23 08:05:09"},
      {"zh-CN", "2026/12/23"},
      {"zh-CN", "2026/+1/23 8:05:09"},
      {"en-US", "12/23/2026 8:05:09"},
      {"en-US", "12/23/2026 8:05:09 XM"},
      {"en-US", "12/23/2026 8:05:09 AMX"},
      {"en-US", "12/23/2026 8:05:09 A"},
      {"en-US", "12/23/26 8:05:09 AM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.culture) + " '" + c.text + "'");
    EXPECT_EQ(Get(c.culture).Parse(c.text), std::nullopt);
  }
}

TEST(DateTimeTest, IsoRoundTripAndRejections) {
  const DateTime t{2026, 3, 4, 5, 6, 7};
  EXPECT_EQ(t.ToIso(), "2026-03-04 05:06:07");
  EXPECT_EQ(DateTime::ParseIso("2026-03-04 05:06:07"), t);
  EXPECT_EQ(DateTime::MinValue().ToIso(), "0001-01-01 00:00:00");
  EXPECT_EQ(DateTime::ParseIso("0001-01-01 00:00:00"), DateTime::MinValue());
  EXPECT_EQ(DateTime::ParseIso("2024-02-29 23:59:59"), (DateTime{2024, 2, 29, 23, 59, 59}));
  // The ISO form has no lenient variant: unpadded fields, a T separator, a trailing Z or absent
  // seconds all give no value, as do dates outside the calendar.
  for (const char* bad : {"", "2026-3-4 05:06:07", "2026-03-04T05:06:07", "2026-03-04 05:06:07Z",
                          "2026-13-01 00:00:00", "2023-02-29 00:00:00", "2026-01-01 24:00:00",
                          "0000-01-01 00:00:00", "2026/03/04 05:06:07", "2026-03-04 05:06"}) {
    EXPECT_EQ(DateTime::ParseIso(bad), std::nullopt) << bad;
  }
}

TEST(DateTimeTest, AddSecondsFollowsTheCalendar) {
  struct Case {
    DateTime from;
    double seconds;
    DateTime to;
  };
  // Results are rounded down to a whole second, not towards zero: a quarter second back from
  // midnight lands on 23:59:59, while 0.999 forward changes nothing. The century rows show that
  // 2100 has no 29 February but 2000 has. Steps past either end stop at the minimum or maximum,
  // and month 13 of 2026 is read as January 2027.
  const std::vector<Case> cases = {
      {{2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 0, 0, 0}},
      {{2024, 2, 28, 12, 0, 0}, 86400, {2024, 2, 29, 12, 0, 0}},
      {{2023, 2, 28, 12, 0, 0}, 86400, {2023, 3, 1, 12, 0, 0}},
      {{2100, 2, 28, 0, 0, 0}, 86400, {2100, 3, 1, 0, 0, 0}},
      {{2000, 2, 28, 0, 0, 0}, 86400, {2000, 2, 29, 0, 0, 0}},
      {{2026, 4, 30, 23, 0, 0}, 3600, {2026, 5, 1, 0, 0, 0}},
      {{2026, 3, 1, 0, 0, 0}, -1, {2026, 2, 28, 23, 59, 59}},
      {{2026, 3, 1, 0, 0, 0}, -0.25, {2026, 2, 28, 23, 59, 59}},
      {{2026, 3, 1, 0, 0, 0}, 0.999, {2026, 3, 1, 0, 0, 0}},
      {{2026, 1, 1, 0, 0, 0}, 365.0 * 86400, {2027, 1, 1, 0, 0, 0}},
      {DateTime::MinValue(), -10, DateTime::MinValue()},
      {DateTime::MaxValue(), 10, DateTime::MaxValue()},
      {DateTime::MinValue(), std::numeric_limits<double>::quiet_NaN(), DateTime::MinValue()},
      {{2026, 13, 1, 0, 0, 0}, 0, {2027, 1, 1, 0, 0, 0}},  // out-of-range fields carry over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.ToIso() + " + " + std::to_string(c.seconds));
    EXPECT_EQ(c.from.AddSeconds(c.seconds), c.to);
  }
  EXPECT_EQ((DateTime{2026, 12, 23, 8, 5, 9}).Date(), (DateTime{2026, 12, 23, 0, 0, 0}));
  EXPECT_LT((DateTime{2026, 12, 23, 0, 0, 0}), (DateTime{2026, 12, 23, 0, 0, 1}));
  // The earlier date has the larger month, day and time, so this holds only if the year is
  // compared first.
  EXPECT_LT((DateTime{2025, 12, 31, 23, 59, 59}), (DateTime{2026, 1, 1, 0, 0, 0}));
}

TEST(DateTimeTest, DayOfWeekOfKnownDates) {
  struct Case {
    DateTime date;
    int day;
  };
  // Days count from Sunday as 0, so Thursday 1 January 1970 is 4. The row at 23:59:59 shows that
  // the time of day does not shift the weekday.
  const std::vector<Case> cases = {
      {{1970, 1, 1}, 4},   {{2000, 1, 1}, 6},  {{2024, 2, 29}, 4}, {{2026, 12, 23, 23, 59, 59}, 3},
      {{2026, 12, 27}, 0}, {DateTime::MinValue(), 1}, {{1900, 3, 1}, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(c.date.DayOfWeek(), c.day) << c.date.ToIso();
}

// Runs the body with TZ set to `zone`, restoring the process's zone afterwards.
template <typename Body>
void WithZone(const char* zone, Body body) {
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text getenv returned. After that, the old
  // pointer serves only to tell whether TZ was set at all, since an unset TZ and an empty one mean
  // different zones.
  const std::string saved = old ? old : "";
  setenv("TZ", zone, 1);
  // Makes the C library take up the new TZ; the second call after the restore does the same for
  // the old one.
  tzset();
  body();
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(DateTimeTest, UnixSecondsUseTheLocalZone) {
  WithZone("UTC", [] {
    EXPECT_EQ(eng::UnixSeconds({1970, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(eng::FromUnixSeconds(1767225600), (DateTime{2026, 1, 1, 0, 0, 0}));
  });
  WithZone("Asia/Shanghai", [] {
    // Shanghai is eight hours ahead of UTC, so 08:00 there is the same instant as midnight in the
    // UTC block.
    EXPECT_EQ(eng::UnixSeconds({2026, 1, 1, 8, 0, 0}), 1767225600);
    EXPECT_EQ(eng::FromUnixSeconds(1767225600), (DateTime{2026, 1, 1, 8, 0, 0}));
  });
  WithZone("America/New_York", [] {
    const DateTime summer{2026, 7, 15, 12, 30, 0};
    EXPECT_EQ(eng::FromUnixSeconds(eng::UnixSeconds(summer)), summer);
    EXPECT_EQ(eng::UnixSeconds(summer), 1784133000);  // daylight saving, UTC-4
  });
  // A count far beyond year 9999 is held at the maximum instead of overflowing.
  EXPECT_EQ(eng::FromUnixSeconds(std::numeric_limits<int64_t>::max()), DateTime::MaxValue());
}

TEST(LocalClockTest, FollowsTheSystemClockUntilSet) {
  eng::LocalClock clock;
  EXPECT_FALSE(clock.IsSet());
  // Two readings of the system time bracket the clock's own, so the check holds even if a second
  // passes in between.
  const DateTime before = eng::FromUnixSeconds(std::time(nullptr));
  const DateTime now = clock.Now();
  const DateTime after = eng::FromUnixSeconds(std::time(nullptr));
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  clock.Advance(86400);  // no effect on the system clock
  EXPECT_FALSE(clock.IsSet());
  // Had the day been added, the clock would now be ahead of the system time and break this upper
  // bound.
  EXPECT_LE(clock.Now(), eng::FromUnixSeconds(std::time(nullptr)));
}

TEST(LocalClockTest, SetThenAdvanceAcrossMidnightAndMonthEnd) {
  eng::LocalClock clock;
  clock.Set({2026, 1, 31, 23, 59, 59});
  EXPECT_TRUE(clock.IsSet());
  EXPECT_EQ(clock.Now(), (DateTime{2026, 1, 31, 23, 59, 59}));
  // The clock shows whole seconds but keeps the fraction: the first half second is invisible, and
  // the second one completes the step into February.
  clock.Advance(0.5);
  EXPECT_EQ(clock.Now(), (DateTime{2026, 1, 31, 23, 59, 59}));
  clock.Advance(0.5);
  EXPECT_EQ(clock.Now(), (DateTime{2026, 2, 1, 0, 0, 0}));

  // Frame-sized steps add up without losing the fractions.
  clock.Set({2025, 2, 28, 23, 59, 30});
  // 2700 steps of a sixtieth make 45 seconds, from 23:59:30 to 00:00:15 the next day. If each step
  // were cut to whole seconds, the clock would never move.
  for (int i = 0; i < 60 * 45; ++i) clock.Advance(1.0 / 60);
  const DateTime t = clock.Now();
  // A sixtieth has no exact binary form, so the sum may fall just short of 45 and still show
  // second 14.
  EXPECT_TRUE(t == (DateTime{2025, 3, 1, 0, 0, 15}) || t == (DateTime{2025, 3, 1, 0, 0, 14})) << t.ToIso();
  clock.Advance(1);
  EXPECT_GE(clock.Now(), (DateTime{2025, 3, 1, 0, 0, 15}));

  // Bad steps are ignored; a new Set starts over.
  clock.Set({2024, 12, 31, 23, 0, 0});
  clock.Advance(-5);
  clock.Advance(std::nan(""));
  clock.Advance(std::numeric_limits<double>::infinity());
  EXPECT_EQ(clock.Now(), (DateTime{2024, 12, 31, 23, 0, 0}));
  // The earlier steps may have left a fraction just under a second. Had it outlived the Set, this
  // extra quarter could carry the clock to 00:00:01.
  clock.Advance(3600 + 0.25);
  EXPECT_EQ(clock.Now(), (DateTime{2025, 1, 1, 0, 0, 0}));
}

TEST(FormatFloatTest, ShortestFormWithSevenDigits) {
  struct Case {
    float value;
    const char* text;
  };
  // Seven significant digits are kept and trailing zeros dropped, so 0.12345678 rounds to
  // 0.1234568. The exponent form starts at 1E+07 and appears again for 0.00001, while 1234567 and
  // 0.0001 stay plain. Negative zero loses its sign.
  const std::vector<Case> cases = {
      {0.9f, "0.9"},
      {1.0f, "1"},
      {0.12345678f, "0.1234568"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {-2.5f, "-2.5"},
      {-1.0f, "-1"},
      {100000.0f, "100000"},
      {1234567.0f, "1234567"},
      {0.1f, "0.1"},
      {3.14159265f, "3.141593"},
      {0.0001f, "0.0001"},
      {1e7f, "1E+07"},
      {12345678.0f, "1.234568E+07"},
      {0.00001f, "1E-05"},
      {-1.5e-5f, "-1.5E-05"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::FormatFloat(c.value), c.text) << c.text;
}

}  // namespace
