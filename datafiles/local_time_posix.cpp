// Local time through the C library: the zone named by TZ (or the system's).
#include <time.h>

#include "datafiles/file_time.h"

namespace datafiles {

LocalDateTime ToLocalDateTime(FileTime time) {
  const time_t seconds =
      static_cast<time_t>(static_cast<int64_t>(time.ticks / static_cast<uint64_t>(kFileTimeTicksPerSecond)) -
                          static_cast<int64_t>(kUnixEpochInFileTimeSeconds));
  tzset();  // localtime_r need not look at TZ again by itself
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace datafiles
