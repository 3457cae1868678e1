#pragma once
// A fresh folder for one test, removed with everything in it at the end.
#include <cstdint>
#include <string>
#include <vector>

#include "base/paths.h"

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const base::Path& path() const { return path_; }
  // The folder as the editor holds it: ending in the platform's separator.
  base::PathString folder() const;
  base::Path operator/(const std::string& name) const { return path_ / name; }

 private:
  base::Path path_;
};

void WriteBytes(const base::Path& path, const std::vector<uint8_t>& bytes);
void WriteText(const base::Path& path, const std::string& bytes);
std::vector<uint8_t> ReadBytes(const base::Path& path);
std::string ReadText(const base::Path& path);
// The empty temporary file ("rf" and four hex digits, ".tmp") that wine's ReplaceFileW leaves
// beside a file it could not replace; Windows' makes none, so this is false there and elsewhere.
bool IsWineReplaceLeftover(const base::Path& file);

}  // namespace testsupport
