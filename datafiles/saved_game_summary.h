#pragma once
// What a save's bytes hold, so that saves can be told apart in a list: the game date as the
// editor shows it, the first character's name (Shift-JIS) and the funds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace datafiles {

struct SavedGameSummary {
  int year = 0, month = 0, day = 0;
  std::string firstNameSjis;
  int32_t funds = 0;
};

// nullopt for bytes that are no save with data (a slot list, a Memory.dat, a short file).
std::optional<SavedGameSummary> SummarizeSavedGame(std::string_view bytes);

}  // namespace datafiles
