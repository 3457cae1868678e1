#pragma once
// The save slots of a folder as the game's load screen shows them: one row per line of the
// folder's PlayList.dat (line N belongs to the save whose name holds N in its bytes 5 to 7,
// the slot list's own rule), with the in-game date and the time of saving as the line has
// them, and the first character's name and the funds read from the save itself.
//
// Listing only reads: no file is created, changed or locked against the game. Every read is
// bounded, so a huge or forged file gives a row that says so, never a long wait.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/paths.h"

namespace datafiles {

enum class SlotState {
  Data,        // a save with data
  Empty,       // the file is there but holds no save data
  Missing,     // there is no such file
  Unreadable,  // it is there but cannot be read (or is far larger than any save)
};

struct SlotRow {
  base::PathString fileName;  // "Data007.dat"
  int line = -1;              // its line of PlayList.dat, from 0; -1 when the list was not found
  // As the line has them (Shift-JIS, blanks around them taken off): "03年05月14日" and
  // "1998/07/21  09:05:33 PM". Without a list: the save's own date and the file's last write,
  // written as the game writes them.
  std::string gameDateSjis;
  std::string savedAtSjis;
  SlotState state = SlotState::Missing;
  std::string firstNameSjis;  // of a save with data
  int32_t funds = 0;          // of a save with data
  // The time of saving as a number that grows with the time; 0 when it cannot be read.
  int64_t savedOrder = 0;
};

// What became of the folder's PlayList.dat.
enum class SlotListState {
  Found,
  Missing,     // there is no such file
  TooLarge,    // it is there but larger than any list of the game's (kMaxSlotListSize)
  Unreadable,  // it is there but cannot be read
};

struct SlotOverview {
  bool folderFound = false;  // the folder is there and can be listed
  // False when PlayList.dat is missing or cannot be read: the rows are then the folder's
  // Data*.dat files, by name. `listState` says why.
  bool listFound = false;
  SlotListState listState = SlotListState::Missing;
  std::vector<SlotRow> rows;
};

// Lines 0 to 999: the three digits a save's name has for its line.
constexpr int kMaxSlotRows = 1000;
// A slot list larger than this is no list of the game's (a thousand lines take some 50 KiB).
constexpr uint64_t kMaxSlotListSize = 1024 * 1024;

// The slots of `folder` (with or without a separator at its end).
SlotOverview ReadSlotOverview(const base::PathString& folder);

// One row per line of a slot list's bytes, as ReadSlotOverview takes them: the line, the
// save's own name for it ("Data007.dat") and the line's texts; no save is read (the state
// stays Missing).
std::vector<SlotRow> SlotListRows(std::string_view list);

// The row of the save written last (a save with data and the latest time of saving that can
// be read); -1 when there is none.
int MostRecentlySavedRow(const SlotOverview& overview);

}  // namespace datafiles
