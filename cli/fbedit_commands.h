#pragma once
// fbedit, the command-line tool: shows a save (show), the slots of a folder (slots) and the
// changes from one save to another or from a restore point (diff); changes a save's values
// (set, max) or brings characters over from another save (copy); unlocks or clears the gallery
// flags of a Memory.dat (cg); lists and restores restore points (backups, restore); and gives
// its usage (--help) and version (--version). It uses the same data-file code, the same guarded
// write and the same messages as the editor.
//
// The commands write UTF-8 text to the streams they are given and return the exit code;
// the program's entry turns that text into the terminal's encoding.
#include <iosfwd>
#include <string>
#include <vector>

#include "base/paths.h"

namespace datafiles {
struct OverwriteOutcome;
}

namespace fbedit {

// Exit codes. Every command but diff: 0 done, 1 refused, 2 bad usage, 3 written but not
// reported. diff follows diff(1) instead: 0 no change, 1 changes, 2 trouble (its output
// failing included).
constexpr int kExitDone = 0;
// Refused, a file not opened or not written, a restore not complete, or (for show, slots
// and backups) the output not written; the message is on stderr. What a writing command
// wrote before a failure it says on stderr (a restore names each file written back).
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;  // bad usage; a short usage text on stderr
// A writing command (set, max, copy, cg, restore) did all it had to, but its report could not be
// written to standard output: its files are as it would have reported them.
constexpr int kExitNotReported = 3;

// Says on `err` why a guarded write of `given` wrote nothing, or what went wrong once it had
// written (naming the restore point that keeps the bytes before, or saying none was made);
// the exit code: only a write that is done is kExitDone.
int ReportWriteOutcome(const datafiles::OverwriteOutcome& outcome, const base::PathString& given, std::ostream& err);

// What the program's entry needs to know of a command to hand its output on.
struct RunInfo {
  bool json = false;     // `out` received JSON (which stays UTF-8 wherever it goes)
  bool diff = false;     // the command was diff: trouble with its output is kExitUsage
  bool writes = false;   // set, max, copy, cg or restore: a failed report after kExitDone is kExitNotReported
};

// The whole tool: `args` are the arguments after the program name, as the platform gives
// them (UTF-16 on Windows, bytes elsewhere).
int RunFbedit(const std::vector<base::PathString>& args, std::ostream& out, std::ostream& err,
              RunInfo* info = nullptr);

// fbedit show [--json] FILE: everything the editor knows of a save. Never changes the file.
int ShowSave(const base::Path& file, bool json, std::ostream& out, std::ostream& err);

// fbedit cg on|off FILE: sets (1) or clears (0) every gallery flag of a Memory.dat in place,
// after keeping its bytes in a restore point (unless `backup` is false). A save or a slot
// list is refused; flags already so are not written again.
int RewriteCgFlags(const base::Path& file, bool on, bool backup, std::ostream& out, std::ostream& err);

// fbedit backups [--json]: the restore points, newest first, then those this version cannot
// read. An unreadable store is an error.
int ListRestorePoints(bool json, std::ostream& out, std::ostream& err);

// fbedit restore ID: writes restore point ID's files back, after keeping what it overwrites
// in a restore point of its own (unless `backup` is false). Both points outlive the pruning
// of a full store.
int RestoreFiles(const std::string& id, bool backup, std::ostream& out, std::ostream& err);

// fbedit set FILE ASSIGNMENT...: each ASSIGNMENT is N.KEY=VALUE (N the character, 0-9) or
// world.KEY=VALUE, KEY as `show --json` names it, an item by its name (empty for none). All
// are checked against the game's editing rules first; any refused one writes nothing. The
// save is then written in place as the editor's 上書き保存 writes it (its PlayList.dat line
// rewritten when the folder has one), after a restore point (unless `backup` is false).
// Only the named values change, and what the rules tie to them. A value given twice is
// refused; a save whose name cannot give its PlayList.dat line is refused before anything
// is written; a result the file already holds writes nothing (kExitDone, and says so).
int SetValues(const base::Path& file, const std::vector<std::string>& assignments, bool backup, std::ostream& out,
              std::ostream& err);

// fbedit max FILE WHAT: WHAT "0"-"9" (that character to its maximum), "all", "hp" (every
// character's ＨＰ to its 最大ＨＰ) or "world" (the seven development values to 255); written
// as SetValues writes.
int MaxValues(const base::Path& file, const std::string& what, bool backup, std::ostream& out, std::ostream& err);

// fbedit copy FROM N|all TO [M]: character N of save FROM (or all ten, each to itself) into
// character M of save TO (by default N), each value as if typed into the editor's box: the
// nine values and the item, under TO's rules (ranges, ＨＰ at most 最大ＨＰ, the item list);
// never the name or the weapon. A value either character lacks is not copied (named on
// stderr). Written as SetValues writes, with a restore point of action CopyCharacter; the
// changes printed as diff prints them (`json`: diff's JSON). FROM and TO may be one save for
// one character; `all` on one save is refused.
int CopyCharacters(const base::Path& fromFile, const std::string& which, const base::Path& toFile,
                   const std::string& toWhich, bool backup, bool json, std::ostream& out, std::ostream& err);

// fbedit diff [--json] OLD NEW: the changes from save OLD to save NEW, as the editor's list of
// changes gives them. kExitDone when there is none, kExitChanges when there are, kExitUsage
// on trouble (as diff does). kExitChanges has the value of kExitRefused: which one a 1 means
// depends on the command.
constexpr int kExitChanges = 1;
int DiffSaves(const base::Path& oldFile, const base::Path& newFile, bool json, std::ostream& out,
              std::ostream& err);
// fbedit diff [--json] ID: from the save kept in restore point ID to that file as it is now.
int DiffRestorePoint(const std::string& id, bool json, std::ostream& out, std::ostream& err);

// fbedit slots [--json] FOLDER: the save slots of a folder as the game's load screen shows
// them (one row per line of its PlayList.dat, or its Data*.dat files when there is no list).
// Only reads.
int ListSlots(const base::Path& folder, bool json, std::ostream& out, std::ostream& err);

}  // namespace fbedit
