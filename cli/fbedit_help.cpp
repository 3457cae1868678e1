/*
 * Holds the tool's two fixed texts, a short usage summary and the full --help text, and the one
 * routine that answers bad usage. UsageError names the problem after the program's name, then
 * prints the short usage so the user sees every accepted command form. It returns the usage exit
 * code from the commands header, so a command parser can end with `return UsageError(err, ...)`.
 * The texts are plain UTF-8 literals streamed as they are, so any edit to a command's arguments
 * means editing both texts here.
 */
#include "cli/fbedit_help.h"

#include <ostream>

#include "cli/fbedit_commands.h"

namespace fbedit {

// One line per command form, diff having two forms (two files, or a restore point ID). Every later
// line is indented to sit under the first form after "Usage: ". Each line ends in a newline, so
// the text can be streamed straight after a problem line and close the output with nothing added.
const char* const kUsage =
    "Usage: fbedit show [--json] FILE\n"
    "       fbedit set [--no-backup] FILE ASSIGNMENT...\n"
    "       fbedit max [--no-backup] FILE 0-9|all|hp|world\n"
    "       fbedit diff [--json] OLD NEW\n"
    "       fbedit diff [--json] ID\n"
    "       fbedit cg on|off [--no-backup] FILE\n"
    "       fbedit backups [--json]\n"
    "       fbedit restore [--no-backup] ID\n"
    "       fbedit slots [--json] FOLDER\n"
    "       fbedit --help\n";

// The full text printed for --help: each command form with what it reads and writes, where restore
// points are kept, and the exit codes. The exit-code paragraph gives diff its own meaning (0 no
// change, 1 changes, 2 trouble) apart from the other commands (0 done, 1 refused or I/O failure, 2
// bad usage). Any change to the codes the commands return has to be mirrored here. The text stays
// UTF-8; conversion for the terminal happens where the output is written.
const char* const kHelp =
    "fbedit: shows the save files of ふゆ・ｂａｒｄ and sets or clears its gallery (CG) flags.\n"
    "\n"
    "Usage:\n"
    "  fbedit show [--json] FILE\n"
    "      Prints everything the editor knows of a save file (Data*.dat): for each of the ten\n"
    "      characters the name, weapon, item, the nine stats and the four item bonuses, and\n"
    "      the country-wide values with the in-game date. With --json, one JSON object.\n"
    "      The file is only read (a read-only file is shown too), never changed.\n"
    "  fbedit set [--no-backup] FILE ASSIGNMENT...\n"
    "      Sets values of a save in place. ASSIGNMENT is N.KEY=VALUE for character N (0 to\n"
    "      9, as show numbers them) or world.KEY=VALUE, KEY as show --json names it\n"
    "      (maxHp, hp, combat, ..., item; funds, year, day, ...): 3.maxHp=255 3.hp=255,\n"
    "      world.funds=50000, 2.item=賢者の石 (an item by its name in the character's item\n"
    "      list; 2.item= for none). Every assignment is checked against the game's rules\n"
    "      first (the range of the value, the values the character has, its item list, hp\n"
    "      at most the maxHp it ends with); if any is refused, nothing is written. The save\n"
    "      is written as the editor's 上書き保存 writes it, its PlayList.dat line too when\n"
    "      the folder has one; only the values named change, with what the editor's rules\n"
    "      tie to them (hp lowered to a lower maxHp, an item's bonuses). The changes made\n"
    "      are printed as diff prints them.\n"
    "  fbedit max [--no-backup] FILE 0-9|all|hp|world\n"
    "      The editor's maximum commands, written as set writes: N sets every value\n"
    "      character N has to its maximum (maxHp first, then hp to it; the item stays), all\n"
    "      does so for the ten characters, hp sets each hp to its maxHp, world sets land,\n"
    "      development, commerce, military, magic, support and publicOrder to 255.\n"
    "  fbedit diff [--json] OLD NEW\n"
    "      Lists the values that differ from save OLD to save NEW, one line each\n"
    "      (\"3 ヒバリ 最大ＨＰ 130 → 255\", \"world 国 資金 100 → 5000\"), or with --json an\n"
    "      array of {\"target\", \"name\", \"key\", \"old\", \"new\"}. Exit code 0 when there\n"
    "      is no change, 1 when there are changes, 2 on trouble.\n"
    "  fbedit diff [--json] ID\n"
    "      The same from the save kept in restore point ID to that file as it is now.\n"
    "  fbedit cg on [--no-backup] FILE\n"
    "      Makes every gallery picture viewable: sets the gallery flags of a Memory.dat in\n"
    "      place. The file keeps its length.\n"
    "  fbedit cg off [--no-backup] FILE\n"
    "      Clears the gallery flags of a Memory.dat in place.\n"
    "  fbedit backups [--json]\n"
    "      Lists the restore points, newest first: before the editor or this tool overwrites\n"
    "      a file, it keeps a copy of it in a restore point of its own. A restore point whose\n"
    "      description this version cannot read is listed as unreadable and left alone.\n"
    "  fbedit restore [--no-backup] ID\n"
    "      Writes the files of restore point ID back where they were, after keeping the\n"
    "      files it overwrites in a new restore point (so a restore can be undone too).\n"
    "      A read-only file is not written; a symbolic link is written through to its file.\n"
    "      Each file written back is named (\"restored FILE\"); any other is an error.\n"
    "  fbedit slots [--json] FOLDER\n"
    "      Lists the save slots of FOLDER as the game's load screen shows them: one row per\n"
    "      line of its PlayList.dat with the slot's file, the in-game date and the time of\n"
    "      saving from that line, and the first character and the funds read from the save\n"
    "      (\"(空き)\" when the file is missing or holds no data). Without a PlayList.dat, the\n"
    "      folder's Data*.dat files are listed, after a line saying so. Only reads.\n"
    "\n"
    "The restore points are kept in %LOCALAPPDATA%\\FB_EDIT\\backups on Windows and in\n"
    "$XDG_STATE_HOME/fbedit/backups (~/.local/state/fbedit/backups) elsewhere; the\n"
    "environment variable FB_EDIT_BACKUP_DIR chooses another folder. A command that cannot\n"
    "make its restore point writes nothing, unless --no-backup is given.\n"
    "  fbedit --help\n"
    "      Shows this text.\n"
    "\n"
    "A FILE that begins with '-' can be given after \"--\". A relative FILE is taken from the\n"
    "current folder; restore points keep its full path.\n"
    "\n"
    "Exit codes: 0 done; 1 the file or an assignment was refused, or a file could not be\n"
    "opened or written (the message is on standard error); 2 bad usage. diff: 0 no change,\n"
    "1 changes, 2 trouble.\n";

// Writes "fbedit: PROBLEM", a newline and the ten usage lines to `err`. For example,
// UsageError(err, "unknown command x") prints "fbedit: unknown command x" followed by the usage,
// then returns kExitUsage.
int UsageError(std::ostream& err, const std::string& problem) {
  // `problem` is written as given, without the control-character filtering that paths get
  // elsewhere, so callers pass only text they built themselves.
  err << "fbedit: " << problem << '\n' << kUsage;
  return kExitUsage;
}

}  // namespace fbedit
