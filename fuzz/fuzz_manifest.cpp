// Any text as a restore point's manifest: the reader never crashes or allocates without
// bound, and what it accepts holds up: at least one file, full paths and plain copy names,
// none twice, sizes that fit an int64, and the manifest written again from it reads back
// as the same point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "base/paths.h"
#include "datafiles/restore_point.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SamePoint(const datafiles::RestorePoint& a, const datafiles::RestorePoint& b) {
  if (a.id != b.id || a.created != b.created || a.action != b.action || a.version != b.version ||
      a.files.size() != b.files.size())
    return false;
  for (size_t i = 0; i < a.files.size(); ++i) {
    if (a.files[i].path != b.files[i].path || a.files[i].size != b.files[i].size || a.files[i].copy != b.files[i].copy)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<datafiles::RestorePoint> point = datafiles::ParseManifest("20261213-101522-123", text);
  if (!point) return 0;
  Check(!point->files.empty());
  std::set<base::PathString> paths, copies;
  for (const datafiles::RestoreFile& file : point->files) {
    Check(base::IsAbsolutePath(file.path));
    Check(!file.copy.empty() && file.copy.find(base::PathChar('/')) == base::PathString::npos);
    Check(file.size <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
    Check(paths.insert(file.path).second && copies.insert(file.copy).second);
  }
  const std::optional<std::string> again = datafiles::ManifestJson(*point);
  Check(again.has_value());
  const std::optional<datafiles::RestorePoint> reread = datafiles::ParseManifest(point->id, *again);
  Check(reread && SamePoint(*point, *reread));
  return 0;
}
