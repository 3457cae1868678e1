#include "datafiles/kept_save_summary.h"

#include <string>

#include "datafiles/save_image.h"

namespace datafiles {

std::optional<SavedGameSummary> SummarizeCopy(const RestorePointStore& store, const RestorePoint& point,
                                              const RestoreFile& file) {
  // A copy larger than any save is not read at all.
  if (file.size > kMaxSaveFileSize) return std::nullopt;
  const std::optional<std::string> bytes = store.ReadCopy(point, file);
  return bytes ? SummarizeSavedGame(*bytes) : std::nullopt;
}

}  // namespace datafiles
