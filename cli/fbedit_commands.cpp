/*
 * Implements the fbedit command line. RunFbedit turns the arguments into UTF-8 words, answers
 * --help itself, lets CLI11 parse exactly one subcommand and calls that subcommand's function with
 * FILE as the platform gave it. show, diff, backups and slots only read. set, max, cg and restore
 * first make a restore point through MakeRestorePoint, unless --no-backup is given, and then
 * write. set checks every assignment, applies them to a copy of the save with hp last, and
 * WriteEditedSave writes the copy only if the file still holds the bytes first read; then it
 * updates the folder's PlayList.dat line. Text from saves, paths and arguments goes through
 * PrintableText before it reaches the terminal, and each command returns one of the kExit codes.
 */
#include "cli/fbedit_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "datafiles/app_error.h"
#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"
#include "datafiles/edit_rules.h"
#include "datafiles/file_system.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_changes.h"
#include "datafiles/save_image.h"
#include "datafiles/slot_list.h"
#include "datafiles/slot_overview.h"
#include "base/text_encoding.h"
#include "datafiles/world_block.h"

namespace fbedit {

namespace {

using datafiles::CharacterRef;

// Printed after every usage error, under the "fbedit: problem" line. The longer kHelp is printed
// only when help is asked for.
constexpr const char* kUsage =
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

// Printed only for --help or -h, which RunFbedit answers before parsing. It promises behaviour the
// functions below keep, such as diff's exit codes and set writing nothing when any assignment is
// refused.
constexpr const char* kHelp =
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

// The program's own message (Shift-JIS) as a line of UTF-8 text.
void PrintMessage(std::ostream& stream, const std::string& sjisMessage) {
  stream << base::Utf8FromSjis(sjisMessage) << '\n';
}

int UsageError(std::ostream& err, const std::string& problem) {
  // Every usage error ends with the usage text and kExitUsage, so a script can tell bad usage from
  // a refused file.
  err << "fbedit: " << problem << '\n' << kUsage;
  return kExitUsage;
}

// An argument as UTF-8, for comparing with the tool's keywords and for usage messages.
std::string Utf8Argument(const base::PathString& arg) {
  try {
    // Any exception from the conversion yields the fixed replacement word. ArgumentWords makes
    // that word unique per argument, so the original can still be found.
    return base::Path(arg).u8string();
  } catch (...) {
    return "\xEF\xBF\xBD";  // not convertible (an unpaired surrogate on Windows)
  }
}

// An error about a file, as command-line tools give it: "fbedit: PATH: message".
void PrintFileError(std::ostream& err, const base::PathString& path, const std::string& sjisMessage) {
  // The path is printed as given, not made absolute, so the message matches what the user typed.
  err << "fbedit: " << Utf8Argument(path) << ": ";
  PrintMessage(err, sjisMessage);
}

// ---- What a save holds, read once through the same code as the editor -----------------

struct CharacterView {
  // The values show prints for one character. index is its position in the save. The names are
  // UTF-8. weaponUtf8 and itemUtf8 stay empty when the code has no name, which the outputs print
  // as "(none)" or null.
  int index = 0;
  std::string nameUtf8;
  int32_t weaponCode = 0;
  std::optional<std::string> weaponUtf8;
  int32_t maxHp = 0, hp = 0, combat = 0, intellect = 0, negotiation = 0, loyalty = 0,
          troops = 0, affection = 0, speed = 0;
  // Starts at -1, the value set stores for "no item".
  int32_t itemIndex = -1;
  std::optional<std::string> itemUtf8;
  std::array<int32_t, 4> itemBonus{};
};

std::optional<std::string> Utf8FromOptionalSjis(const std::optional<std::string>& sjis) {
  // Keeps "no name" apart from an empty name, so the JSON output can print null for it.
  if (!sjis) return std::nullopt;
  return base::Utf8FromSjis(*sjis);
}

// Requires HasSaveData(image).
std::array<CharacterView, datafiles::kCharacterCount> ReadCharacters(datafiles::SaveImage& image) {
  // Build fills the table from the image once. Each get below reads from it by character index and
  // field, and never from the image directly.
  datafiles::CharacterFieldTable table;
  table.Build(image);
  std::array<CharacterView, datafiles::kCharacterCount> characters;
  for (int k = 0; k < datafiles::kCharacterCount; ++k) {
    CharacterView& c = characters[size_t(k)];
    auto get = [&](CharacterRef ref) { return table.Get(k, ref); };
    c.index = k;
    c.nameUtf8 = base::Utf8FromSjis(datafiles::CharacterName(image, k));
    c.weaponCode = get(CharacterRef::weaponCode);
    // The code is converted to unsigned for the lookup. When the code has no name, the optional
    // stays empty.
    c.weaponUtf8 = Utf8FromOptionalSjis(datafiles::WeaponNameForCode(uint32_t(c.weaponCode)));
    c.maxHp = get(CharacterRef::maxHp);
    c.hp = get(CharacterRef::hp);
    c.combat = get(CharacterRef::combat);
    c.intellect = get(CharacterRef::intellect);
    c.negotiation = get(CharacterRef::negotiation);
    c.loyalty = get(CharacterRef::loyalty);
    c.troops = get(CharacterRef::troops);
    c.affection = get(CharacterRef::affection);
    c.speed = get(CharacterRef::speed);
    c.itemIndex = get(CharacterRef::itemIndex);
    // An itemIndex of -1 becomes the largest uint32_t for this lookup. The signed value itself is
    // what show prints as the index.
    c.itemUtf8 = Utf8FromOptionalSjis(datafiles::ItemNameForIndex(uint32_t(c.itemIndex)));
    c.itemBonus = {get(CharacterRef::itemBonus1), get(CharacterRef::itemBonus2),
                   get(CharacterRef::itemBonus3), get(CharacterRef::itemBonus4)};
  }
  return characters;
}

// ---- JSON ---------------------------------------------------------------------------------

using Json = nlohmann::ordered_json;  // keys in the order written

Json OptionalText(const std::optional<std::string>& text) {
  // A missing name becomes JSON null rather than an empty string.
  return text ? Json(*text) : Json(nullptr);
}

void PrintJson(const std::array<CharacterView, datafiles::kCharacterCount>& characters,
               const datafiles::WorldBlock& w, std::ostream& out) {
  Json doc;
  Json list = Json::array();
  for (const CharacterView& c : characters) {
    Json j;
    j["index"] = c.index;
    j["name"] = c.nameUtf8;
    j["weaponCode"] = c.weaponCode;
    j["weapon"] = OptionalText(c.weaponUtf8);
    j["maxHp"] = c.maxHp;
    j["hp"] = c.hp;
    j["combat"] = c.combat;
    j["intellect"] = c.intellect;
    j["negotiation"] = c.negotiation;
    j["loyalty"] = c.loyalty;
    j["troops"] = c.troops;
    j["affection"] = c.affection;
    j["speed"] = c.speed;
    j["itemIndex"] = c.itemIndex;
    j["item"] = OptionalText(c.itemUtf8);
    // The four bonuses as one JSON array, in the order of the item bonus fields.
    j["itemBonus"] = Json::array({c.itemBonus[0], c.itemBonus[1], c.itemBonus[2], c.itemBonus[3]});
    list.push_back(std::move(j));
  }
  doc["characters"] = std::move(list);
  Json world;
  world["funds"] = w.funds;
  world["population"] = w.population;
  // Each world field is cast to int so it is written as a JSON number whatever its own integer
  // type is.
  world["land"] = int(w.land);
  world["development"] = int(w.development);
  world["commerce"] = int(w.commerce);
  world["military"] = int(w.military);
  world["magic"] = int(w.magic);
  world["support"] = int(w.support);
  world["publicOrder"] = int(w.publicOrder);
  world["year"] = int(w.year) + 1;  // the year as the editor shows it
  world["month"] = int(w.month);
  world["day"] = int(w.day);
  doc["world"] = std::move(world);
  // The texts are valid UTF-8 already; `replace` only guards against a converter slip.
  out << doc.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// ---- Plain text -------------------------------------------------------------------------

// Columns a character takes in a terminal: two for the wide and full-width forms of East
// Asian scripts (kana, kanji, full-width letters), one otherwise.
int ColumnsOf(char32_t c) {
  // Each code point outside these ranges counts as one column, combining marks included, so text
  // that uses them is padded as if it were wider.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                    (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                    (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6);
  return wide ? 2 : 1;
}

size_t ColumnsOf(std::string_view utf8) {
  // Sums the widths code point by code point. For example, "3 ヒバリ" takes 11 bytes but 1 + 1 + 2 +
  // 2 + 2 = 8 columns.
  size_t columns = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const base::Utf8CodePoint c = base::DecodeUtf8(utf8, pos);
    columns += size_t(ColumnsOf(c.value));
    pos += c.length;
  }
  return columns;
}

// A name from a save as safe terminal text: control characters (which could move the cursor
// or change the terminal's state) become U+FFFD.
std::string PrintableText(std::string_view utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const base::Utf8CodePoint c = base::DecodeUtf8(utf8, pos);
    // C0 controls, DEL and C1 controls are replaced. A decoded U+FFFD is also written as the
    // replacement bytes rather than copied, so the output never holds the input's own bytes at
    // that spot.
    if (c.value < 0x20 || (c.value >= 0x7F && c.value <= 0x9F) || c.value == 0xFFFD)
      out += "\xEF\xBF\xBD";
    else
      out.append(utf8.substr(pos, c.length));
    pos += c.length;
  }
  return out;
}

// A table of text cells, aligned by terminal columns.
class TextTable {
 public:
  enum class Align { left, right };
  // The header is kept as row 0, so Print can leave it out by starting at row 1.
  explicit TextTable(std::vector<std::pair<std::string, Align>> columns) : columns_(std::move(columns)) {
    std::vector<std::string> header;
    for (const auto& column : columns_) header.push_back(column.first);
    rows_.push_back(std::move(header));
  }
  // A row may have fewer cells than there are columns; the missing cells print empty. Cells beyond
  // the last column are ignored.
  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

