/*
 * Converts between local times with a UTC offset, the seconds since 1970 UTC they stand for, and
 * the two text forms restore points use: the compact name and the manifest's "created" stamp. Date
 * arithmetic goes through DaysFromCivil and CivilFromDays, which count whole days in 400-year eras
 * so that no loop over years is needed. The parsers check the exact layout first, then read each
 * field with Digits, and only then check that the date is real, so that no out-of-range month
 * reaches the table of month lengths. CreatedOf only writes offsets below 24 hours, and
 * UtcSecondsOfCreated accepts those back.
 */
#include "datafiles/restore_time.h"

#include <algorithm>
#include <cstdio>

#include "datafiles/restore_point.h"

namespace datafiles {
namespace {

// The calendar date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // The count is shifted so that each year starts in March and any leap day falls at its end. Day
  // 0 comes out as era 4, day 306 of year 369, month index 10, which maps back to 1970-01-01.
  z += 719468;
  // Floor division for negative counts, so days before the shifted start fall into the earlier era
  // instead of rounding toward zero.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the shifted year before, hence the added one.
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // This mirrors CivilFromDays: January and February become months 10 and 11 of the previous year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // m must be 1 to 12; IsRealTime checks the month before it calls this, through short-circuit
  // evaluation.
  return m == 2 && leap ? 29 : kDays[m - 1];
}

bool IsRealTime(int y, int mo, int d, int h, int mi, int s) {
  return mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h < 24 && mi < 60 && s < 60;
}

// The number written in text[from, from + count), or -1 unless all of them are digits.
int Digits(const std::string& text, size_t from, size_t count) {
  // A text too short for the field counts as not digits, so a truncated field is refused the same
  // way as a wrong character.
  if (from + count > text.size()) return -1;
  int n = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

}  // namespace

std::string IdOf(const fs::LocalNow& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

std::string CreatedOf(fs::LocalNow t) {
  // A zone 24 hours or more from UTC (which some systems accept) has no place in the
  // manifest's form: the time is then written in UTC.
  if (t.utcOffsetMinutes <= -24 * 60 || t.utcOffsetMinutes >= 24 * 60) {
    const int64_t utc = UtcSecondsOf(t);
    // This is floor division again: utc = -1 gives days = -1 and rest = 86399, that is 1969-12-31
    // 23:59:59, never a negative hour.
    const int64_t days = (utc >= 0 ? utc : utc - 86399) / 86400;
    const int64_t rest = utc - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.utcOffsetMinutes = 0;
  }
  char text[40];
  const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

int64_t UtcSecondsOf(const fs::LocalNow& t) {
  // For example, 1970-01-01 09:00:00 with an offset of +540 minutes gives 32400 - 32400 = 0.
  return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
         t.hour * 3600 + t.minute * 60 + t.second - int64_t{t.utcOffsetMinutes} * 60;
}

// The instant (seconds since 1970 UTC) of a manifest's "created": exactly
// "YYYY-MM-DDTHH:MM:SS+HH:MM" (or "-HH:MM") of a real date and time; nullopt otherwise.
std::optional<int64_t> UtcSecondsOfCreated(const std::string& created) {
  if (created.size() != 25 || created[4] != '-' || created[7] != '-' || created[10] != 'T' || created[13] != ':' ||
      created[16] != ':' || (created[19] != '+' && created[19] != '-') || created[22] != ':')
    return std::nullopt;
  const int y = Digits(created, 0, 4), mo = Digits(created, 5, 2), d = Digits(created, 8, 2);
  const int h = Digits(created, 11, 2), mi = Digits(created, 14, 2), s = Digits(created, 17, 2);
  const int oh = Digits(created, 20, 2), om = Digits(created, 23, 2);
  // The minimum catches any field that Digits refused before IsRealTime can see a -1 month; the
  // offset may be at most 23:59.
  if (std::min({y, mo, d, h, mi, s, oh, om}) < 0 || !IsRealTime(y, mo, d, h, mi, s) || oh > 23 || om > 59)
    return std::nullopt;
  // Milliseconds are not in the text and are taken as zero. A minus sign negates the whole offset,
  // so -05:30 is -330 minutes.
  const fs::LocalNow t{y, mo, d, h, mi, s, 0, (created[19] == '-' ? -1 : 1) * (oh * 60 + om)};
  return UtcSecondsOf(t);
}

bool IsRestorePointId(const std::string& id) {
  if (id.size() != 19 && id.size() != 22) return false;
  if (id[8] != '-' || id[15] != '-' || Digits(id, 16, 3) < 0) return false;
  // The longer form adds a dash and two digits that must be 01 or more; 00 fails because Digits
  // gives 0.
  if (id.size() == 22 && (id[19] != '-' || Digits(id, 20, 2) < 1)) return false;
  const int y = Digits(id, 0, 4), mo = Digits(id, 4, 2), d = Digits(id, 6, 2);
  const int h = Digits(id, 9, 2), mi = Digits(id, 11, 2), s = Digits(id, 13, 2);
  return std::min({y, mo, d, h, mi, s}) >= 0 && IsRealTime(y, mo, d, h, mi, s);
}

}  // namespace datafiles
