#pragma once
// What a save's bytes hold, so that saves can be told apart in a list: the game date as the
// editor shows it, the first character's name (Shift-JIS) and the funds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/restore_point.h"

namespace datafiles {

struct SavedGameSummary {
  int year = 0, month = 0, day = 0;
  std::string firstNameSjis;
  int32_t funds = 0;
};

// nullopt for bytes that are no save with data (a slot list, a Memory.dat, a short file).
std::optional<SavedGameSummary> SummarizeSavedGame(std::string_view bytes);

// The summary of a restore point's copy; nullopt when the copy is missing, damaged or no save.
std::optional<SavedGameSummary> SummarizeCopy(const RestorePointStore& store, const RestorePoint& point,
                                              const RestoreFile& file);

}  // namespace datafiles
