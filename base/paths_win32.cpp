// Absolute paths through the Win32 path functions.
#include <windows.h>

#include <string>
#include <vector>

#include "base/paths.h"

namespace base {

bool IsAbsolutePath(const PathString& path) {
  if (path.size() >= 3 && path[1] == L':' && IsPathSeparator(path[2])) return true;  // C:\...
  return path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);  // \\server\share, \\?\...
}

PathString AbsolutePath(const PathString& path) {
  if (path.empty() || IsAbsolutePath(path)) return path;
  // The system's own rule: the current folder (of the drive named, for "C:x"), with "." and
  // ".." folded; links are left as they are.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    std::vector<wchar_t> buffer(size);
    const DWORD length = GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
    if (length > 0 && length < size) return PathString(buffer.data(), length);
    size = length;
  }
  return path;
}

bool SamePath(const PathString& a, const PathString& b) {
  if (a.size() != b.size()) return false;
  PathString x = a, y = b;
  for (PathString* p : {&x, &y})
    for (wchar_t& c : *p)
      if (c == L'/') c = L'\\';
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace base