  void Print(std::ostream& out, const std::string& indent, bool withHeader = true) const {
    // Widths are taken only over the rows that will be printed, so a table printed without its
    // header is not widened by the titles.
    const size_t first = withHeader ? 0 : 1;
    std::vector<size_t> widths(columns_.size(), 0);
    for (size_t r = first; r < rows_.size(); ++r)
      for (size_t i = 0; i < rows_[r].size() && i < widths.size(); ++i)
        widths[i] = std::max(widths[i], ColumnsOf(rows_[r][i]));
    for (size_t r = first; r < rows_.size(); ++r) {
      const std::vector<std::string>& row = rows_[r];
      std::string line = indent;
      for (size_t i = 0; i < widths.size(); ++i) {
        const std::string& cell = i < row.size() ? row[i] : std::string();
        // widths[i] is at least ColumnsOf of every printed cell in that column, so this
        // subtraction cannot wrap around.
        const std::string padding(widths[i] - ColumnsOf(cell), ' ');
        // Two spaces between columns, and none before the first column after the indent.
        if (i > 0) line += "  ";
        line += columns_[i].second == Align::right ? padding + cell : cell + padding;
      }
      // Trailing spaces left by a left-aligned last cell are cut. On a line of only spaces,
      // find_last_not_of gives npos, and npos + 1 wraps to 0, so the line becomes empty.
      line.erase(line.find_last_not_of(' ') + 1);
      out << line << '\n';
    }
  }

