#pragma once
// Paths are held as the platform holds them: UTF-16 on Windows, bytes (UTF-8) elsewhere.
#include <cstddef>
#include <filesystem>
#include <optional>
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

// A path divided into its folder and its file name, as the file commands keep them.
struct SplitPath {
  PathString folder;    // up to and including the separator
  PathString fileName;  // everything after it
};

// Splits at the last separator, searching backwards from the second-to-last character down
// to the first (a separator in the last place is not looked at, so "C:\dir\" gives the
// folder "C:\" and the name "dir\"). nullopt when there is none: the caller keeps the folder
// and the name it had. The search goes by the platform's characters, so the second byte of a
// Shift-JIS character such as "ソ" (0x83 0x5C) is never taken for a backslash.
inline std::optional<SplitPath> SplitAtLastSeparator(const PathString& path) {
  if (path.size() < 2) return std::nullopt;
  const size_t cut = LastPathSeparator(PathStringView(path).substr(0, path.size() - 1));
  if (cut == PathStringView::npos) return std::nullopt;
  return SplitPath{path.substr(0, cut + 1), path.substr(cut + 1)};
}

// The file name of a path: what follows its last separator (the whole path when it has none).
inline PathString FileNamePart(const PathString& path) {
  const std::optional<SplitPath> split = SplitAtLastSeparator(path);
  return split ? split->fileName : path;
}

// True for a path that names the same file from any current folder: "/..." elsewhere;
// "C:\..." or "\\server\share\..." on Windows ("C:x", "\\x" without a drive and
// "x" are relative).
bool IsAbsolutePath(const PathString& path);

// `path` made absolute against the current folder, as the user named it: symbolic links
// are not resolved ("." and ".." parts are folded on Windows, as the system does, and kept
// elsewhere). An absolute path comes back as it is; an empty one stays empty.
PathString AbsolutePath(const PathString& path);

// True when two paths are spelled the same as the system compares them: exactly elsewhere;
// on Windows without regard to case (ordinal, as the file system compares names) and with
// '/' taken for '\\'. Nothing is resolved: use it on full paths.
bool SamePath(const PathString& a, const PathString& b);

}  // namespace base
