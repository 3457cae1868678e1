// Local time as Windows gives it: the system's zone with its current bias.
#include <windows.h>

#include "datafiles/file_time_win32.h"

namespace datafiles {

LocalDateTime ToLocalDateTime(FileTime time) {
  const FILETIME utc = FiletimeOf(time);
  FILETIME local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) return {};
  return LocalDateTime{parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
}

}  // namespace datafiles
