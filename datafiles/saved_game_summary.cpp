/*
 * Summarizes raw save bytes for a list: it checks the size bounds and the save marker, then reads
 * the world block's date and funds and the first character's name.
 */
#include "datafiles/saved_game_summary.h"

#include "datafiles/save_image.h"
#include "datafiles/world_block.h"

namespace datafiles {

std::optional<SavedGameSummary> SummarizeSavedGame(std::string_view bytes) {
  if (bytes.size() < kMinSaveFileSize || bytes.size() > kMaxSaveFileSize) return std::nullopt;
  const SaveImage image = SaveImageFromBytes(bytes);
  if (!HasSaveData(image)) return std::nullopt;
  const WorldBlock world = ReadWorldBlock(image);
  return SavedGameSummary{ShownYear(world.year), world.month, world.day, CharacterName(image, 0), world.funds};
}

}  // namespace datafiles
