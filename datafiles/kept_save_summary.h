#pragma once
// What a save kept in a restore point held, for the list of restore points.
#include <optional>

#include "datafiles/restore_point.h"
#include "datafiles/saved_game_summary.h"

namespace datafiles {

// The summary of a restore point's copy; nullopt when the copy is missing, damaged or no save.
std::optional<SavedGameSummary> SummarizeCopy(const RestorePointStore& store, const RestorePoint& point,
                                              const RestoreFile& file);

}  // namespace datafiles
