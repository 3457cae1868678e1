// Local time as Windows gives it: the system's zone with its current bias.
#include <windows.h>

#include "datafiles/file_time.h"

namespace datafiles {

LocalDateTime ToLocalDateTime(FileTime time) {
  FILETIME utc;
  utc.dwLowDateTime = static_cast<DWORD>(time.ticks & 0xFFFFFFFFu);
  utc.dwHighDateTime = static_cast<DWORD>(time.ticks >> 32);
  FILETIME local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) return {};
  return LocalDateTime{parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
}

}  // namespace datafiles
