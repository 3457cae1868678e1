#pragma once
// The game's list of save slots, PlayList.dat: one Shift-JIS line per slot, CR LF between
// lines. After a save the slot's line is rewritten with the in-game date and the time of
// saving.
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/file_time.h"
#include "base/paths.h"

namespace datafiles {

// "Data001 : 03年05月14日 | 1998/07/21  09:05:33 PM" (Shift-JIS): the first seven bytes of
// the save file's name, the in-game date and the local time of saving on a 12-hour clock.
std::string SlotEntryLine(std::string_view saveFileNameSjis, int year, int month, int day,
                          const LocalDateTime& savedAt);

// Every lone CR and lone LF becomes CR LF; the second byte of a double-byte character is
// never taken for a line break.
std::string WithCrLfLineBreaks(std::string_view sjisText);

// The slot number: bytes 5 to 7 of the name (counting from 1) as a decimal number.
// nullopt when they are not one; -1 (no line) when they hold a minus sign.
std::optional<long> SlotNumber(std::string_view saveFileNameSjis);

// Replaces line n (from 0) of a CR LF text by `line`, keeping its line break and every
// other byte. Unchanged when there is no line n (or n is negative).
std::string ReplaceLine(std::string_view text, long n, std::string_view line);

// folder/PlayList.dat: the list of the saves in `folder`, which ends in a separator.
base::PathString SlotListPath(const base::PathString& folder);

// PlayList.dat is a few KiB; a larger one is not the game's and is not read into memory.
constexpr uint64_t kMaxSlotListBytes = 1 << 20;

// Whether the slot's line of folder/PlayList.dat can be rewritten for a save of that name,
// found out before anything is written. The list must be a regular file (or a link to a
// regular file named PlayList.dat in that same folder), at most kMaxSlotListBytes, readable
// and writable; the name's slot digits a number; its first seven bytes free of control bytes
// (they become the start of the line).
enum class SlotListProblem { None, Missing, NotAFile, TooLarge, Unreadable, ReadOnly, NoSlotNumber, ControlBytesInName };
struct SlotListCheck {
  SlotListProblem problem = SlotListProblem::None;
  std::string messageSjis;  // the program's message for the problem
  explicit operator bool() const { return problem == SlotListProblem::None; }
};
SlotListCheck CheckSlotListEntry(std::string_view saveFileNameSjis, const base::PathString& folder);
// Only the name's part of the checks: a name whose first seven bytes hold a control byte
// (CR, LF, ...) would write more than one line.
bool NameFitsSlotLine(std::string_view saveFileNameSjis);

// Rewrites the slot's line of folder/PlayList.dat. `folder` ends in a separator. Throws
// AppError with the program's message when the list cannot be read ("ﾌｧｲﾙ %s は開けません"),
// the name holds no slot number ("'%s' は整数ではありません") or the list cannot be written
// ("ﾌｧｲﾙ %s を作成できません"). The list is replaced atomically: a failure leaves it as it was.
// The list is read just before it is replaced (callers hold the writers' lock), within
// kMaxSlotListBytes; a link to a list outside the folder, or a name with control bytes, is
// refused ("ﾌｧｲﾙ %s は開けません", "ﾌｧｲﾙ %s を作成できません") before anything is written.
void WriteSlotListEntry(std::string_view saveFileNameSjis, const base::PathString& folder, int year,
                        int month, int day, FileTime lastWrite);

}  // namespace datafiles
