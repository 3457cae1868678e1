#pragma once
// A file's last-write time as Windows keeps it: 100-nanosecond ticks since
// 1601-01-01 00:00 UTC, and its local calendar form.
#include <cstdint>

namespace datafiles {

struct FileTime {
  uint64_t ticks = 0;
};

struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Seconds between 1601-01-01 and 1970-01-01, ticks in a second and nanoseconds in a tick.
constexpr uint64_t kUnixEpochInFileTimeSeconds = 11644473600ULL;
constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr uint64_t kNanosecondsPerFileTimeTick = 100;

constexpr FileTime FileTimeFromUnixSeconds(int64_t seconds) {
  return FileTime{static_cast<uint64_t>(seconds + static_cast<int64_t>(kUnixEpochInFileTimeSeconds)) *
                  static_cast<uint64_t>(kFileTimeTicksPerSecond)};
}

// Whole seconds since 1970-01-01 UTC of a file time (before 1970: negative, towards zero).
constexpr int64_t UnixSecondsFromFileTime(FileTime time) {
  return (static_cast<int64_t>(time.ticks) -
          static_cast<int64_t>(kUnixEpochInFileTimeSeconds) * kFileTimeTicksPerSecond) /
         kFileTimeTicksPerSecond;
}

// The time in the current local time zone (TZ on Linux; the system's zone on Windows,
// through FileTimeToLocalFileTime, which applies the zone's current bias).
LocalDateTime ToLocalDateTime(FileTime time);

}  // namespace datafiles
