#include "datafiles/saved_game_summary.h"

#include "datafiles/save_image.h"
#include "datafiles/world_block.h"

namespace datafiles {

std::optional<SavedGameSummary> SummarizeSavedGame(std::string_view bytes) {
  if (bytes.size() < kMinSaveFileSize || bytes.size() > kMaxSaveFileSize) return std::nullopt;
  SaveImage image;
  image.buffer.assign(bytes.begin(), bytes.end());
  image.bytesRead = static_cast<uint32_t>(bytes.size());
  if (!HasSaveData(image)) return std::nullopt;
  const WorldBlock world = ReadWorldBlock(image);
  return SavedGameSummary{world.year + 1, world.month, world.day, CharacterName(image, 0), world.funds};
}

std::optional<SavedGameSummary> SummarizeCopy(const RestorePointStore& store, const RestorePoint& point,
                                              const RestoreFile& file) {
  // A copy larger than any save is not read at all.
  if (file.size > kMaxSaveFileSize) return std::nullopt;
  const std::optional<std::string> bytes = store.ReadCopy(point, file);
  return bytes ? SummarizeSavedGame(*bytes) : std::nullopt;
}

}  // namespace datafiles
