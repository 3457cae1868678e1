#pragma once
// Windows' FILETIME and the data layer's FileTime are the same count of 100-nanosecond ticks
// since 1601 (file_time.h): one 64-bit number here, two 32-bit halves there.
#include <windows.h>

#include "datafiles/file_time.h"

namespace datafiles {

inline FileTime TimeOf(const FILETIME& t) {
  return FileTime{(static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime};
}

inline FILETIME FiletimeOf(FileTime time) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(time.ticks & 0xFFFFFFFFu);
  t.dwHighDateTime = static_cast<DWORD>(time.ticks >> 32);
  return t;
}

}  // namespace datafiles
