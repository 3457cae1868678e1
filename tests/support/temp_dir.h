#pragma once
// A fresh folder for one test, removed with everything in it at the end.
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/paths.h"

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const datafiles::Path& path() const { return path_; }
  // The folder as the editor holds it: ending in the platform's separator.
  datafiles::PathString folder() const;
  datafiles::Path operator/(const std::string& name) const { return path_ / name; }

 private:
  datafiles::Path path_;
};

void WriteBytes(const datafiles::Path& path, const std::vector<uint8_t>& bytes);
void WriteText(const datafiles::Path& path, const std::string& bytes);
std::vector<uint8_t> ReadBytes(const datafiles::Path& path);
std::string ReadText(const datafiles::Path& path);

}  // namespace testsupport
