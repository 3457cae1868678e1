// Absolute paths through POSIX calls.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/paths.h"

namespace base {

bool IsAbsolutePath(const PathString& path) { return !path.empty() && path[0] == '/'; }

PathString AbsolutePath(const PathString& path) {
  if (path.empty() || IsAbsolutePath(path)) return path;
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return path;  // no current folder to go by
    buffer.resize(buffer.size() * 2);
  }
  PathString folder(buffer.data());
  // "./Data001.dat" names the same file as "Data001.dat".
  PathString rest = path;
  while (rest.size() > 2 && rest[0] == '.' && rest[1] == '/') rest.erase(0, 2);
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder + rest;
}

bool SamePath(const PathString& a, const PathString& b) { return a == b; }

}  // namespace base
