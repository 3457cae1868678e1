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

// Rewrites the slot's line of folder/PlayList.dat. `folder` ends in a separator. Throws
// AppError with the program's message when the list cannot be read ("ﾌｧｲﾙ %s は開けません"),
// the name holds no slot number ("'%s' は整数ではありません") or the list cannot be written
// ("ﾌｧｲﾙ %s を作成できません"). The list is replaced atomically: a failure leaves it as it was.
void WriteSlotListEntry(std::string_view saveFileNameSjis, const base::PathString& folder, int year,
                        int month, int day, FileTime lastWrite);

}  // namespace datafiles
