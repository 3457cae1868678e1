#pragma once
// The calendar arithmetic of restore points: a point's name from the local time it was made
// ("20261213-101522-123"), the manifest's "created" text with its UTC offset, and the instant
// either stands for. Proleptic Gregorian, no time-zone database: only the offsets given.
#include <cstdint>
#include <optional>
#include <string>

#include "datafiles/file_system.h"

namespace datafiles {

// "YYYYMMDD-HHMMSS-mmm" of `t`.
std::string IdOf(const fs::LocalNow& t);
// "YYYY-MM-DDTHH:MM:SS+HH:MM" of `t` (in UTC when its offset is 24 hours or more).
std::string CreatedOf(fs::LocalNow t);
// Seconds since 1970 UTC of a local time with its offset.
int64_t UtcSecondsOf(const fs::LocalNow& t);
// The instant of a manifest's "created": exactly "YYYY-MM-DDTHH:MM:SS+HH:MM" (or "-HH:MM") of
// a real date and time; nullopt otherwise.
std::optional<int64_t> UtcSecondsOfCreated(const std::string& created);

}  // namespace datafiles
