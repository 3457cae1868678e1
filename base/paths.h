#pragma once
// Paths are held as the platform holds them: UTF-16 on Windows, bytes (UTF-8) elsewhere.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace base {

using Path = std::filesystem::path;
using PathString = Path::string_type;  // std::wstring on Windows, std::string elsewhere
using PathChar = Path::value_type;
using PathStringView = std::basic_string_view<PathChar>;

// An ASCII text (a fixed file name such as "PlayList.dat") as a path string.
inline PathString PathFromAscii(const char* ascii) {
  PathString s;
  for (; *ascii != '\0'; ++ascii) s.push_back(static_cast<PathChar>(*ascii));
  return s;
}

// '\\' and '/' on Windows, '/' elsewhere.
constexpr bool IsPathSeparator(PathChar c) {
#ifdef _WIN32
  return c == L'\\' || c == L'/';
#else
  return c == '/';
#endif
}

// The platform's own separator, which the program puts between the parts of a folder.
constexpr PathChar kPathSeparator =
#ifdef _WIN32
    L'\\';
#else
    '/';
#endif

// Where the last separator of `path` is, or npos. The search goes by the platform's
// characters (UTF-16 on Windows), so no byte inside a character is taken for one. A drive's
// colon is no separator: "C:Data001.dat" has none.
constexpr size_t LastPathSeparator(PathStringView path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (IsPathSeparator(path[i])) return i;
  }
  return PathStringView::npos;
}

}  // namespace base