 private:
  std::vector<std::pair<std::string, Align>> columns_;
  std::vector<std::vector<std::string>> rows_;
};

std::string CodeAndName(int32_t code, const std::optional<std::string>& nameUtf8) {
  // For example, code 12 with no name gives "12 (none)".
  return std::to_string(code) + " " + (nameUtf8 ? *nameUtf8 : "(none)");
}

void PrintText(const std::array<CharacterView, datafiles::kCharacterCount>& characters,
               const datafiles::WorldBlock& w, std::ostream& out) {
  using Align = TextTable::Align;
  const std::string indent = "  ";

  out << "Characters\n";
  TextTable items({{"#", Align::right},
                   {"name", Align::left},
                   {"weapon", Align::left},
                   {"item", Align::left},
                   {"itemBonus", Align::left}});
  for (const CharacterView& c : characters) {
    std::string bonuses;
    // The four bonuses as one space-separated cell: {1, 0, 0, 2} gives "1 0 0 2".
    for (size_t i = 0; i < c.itemBonus.size(); ++i)
      bonuses += (i ? " " : "") + std::to_string(c.itemBonus[i]);
    items.AddRow({std::to_string(c.index), PrintableText(c.nameUtf8), CodeAndName(c.weaponCode, c.weaponUtf8),
                  CodeAndName(c.itemIndex, c.itemUtf8), bonuses});
  }
  items.Print(out, indent);
  out << '\n';

  TextTable stats({{"#", Align::right},
                   {"maxHp", Align::right},
                   {"hp", Align::right},
                   {"combat", Align::right},
                   {"intellect", Align::right},
                   {"negotiation", Align::right},
                   {"loyalty", Align::right},
                   {"troops", Align::right},
                   {"affection", Align::right},
                   {"speed", Align::right}});
  for (const CharacterView& c : characters) {
    stats.AddRow({std::to_string(c.index), std::to_string(c.maxHp), std::to_string(c.hp),
                  std::to_string(c.combat), std::to_string(c.intellect), std::to_string(c.negotiation),
                  std::to_string(c.loyalty), std::to_string(c.troops), std::to_string(c.affection),
                  std::to_string(c.speed)});
  }
  stats.Print(out, indent);
  out << '\n';

  out << "World\n";
  // Label and value columns with empty titles, printed without a header, so only the value rows
  // show.
  TextTable world({{"", Align::left}, {"", Align::right}});
  // long long holds the large counts (funds, population) and the small fields in one array. year
  // gets the same +1 as the JSON output, so both outputs show the same year.
  const std::pair<const char*, long long> values[] = {
      {"funds", w.funds},       {"population", w.population}, {"land", w.land},
      {"development", w.development}, {"commerce", w.commerce}, {"military", w.military},
      {"magic", w.magic},       {"support", w.support},       {"publicOrder", w.publicOrder},
      {"year", w.year + 1},     {"month", w.month},           {"day", w.day}};
  for (const auto& [label, value] : values) world.AddRow({label, std::to_string(value)});
  world.Print(out, indent, /*withHeader=*/false);
}

}  // namespace

int ShowSave(const base::Path& file, bool json, std::ostream& out, std::ostream& err) {
  // The file is read through its absolute path, but errors name it as given.
  std::optional<datafiles::SaveImage> image = datafiles::ReadSaveImage(base::AbsolutePath(file.native()));
  if (!image) {
    PrintFileError(err, file.native(), datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  // A file that opens but holds no save data is refused here, before ReadCharacters, which
  // requires save data.
  if (!datafiles::HasSaveData(*image)) {
    PrintFileError(err, file.native(), datafiles::messages::NotSaveData());
    return kExitRefused;
  }
  const auto characters = ReadCharacters(*image);
  const datafiles::WorldBlock world = datafiles::ReadWorldBlock(*image);
  if (json)
    PrintJson(characters, world, out);
  else
    PrintText(characters, world, out);
  // Both output forms return kExitDone. Only an unreadable file or one with no save data is
  // refused.
  return kExitDone;
}

namespace {

std::string Utf8Path(const base::PathString& path) { return Utf8Argument(path); }

// A path or name read from the restore points, as terminal text.
std::string PrintablePath(const base::PathString& path) { return PrintableText(Utf8Path(path)); }

void PrintBackupFailure(std::ostream& err, const datafiles::BackupFailure& failure) {
  // Two lines: why no restore point could be made, then that nothing was written and how to write
  // without one.
  err << "fbedit: cannot make a restore point: " << failure.reasonUtf8 << ": " << Utf8Path(failure.path)
      << "\nfbedit: nothing was written (--no-backup writes without a restore point)\n";
}

// Makes the restore point of `paths` (full paths) before they are overwritten; false (with
// the reason on `err`) when there is none and one is wanted. None of them existing is no
// failure: there is nothing to keep.
bool MakeRestorePoint(datafiles::RestoreAction action, const std::vector<base::PathString>& paths, bool backup,
                      std::ostream& err) {
  // With --no-backup the write goes ahead with no restore point at all, and no store is even
  // looked up.
  if (!backup) return true;
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  // AtDefaultRoot gives nothing when no folder for restore points is known. The failure is built
  // here with an empty path, since there is no file to name.
  if (!store) {
    PrintBackupFailure(err, {datafiles::BackupFailure::Kind::MakingRestorePoint,
                             "no folder for restore points is known (set FB_EDIT_BACKUP_DIR)", {}});
    return false;
  }
  const datafiles::MadeRestorePoint made = store->Make(action, paths);
  // `made` converts to true on success. Otherwise its failure carries the reason and path, and the
  // caller writes nothing.
  if (made) return true;
  PrintBackupFailure(err, made.failure);
  return false;
}

}  // namespace

int RewriteCgFlags(const base::Path& file, bool on, bool backup, std::ostream& out, std::ostream& err) {
  // The restore point names the file by its full path, so that a restore from any folder
  // finds it; messages name it as it was given.
  const base::PathString path = base::AbsolutePath(file.native());
  // Here only a file that cannot be opened is refused. Every other refusal comes back from
  // RewriteOpenedMemoryFile as a CgRewriteResult.
  std::optional<datafiles::OpenedMemoryFile> opened = datafiles::OpenMemoryFile(path);
  if (!opened) {
    PrintFileError(err, file.native(), datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  const datafiles::RestoreAction action = on ? datafiles::RestoreAction::CgOn : datafiles::RestoreAction::CgOff;
  // The opened file is moved into the rewrite. The restore point is made only when the rewrite
  // calls the callback, and that callback prints its own reason on err when it fails.
  const datafiles::CgRewriteResult result = datafiles::RewriteOpenedMemoryFile(
      std::move(*opened), on ? 1 : 0, [&] { return MakeRestorePoint(action, {path}, backup, err); });
  if (result == datafiles::CgRewriteResult::rewritten) {
    PrintMessage(out, datafiles::MessageFor(result));
    return kExitDone;
  }
  // A declined result adds no line here. Every other result that is not rewritten is printed with
  // the file's name, and all of them exit kExitRefused.
  if (result != datafiles::CgRewriteResult::declined) PrintFileError(err, file.native(), datafiles::MessageFor(result));
  return kExitRefused;
}

int ListRestorePoints(bool json, std::ostream& out, std::ostream& err) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  // Unlike the writing commands, which only write without a restore point under --no-backup,
  // listing without a known folder is an error.
  if (!store) {
    err << "fbedit: no folder for restore points is known (set FB_EDIT_BACKUP_DIR)\n";
    return kExitRefused;
  }
  const datafiles::RestorePointListing listing = store->ListAll();
  // Only an unreadable store as a whole is an error. Points whose description cannot be read come
  // back in `unreadable` and are listed.
  if (!listing.readable) {
    err << "fbedit: " << PrintablePath(store->Root()) << ": the restore points cannot be read\n";
    return kExitRefused;
  }
  if (json) {
    Json list = Json::array();
    for (const datafiles::RestorePoint& p : listing.points) {
      Json files = Json::array();
      for (const datafiles::RestoreFile& f : p.files) files.push_back({{"path", Utf8Path(f.path)}, {"size", f.size}});
      list.push_back({{"id", p.id}, {"created", p.created}, {"action", datafiles::RestoreActionName(p.action)},
                      {"files", std::move(files)}});
    }
    // Unreadable points come after the readable ones and carry only their id and an "unreadable"
    // flag.
    for (const std::string& id : listing.unreadable) list.push_back({{"id", id}, {"unreadable", true}});
    out << list.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return kExitDone;
  }
  // An empty store is reported on out with kExitDone, not as an error.
  if (listing.points.empty() && listing.unreadable.empty()) {
    out << "No restore points in " << PrintablePath(store->Root()) << "\n";
    return kExitDone;
  }
  out << "Restore points in " << PrintablePath(store->Root()) << ", newest first:\n";
  for (const datafiles::RestorePoint& p : listing.points) {
    // ids and creation times are read from the store's files, so they go through PrintableText
    // like the paths.
    out << PrintableText(p.id) << "  " << PrintableText(p.created) << "  " << datafiles::RestoreActionName(p.action)
        << '\n';
    for (const datafiles::RestoreFile& f : p.files)
      out << "    " << PrintablePath(f.path) << " (" << f.size << " bytes)\n";
  }
  for (const std::string& id : listing.unreadable) out << PrintableText(id) << "  (unreadable manifest)\n";
  return kExitDone;
}

int RestoreFiles(const std::string& id, bool backup, std::ostream& out, std::ostream& err) {
  // The chosen point and the one this restore makes both outlive the store's pruning.
  const datafiles::RestorePointCommand command({id});
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  // No known store and no such id give the same message and exit code.
  const std::optional<datafiles::RestorePoint> point = store ? store->Find(id) : std::nullopt;
  if (!point) {
    err << "fbedit: " << PrintableText(id) << ": no such restore point\n";
    return kExitRefused;
  }
  std::vector<base::PathString> paths;
  for (const datafiles::RestoreFile& f : point->files) paths.push_back(f.path);
  // The files about to be overwritten are kept first, so the restore can itself be undone. If that
  // fails, nothing is written back.
  if (!MakeRestorePoint(datafiles::RestoreAction::Restore, paths, backup, err)) return kExitRefused;
  const datafiles::RestorePointStore::WriteBackOutcome outcome = store->WriteBack(*point);
  // Each file written back is named on out, and each one that failed is named with its reason on
  // err.
  for (const base::PathString& path : outcome.restored) out << "restored " << PrintablePath(path) << '\n';
  for (const datafiles::BackupFailure& failure : outcome.failed)
    err << "fbedit: " << PrintablePath(failure.path) << ": " << failure.reasonUtf8 << '\n';
  // The extra line appears only when some files were written and others were not. When all of them
  // failed, the per-file errors stand alone.
  if (!outcome.failed.empty() && !outcome.restored.empty())
    err << "fbedit: the restore is incomplete: only the files above marked restored were written back\n";
  // Any failed file makes the exit code kExitRefused, even if other files were restored.
  return outcome.failed.empty() ? kExitDone : kExitRefused;
}

// ---- Editing a save: set, max, diff ---------------------------------------------------

namespace {

using datafiles::EditKey;
using datafiles::SaveImage;

// Builds an image from bytes already in memory, such as the bytes first read or a copy kept in a
// restore point, as if those bytes had been read from a file. bytesRead is the whole length.
SaveImage ImageOfBytes(const std::string& bytes) {
  SaveImage image;
  image.buffer.assign(bytes.begin(), bytes.end());
  image.bytesRead = uint32_t(bytes.size());
  return image;
}

// A save with data, read only; nullopt (with the message on `err`) otherwise.
std::optional<SaveImage> ReadSaveWithData(const base::PathString& given, std::ostream& err) {
  // The same two checks as ShowSave, with the message naming the path as given.
  std::optional<SaveImage> image = datafiles::ReadSaveImage(base::AbsolutePath(given));
  if (!image) {
    PrintFileError(err, given, datafiles::messages::CannotOpenFile());
    return std::nullopt;
  }
  if (!datafiles::HasSaveData(*image)) {
    PrintFileError(err, given, datafiles::messages::NotSaveData());
    return std::nullopt;
  }
  return image;
}

// kWorldTarget prints as "world"; a character prints as its number.
std::string TargetText(int target) { return target == datafiles::kWorldTarget ? "world" : std::to_string(target); }

// One change as a line: "3 ヒバリ 最大ＨＰ 130 → 255", "world 国 資金 100 → 5000".
void PrintChangeLines(const std::vector<datafiles::SaveChange>& changes, std::ostream& out) {
  // Every field is converted from Shift-JIS. All of them but the label also go through
  // PrintableText, since they come from the save.
  for (const datafiles::SaveChange& c : changes)
    out << TargetText(c.target) << ' ' << PrintableText(base::Utf8FromSjis(c.targetName)) << ' '
        << base::Utf8FromSjis(c.label) << ' ' << PrintableText(base::Utf8FromSjis(c.oldText)) << " \u2192 "
        << PrintableText(base::Utf8FromSjis(c.newText)) << '\n';
}

// An item in JSON: its text as the list shows it, null for none.
Json ChangeValue(const datafiles::SaveChange& c, int32_t value, const std::string& textSjis) {
  // Numbers stay numbers. Only item changes become text, and -1 together with the list's "none"
  // text becomes null.
  if (c.key != EditKey::item) return value;
  // Both must match. A -1 with any other text is still written as that text.
  if (value == -1 && textSjis == base::SjisFromUtf8("（なし）")) return nullptr;
  return base::Utf8FromSjis(textSjis);
}

void PrintChangesJson(const std::vector<datafiles::SaveChange>& changes, std::ostream& out) {
  Json list = Json::array();
  for (const datafiles::SaveChange& c : changes) {
    Json j;
    // target is a string for the world and a number for a character, so a reader of this JSON must
    // accept both.
    j["target"] = c.target == datafiles::kWorldTarget ? Json("world") : Json(c.target);
    j["name"] = base::Utf8FromSjis(c.targetName);
    j["key"] = c.keyName;
    j["old"] = ChangeValue(c, c.oldValue, c.oldText);
    j["new"] = ChangeValue(c, c.newValue, c.newText);
    list.push_back(std::move(j));
  }
  out << list.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// ---- Checking assignments against the rules ----

std::string CharacterText(const SaveImage& image, int character) {
  // The name goes through PrintableText, since it is read from the save, e.g. "3 (ヒバリ)".
  return std::to_string(character) + " (" + PrintableText(base::Utf8FromSjis(datafiles::CharacterName(image, character))) + ")";
}

// The keys a target has: "hp, maxHp, ...".
std::string KeysOf(int target) {
  std::string keys;
  for (const datafiles::EditRule& rule : datafiles::EditRules()) {
    // A world target has exactly the world rules. A character has only the non-world rules that
    // CharacterHas confirms for it.
    const bool has = target == datafiles::kWorldTarget ? rule.world : !rule.world && datafiles::CharacterHas(target, rule.key);
    if (has) keys += (keys.empty() ? "" : ", ") + std::string(rule.name);
  }
  return keys;
}

// What a numeric value may be: "0 to 255", "7, 14, 21 or 28".
std::string AllowedText(const datafiles::EditRule& rule, int32_t max) {
  // max is a parameter, so the list can stop short of rule.max. With min 0, max 10 and step 4 the
  // loop gives "0, 4 or 8", because 12 > 10.
  if (rule.step > 1) {
    std::string text;
    for (int32_t v = rule.min; v <= max; v += rule.step)
      text += (text.empty() ? "" : v + rule.step > max ? " or " : ", ") + std::to_string(v);
    return text;
  }
  return std::to_string(rule.min) + " to " + std::to_string(max);
}

// A whole decimal number: an optional minus sign and digits.
std::optional<int64_t> WholeNumber(std::string_view text) {
  // Accepts at most 12 digits, so the value fits in int64_t with room to spare before the range
  // check. No "+", spaces or other signs are accepted. "-" alone and "" have no digits and give
  // nullopt.
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (i >= text.size() || text.size() - i > 12) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  // text is not empty here, since the length check above refused it. "-42" gives 42 in the loop,
  // then -42.
  return text[0] == '-' ? -value : value;
}

// One checked assignment, kept until every assignment is checked. assignment is the text as typed,
// for messages that name it later.
struct PlannedValue {
  std::string assignment;
  int target = datafiles::kWorldTarget;
  EditKey key = EditKey::hp;
  int32_t value = 0;
};

// Checks `assignment` against the rules as far as it alone can be (ＨＰ against 最大ＨＰ is
// checked once all are applied); the reason it is refused, or nothing.
std::optional<std::string> CheckAssignment(const SaveImage& image, const std::string& assignment,
                                           PlannedValue& planned) {
  // `planned` is filled as checking goes, so after a refusal it holds only the fields reached.
  planned.assignment = assignment;
  const size_t equals = assignment.find('=');
  const size_t dot = assignment.find('.');
  // Only the first '.' and the first '=' count, and the dot must come first. "2.item=a.b" is
  // accepted with the value "a.b", while "=3.x" is refused.
  if (equals == std::string::npos || dot == std::string::npos || dot > equals)
    return std::string("not of the form N.KEY=VALUE or world.KEY=VALUE");
  const std::string targetText = assignment.substr(0, dot);
  const std::string keyText = assignment.substr(dot + 1, equals - dot - 1);
  const std::string valueText = assignment.substr(equals + 1);

  const bool world = targetText == "world";
  // Only a single digit names a character, so "10" and "03" are refused.
  if (!world && !(targetText.size() == 1 && targetText[0] >= '0' && targetText[0] <= '9'))
    return "no character '" + PrintableText(targetText) + "': N is 0 to 9, or world for the country";
  planned.target = world ? datafiles::kWorldTarget : targetText[0] - '0';
  // The key is looked up among the world's keys or among the characters', so a character key after
  // "world." counts as unknown.
  const std::optional<EditKey> key = datafiles::EditKeyFromName(keyText, world);
  if (!key) {
    std::string allKeys;
    for (const datafiles::EditRule& rule : datafiles::EditRules())
      if (rule.world == world) allKeys += (allKeys.empty() ? "" : ", ") + std::string(rule.name);
    return "no value '" + PrintableText(keyText) + "' " + (world ? "of the country" : "of a character") +
           "; the keys are " + allKeys;
  }
  planned.key = *key;
  // A key that exists for characters in general can still be missing from this character's record.
  if (!world && !datafiles::CharacterHas(planned.target, *key))
    return "character " + CharacterText(image, planned.target) + " has no " + keyText + "; it has " +
           KeysOf(planned.target);

  if (*key == EditKey::item) {
    const int32_t weaponCode = datafiles::LoadInt32(
        image.buffer.data() + datafiles::kCharacterRecordSize * size_t(planned.target) +
        datafiles::kCharacterFieldOffsets[size_t(datafiles::CharacterRef::weaponCode)]);
    const std::vector<std::string> list = datafiles::ItemListFor(weaponCode);
    // An empty value means no item and is stored as -1 without consulting the list.
    if (valueText.empty()) {
      planned.value = -1;
      return std::nullopt;
    }
    // Names are compared in Shift-JIS, the encoding the item lists are kept in.
    const std::string name = base::SjisFromUtf8(valueText);
    if (std::find(list.begin(), list.end(), name) != list.end()) {
      const auto& names = datafiles::ItemNames();
      // The value stored is the name's position in the full item table, not its position in the
      // character's list.
      planned.value = int32_t(std::find(names.begin(), names.end(), name) - names.begin());
      return std::nullopt;
    }
    std::string offered;
    for (const std::string& entry : list)
      if (!entry.empty()) offered += (offered.empty() ? "" : ", ") + base::Utf8FromSjis(entry);
    return "'" + PrintableText(valueText) + "' is not in the item list of character " +
           CharacterText(image, planned.target) + ": " + offered + ", or empty for none";
  }

  const datafiles::EditRule& rule = datafiles::RuleOf(*key);
  // The range text is made before parsing, so both refusals below show the same range.
  const std::string allowed = *key == EditKey::hp ? "0 to maxHp" : AllowedText(rule, rule.max);
  const std::optional<int64_t> number = WholeNumber(valueText);
  if (!number) return "'" + PrintableText(valueText) + "' is not a whole number; " + keyText + " is " + allowed;
  // Here hp is bounded only by the highest maxHp the rules allow. Its real bound, the character's
  // maxHp once everything is applied, is checked in SetValues.
  const int64_t max = *key == EditKey::hp ? int64_t(datafiles::RuleOf(EditKey::maxHp).max) : int64_t(rule.max);
  // With min 7 and step 7, 21 passes because (21 - 7) % 7 == 0, and 20 is refused.
  if (*number < rule.min || *number > max || (rule.step > 1 && (*number - rule.min) % rule.step != 0))
    return std::to_string(*number) + " is not allowed: " + keyText + " is " + allowed;
  // The number lies within the rule's int32_t bounds here, so the cast keeps its value.
  planned.value = int32_t(*number);
  return std::nullopt;
}

// ---- Writing the edited save ----

// Writes `edited` over `given` as the editor's 上書き保存 does: the file must still hold
// `originalBytes`; a restore point of the save and its slot list first; the save written in
// place; then the slot's line of PlayList.dat, when the folder has one.
int WriteEditedSave(const base::PathString& given, const std::string& originalBytes, const SaveImage& edited,
                    bool backup, std::ostream& out, std::ostream& err) {
  const base::PathString path = base::AbsolutePath(given);
  // If the save cannot be opened for writing, nothing else is tried and nothing is kept.
  std::optional<datafiles::GameFile> target = datafiles::OpenSaveTarget(path);
  if (!target) {
    PrintFileError(err, given, datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  // Bounded as the first read was: a file that grew past any save has changed too.
  const std::optional<std::string> now = datafiles::fs::ReadWholeFileBounded(path, datafiles::kMaxSaveFileSize);
  // A failed read, or any difference from the bytes the edit started from, stops the write, so the
  // edit is never laid over content it was not made from.
  if (!now || *now != originalBytes) {
    err << "fbedit: " << Utf8Argument(given) << ": the file changed while it was being edited; nothing was written\n";
    return kExitRefused;
  }
  // The folder is needed to find PlayList.dat and the file name for its line. A path that cannot
  // be split is refused as unopenable.
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path);
  if (!parts) {
    PrintFileError(err, given, datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  const base::PathString listPath = datafiles::SlotListPath(parts->folder);
  // The slot list is named even when it does not exist. Per MakeRestorePoint's rule, a file that
  // is absent is simply nothing to keep, and the save is still kept.
  if (!MakeRestorePoint(datafiles::RestoreAction::Edit, {path, listPath}, backup, err)) return kExitRefused;

  // target is moved into the write. lastWrite is the save's new write time, which its PlayList.dat
  // line is given below.
  const std::optional<datafiles::FileTime> lastWrite = datafiles::WriteSaveImage(edited, std::move(*target));
  if (!lastWrite) {
    PrintFileError(err, given, datafiles::messages::CannotWriteFile());
    return kExitRefused;
  }
  // Changes are listed from the bytes first read to the edited image, so the lines show what this
  // command changed, tied values included. An empty list still means the save was written.
  const std::vector<datafiles::SaveChange> changes = datafiles::ListSaveChanges(ImageOfBytes(originalBytes), edited);
  if (changes.empty()) out << "変更はありません\n";
  PrintChangeLines(changes, out);
  // Only an existing PlayList.dat is updated; a folder without one is left as it is.
  if (datafiles::fs::FileExists(listPath)) {
    try {
      // The slot's line gets the file name in Shift-JIS, the in-game year, month and day of the
      // edited save, and the new write time.
      datafiles::WriteSlotListEntry(base::SjisFromPath(parts->fileName), parts->folder,
                                    datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::year),
                                    datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::month),
                                    datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::day), *lastWrite);
    } catch (const datafiles::AppError& e) {
      err << "fbedit: " << Utf8Argument(given) << ": the save was written, but not its line of PlayList.dat: ";
      PrintMessage(err, e.what());
      // The save stays written. This refusal is only about the list line, and the message says so.
      return kExitRefused;
    }
  }
  return kExitDone;
}

}  // namespace

int SetValues(const base::Path& file, const std::vector<std::string>& assignments, bool backup, std::ostream& out,
              std::ostream& err) {
  const std::optional<SaveImage> original = ReadSaveWithData(file.native(), err);
  if (!original) return kExitRefused;
  std::vector<PlannedValue> planned;
  bool refused = false;
  // Every assignment is checked, even after one is refused, so all the reasons are printed in a
  // single run.
  for (const std::string& assignment : assignments) {
    PlannedValue value;
    if (const std::optional<std::string> reason = CheckAssignment(*original, assignment, value)) {
      err << "fbedit: " << PrintableText(assignment) << ": " << *reason << '\n';
      refused = true;
    } else {
      planned.push_back(value);
    }
  }
  // `edited` is a copy. The original stays the reference for the file check and for the list of
  // changes.
  SaveImage edited = *original;
  if (!refused) {
    // ＨＰ last, so that it is held against the 最大ＨＰ the command ends with, whatever
    // the order of the assignments.
    std::stable_partition(planned.begin(), planned.end(), [](const PlannedValue& v) { return v.key != EditKey::hp; });
    for (const PlannedValue& v : planned) {
      if (v.key == EditKey::hp) {
        // Read from `edited`, so this is the maxHp after every earlier assignment, including one
        // made in this same command.
        const int32_t maxHp = datafiles::ReadEditValue(edited, v.target, EditKey::maxHp);
        if (v.value > maxHp) {
          err << "fbedit: " << PrintableText(v.assignment) << ": hp " << v.value << " is above the maxHp of character "
              << CharacterText(edited, v.target) << ", " << maxHp << ", at the end; hp is 0 to maxHp\n";
          refused = true;
          // The loop goes on, so that every hp above its maxHp is reported. The edited copy is
          // then dropped unwritten.
          continue;
        }
      }
      // Values are written one at a time into the copy. Per the help text, the editor's rules also
      // change what they tie to a value, such as an item's bonuses.
      datafiles::WriteEditValue(edited, v.target, v.key, v.value);
    }
  }
  if (refused) {
    err << "fbedit: nothing was written\n";
    return kExitRefused;
  }
  // The file check in WriteEditedSave compares the file on disk against these bytes.
  const std::string originalBytes(original->buffer.begin(), original->buffer.end());
  return WriteEditedSave(file.native(), originalBytes, edited, backup, out, err);
}

int MaxValues(const base::Path& file, const std::string& what, bool backup, std::ostream& out, std::ostream& err) {
  const std::optional<SaveImage> original = ReadSaveWithData(file.native(), err);
  if (!original) return kExitRefused;
  SaveImage edited = *original;
  // RunFbedit's IsMember check already limits `what`. The final else answers a call made with any
  // other word.
  if (what == "all")
    datafiles::MaxAllCharacters(edited);
  else if (what == "hp")
    datafiles::RecoverAllHp(edited);
  else if (what == "world")
    datafiles::MaxWorld(edited);
  else if (what.size() == 1 && what[0] >= '0' && what[0] <= '9')
    datafiles::MaxCharacter(edited, what[0] - '0');
  else
    return UsageError(err, "max takes 0 to 9, all, hp or world");
  // As in SetValues, the bytes first read guard the write against a file changed in between.
  const std::string originalBytes(original->buffer.begin(), original->buffer.end());
  return WriteEditedSave(file.native(), originalBytes, edited, backup, out, err);
}

namespace {

int PrintDiff(const SaveImage& before, const SaveImage& after, bool json, std::ostream& out) {
  const std::vector<datafiles::SaveChange> changes = datafiles::ListSaveChanges(before, after);
  if (json)
    PrintChangesJson(changes, out);
  else
    PrintChangeLines(changes, out);
  // kExitDone when nothing differs and kExitChanges otherwise, the 0 and 1 the help text promises
  // for diff.
  return changes.empty() ? kExitDone : kExitChanges;
}

}  // namespace

int DiffSaves(const base::Path& oldFile, const base::Path& newFile, bool json, std::ostream& out,
              std::ostream& err) {
  const std::optional<SaveImage> before = ReadSaveWithData(oldFile.native(), err);
  // A save that cannot be read is trouble for diff, so the code is kExitUsage, which the help text
  // gives as 2, rather than kExitRefused.
  if (!before) return kExitUsage;
  const std::optional<SaveImage> after = ReadSaveWithData(newFile.native(), err);
  if (!after) return kExitUsage;
  return PrintDiff(*before, *after, json, out);
}

int DiffRestorePoint(const std::string& id, bool json, std::ostream& out, std::ostream& err) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  const std::optional<datafiles::RestorePoint> point = store ? store->Find(id) : std::nullopt;
  if (!point) {
    err << "fbedit: " << PrintableText(id) << ": no such restore point\n";
    return kExitUsage;
  }
  // The first kept copy that holds save data is compared with its file as it is now. Copies that
  // cannot be read or hold no save, such as a slot list kept with the save, are skipped.
  for (const datafiles::RestoreFile& f : point->files) {
    const std::optional<std::string> copy = store->ReadCopy(*point, f);
    if (!copy) continue;
    const SaveImage before = ImageOfBytes(*copy);
    if (!datafiles::HasSaveData(before)) continue;
    // The current file must hold save data. If it does not, diff stops here instead of trying
    // another kept file.
    const std::optional<SaveImage> after = ReadSaveWithData(f.path, err);
    if (!after) return kExitUsage;
    return PrintDiff(before, *after, json, out);
  }
  err << "fbedit: " << PrintableText(id) << ": the restore point holds no save\n";
  return kExitUsage;
}

namespace {

// Unreadable, and any value outside the named states, both give "unreadable".
const char* SlotStateName(datafiles::SlotState state) {
  switch (state) {
    case datafiles::SlotState::Data:
      return "data";
    case datafiles::SlotState::Empty:
      return "empty";
    case datafiles::SlotState::Missing:
      return "missing";
    case datafiles::SlotState::Unreadable:
      break;
  }
  return "unreadable";
}

}  // namespace

int ListSlots(const base::Path& folder, bool json, std::ostream& out, std::ostream& err) {
  // The folder is read through its absolute path, and messages name it as given.
  const datafiles::SlotOverview overview = datafiles::ReadSlotOverview(base::AbsolutePath(folder.native()));
  if (!overview.folderFound) {
    err << "fbedit: " << PrintablePath(folder.native()) << ": the folder cannot be read\n";
    return kExitRefused;
  }
  if (json) {
    Json slots = Json::array();
    for (const datafiles::SlotRow& row : overview.rows) {
      Json j;
      j["file"] = Utf8Path(row.fileName);
      // A negative line number is written as null rather than as the number.
      j["line"] = row.line >= 0 ? Json(row.line) : Json(nullptr);
      j["gameDate"] = base::Utf8FromSjis(row.gameDateSjis);
      j["savedAt"] = base::Utf8FromSjis(row.savedAtSjis);
      j["state"] = SlotStateName(row.state);
      // The first character's name and the funds are only filled for a slot with data. Every other
      // state writes null for both.
      const bool data = row.state == datafiles::SlotState::Data;
      j["firstCharacter"] = data ? Json(base::Utf8FromSjis(row.firstNameSjis)) : Json(nullptr);
      j["funds"] = data ? Json(row.funds) : Json(nullptr);
      slots.push_back(std::move(j));
    }
    Json doc;
    // listFound tells a reader whether the rows came from PlayList.dat or from the folder's
    // Data*.dat files.
    doc["listFound"] = overview.listFound;
    doc["slots"] = std::move(slots);
    out << doc.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return kExitDone;
  }
  // In plain text, the same fact is a line before the table instead of a field.
  if (!overview.listFound) PrintMessage(out, datafiles::SlotListNotFoundText());
  using Align = TextTable::Align;
  const auto& titles = datafiles::SlotColumnTitles();
  // The column titles are the Shift-JIS texts of the load screen, converted to UTF-8. Only the
  // last column is right-aligned.
  TextTable table({{base::Utf8FromSjis(titles[0]), Align::left},
                   {base::Utf8FromSjis(titles[1]), Align::left},
                   {base::Utf8FromSjis(titles[2]), Align::left},
                   {base::Utf8FromSjis(titles[3]), Align::left},
                   {base::Utf8FromSjis(titles[4]), Align::right}});
  for (const datafiles::SlotRow& row : overview.rows) {
    std::vector<std::string> cells;
    // Each cell is converted and made printable. TextTable prints missing cells empty and ignores
    // extra ones.
    for (const std::string& text : datafiles::SlotRowTexts(row)) cells.push_back(PrintableText(base::Utf8FromSjis(text)));
    table.AddRow(std::move(cells));
  }
  // No indent here, unlike show's tables.
  table.Print(out, "");
  return kExitDone;
}

namespace {

// The arguments in UTF-8 for the parser, and the way back to each one as the platform gave
// it, so that a FILE reaches the file system unchanged (on Windows an argument may hold
// UTF-16 that has no UTF-8 form; it gets a stand-in word of its own).
class ArgumentWords {
 public:
  // A word that cannot be converted gets "#" and its index appended, so two such arguments stay
  // distinct and Original can map each one back.
  explicit ArgumentWords(const std::vector<base::PathString>& args) : args_(args) {
    for (size_t i = 0; i < args.size(); ++i) {
      std::string word = Utf8Argument(args[i]);
      if (word == "\xEF\xBF\xBD") word += "#" + std::to_string(i);
      words_.push_back(std::move(word));
    }
  }
  const std::vector<std::string>& Words() const { return words_; }
  // The argument a parsed word came from.
  base::PathString Original(const std::string& word) const {
    // The first argument with the same word wins. Unconvertible words are unique, and other equal
    // words come from arguments with the same UTF-8 text.
    for (size_t i = 0; i < words_.size(); ++i)
      if (words_[i] == word) return args_[i];
    // A word that no argument produced is turned back into a native path from its UTF-8 form.
    return base::Path(std::filesystem::u8path(word)).native();
  }

 private:
  // Only a reference is held, so an ArgumentWords must not outlive the vector it was built from.
  // RunFbedit keeps both within one call.
  const std::vector<base::PathString>& args_;
  std::vector<std::string> words_;
};

// The only words accepted as a first argument. Any other word that does not begin with '-' is
// refused with the tool's own message before CLI11 sees it.
constexpr const char* kCommands[] = {"show", "set", "max", "diff", "cg", "backups", "restore", "slots"};

}  // namespace

int RunFbedit(const std::vector<base::PathString>& args, std::ostream& out, std::ostream& err,
              bool* outIsJson) {
  const ArgumentWords arguments(args);
  const std::vector<std::string>& words = arguments.Words();
  // --help wins wherever it stands before "--", also after a mistake.
  for (const std::string& word : words) {
    // After "--" every word is an argument, so a file named "--help" can be given.
    if (word == "--") break;
    if (word == "--help" || word == "-h") {
      out << kHelp;
      return kExitDone;
    }
  }
  if (words.empty()) return UsageError(err, "a command is needed");
  // An empty first word, or one beginning with '-', is left to CLI11, which reports it while
  // parsing.
  if (words[0].empty() || words[0][0] != '-') {
    if (std::find(std::begin(kCommands), std::end(kCommands), words[0]) == std::end(kCommands))
      return UsageError(err, "unknown command '" + PrintableText(words[0]) + "'");
  }

  CLI::App app("fbedit", "fbedit");
  app.set_help_flag();  // --help is answered above, with the tool's own text
  app.allow_windows_style_options(false);  // "/x" is a path, not an option
  // Exactly one subcommand must be given.
  app.require_subcommand(1);
  bool json = false;
  bool noBackup = false;
  // The subcommands share these variables. Only one subcommand is parsed, so their values never
  // mix.
  std::string file, onOff, id;

  CLI::App* show = app.add_subcommand("show");
  show->add_flag("--json", json);
  show->add_option("FILE", file)->required();

  std::vector<std::string> assignments;
  CLI::App* set = app.add_subcommand("set");
  set->add_flag("--no-backup", noBackup);
  set->add_option("FILE", file)->required();
  set->add_option("ASSIGNMENT", assignments)->required();

  std::string what;
  CLI::App* max = app.add_subcommand("max");
  max->add_flag("--no-backup", noBackup);
  max->add_option("FILE", file)->required();
  // WHAT is limited here, so MaxValues' own check is only reached by a direct call.
  max->add_option("WHAT", what)
      ->required()
      ->check(CLI::IsMember({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "all", "hp", "world"}));

  std::string newFile;
  CLI::App* diff = app.add_subcommand("diff");
  diff->add_flag("--json", json);
  diff->add_option("OLD|ID", file)->required();
  // Kept to tell the two forms of diff apart after parsing. Without NEW, the first argument is a
  // restore point id.
  const CLI::Option* newGiven = diff->add_option("NEW", newFile);

  CLI::App* cg = app.add_subcommand("cg");
  cg->add_flag("--no-backup", noBackup);
  cg->add_option("on|off", onOff)->required()->check(CLI::IsMember({"on", "off"}));
  cg->add_option("FILE", file)->required();

  CLI::App* backups = app.add_subcommand("backups");
  backups->add_flag("--json", json);

  CLI::App* slots = app.add_subcommand("slots");
  slots->add_flag("--json", json);
  slots->add_option("FOLDER", file)->required();

  CLI::App* restore = app.add_subcommand("restore");
  restore->add_flag("--no-backup", noBackup);
  restore->add_option("ID", id)->required();

  try {
    std::vector<std::string> reversed(words.rbegin(), words.rend());  // the order CLI11 takes
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // Parse errors become usage errors. The message goes through PrintableText because it may
    // quote an argument.
    return UsageError(err, PrintableText(e.what()));
  }

  const bool backup = !noBackup;
  // `file` holds the parsed UTF-8 word, and Original turns it back into the argument as the
  // platform gave it. backups and restore never use it.
  const base::Path filePath(arguments.Original(file));
  if (show->parsed()) {
    // outIsJson is set only by the commands that can print JSON, and only when the caller passed a
    // pointer.
    if (outIsJson != nullptr) *outIsJson = json;
    return ShowSave(filePath, json, out, err);
  }
  if (set->parsed()) return SetValues(filePath, assignments, backup, out, err);
  if (max->parsed()) return MaxValues(filePath, what, backup, out, err);
  if (diff->parsed()) {
    if (outIsJson != nullptr) *outIsJson = json;
    // count() is 0 when NEW was not given. `file` is then passed as the id as typed, not as a
    // path.
    if (newGiven->count() == 0) return DiffRestorePoint(file, json, out, err);
    return DiffSaves(filePath, base::Path(arguments.Original(newFile)), json, out, err);
  }
  if (cg->parsed()) return RewriteCgFlags(filePath, onOff == "on", backup, out, err);
  if (backups->parsed()) {
    if (outIsJson != nullptr) *outIsJson = json;
    return ListRestorePoints(json, out, err);
  }
  if (restore->parsed()) return RestoreFiles(id, backup, out, err);
  if (slots->parsed()) {
    if (outIsJson != nullptr) *outIsJson = json;
    return ListSlots(filePath, json, out, err);
  }
  // Reached only if no subcommand is marked as parsed.
  return UsageError(err, "a command is needed");
}

}  // namespace fbedit
