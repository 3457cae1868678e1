// fbedit's commands, run in-process on real temporary files.
#include "cli/fbedit_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "datafiles/character_fields.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "base/text_encoding.h"
#include "tests/support/backup_folder.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace {

using base::Path;
using base::PathString;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Everything one in-process run of fbedit leaves behind. The exit code starts at -1 so a run that
// never happened cannot pass for success, and the json flag is filled by RunFbedit through its
// out-parameter.
struct Result {
  int code = -1;
  std::string out, err;
  bool json = false;  // what the command says of its output
};

// A keyword or a file name given in UTF-8, as the platform passes arguments.
PathString Arg(const std::string& utf8) { return std::filesystem::u8path(utf8).native(); }
// A C string goes through the std::string overload, so u8path reads it as UTF-8 on every platform
// rather than in the local code page.
PathString Arg(const char* utf8) { return Arg(std::string(utf8)); }
// A Path is handed over in its native form unchanged, so RunFbedit sees the file name exactly as
// the filesystem spells it, with no UTF-8 round trip.
PathString Arg(const Path& path) { return path.native(); }

// Each argument is turned into a PathString by the matching Arg overload, so tests may mix
// literals, strings and Paths. Output and errors go to string streams, not the console.
template <typename... Args>
Result Fbedit(const Args&... args) {
  // The pack expansion keeps the argument order, which matters because fbedit treats options and
  // operands by position.
  std::vector<PathString> list{Arg(args)...};
  std::ostringstream out, err;
  Result result;
  // RunFbedit reports through its pointer whether it wrote JSON, which lets tests check the mode
  // the command chose.
  result.code = fbedit::RunFbedit(list, out, err, &result.json);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// Later runs of the program in this process keep their restore points under the given folder. Each
// test that makes or lists points calls this first with a folder inside its own TempDir.
void SetBackupDir(const Path& folder) { testsupport::UseBackupFolder(folder); }
// The environment is registered during static initialisation, before any test runs. The pointer is
// kept only so the call has somewhere to go, and gtest owns the object from then on.
const auto* const kBackups = ::testing::AddGlobalTestEnvironment(new testsupport::BackupFolderEnvironment);

// Messages are kept in Shift-JIS, while fbedit prints UTF-8. This gives the exact text of one
// error line, which tests append after "fbedit: PATH: ".
std::string Line(const std::string& sjisMessage) { return base::Utf8FromSjis(sjisMessage) + "\n"; }

// The default sample with the cases the JSON must get right: a weapon code past the
// weapons, an item index past the items, negative values, bonuses as stored (not as the
// item rules would compute them) and the largest year byte.
testsupport::SampleSave JsonSample() {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  // Code 7 is one past the last weapon code the test below maps to a name (0 to 6), so its
  // "weapon" must be null while "weaponCode" still holds 7.
  save.characters[7].weaponCode = 7;
  // Item index 20 is past 13, the last index with a name, so "item" must be null and "itemIndex"
  // must stay 20.
  save.characters[3].itemIndex = 20;
  save.characters[1].hp = -3;
  // 70000 does not fit in 16 bits, so a narrowing anywhere between the file and the JSON would
  // show here.
  save.characters[2].troops = 70000;
  // These bonus values do not come from the item table, so the JSON must copy the four stored ints
  // rather than recompute them from the item.
  save.characters[4].itemBonus = {1, -2, 3, 400};
  save.world.funds = -123456;
  // 255 is the top of a byte field. Both land and year must come out unsigned.
  save.world.land = 255;
  // The year is shown as the stored byte plus one, so this byte must come out as 256 and not wrap
  // to 0.
  save.world.year = 255;
  return save;
}

// Record 5's name: "ア" and then a lone lead byte, which is no Shift-JIS character.
constexpr size_t kBadNameRecord = 5;
// Writes four bytes at the start of record kBadNameRecord. Records are 136 bytes apart, so with
// record 5 the name begins at byte 680. The trailing zero ends the name right after the lone lead
// byte.
void PutBadName(std::vector<uint8_t>& bytes) {
  const uint8_t name[] = {0x83, 0x41, 0x82, 0x00};
  std::copy(std::begin(name), std::end(name), bytes.begin() + 136 * kBadNameRecord);
}

// Runs show --json on the edge-case sample and checks the key order, every field of every
// character, the world block and that the file is untouched.
TEST(FbeditShow, JsonHoldsEveryFieldAsStored) {
  TempDir dir;
  const testsupport::SampleSave save = JsonSample();
  std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  PutBadName(bytes);
  const Path file = dir / "Data000.dat";
  WriteBytes(file, bytes);

  const Result r = Fbedit("show", "--json", file);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  // Exactly one newline, and it is the last byte, so the whole document is on a single line.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one object on one line";
  // ordered_json keeps keys in the order they were parsed, so the key lists below reflect the
  // order fbedit wrote them in, not alphabetical order.
  const auto doc = nlohmann::ordered_json::parse(r.out);

  // The shape: keys in the documented order.
  std::vector<std::string> keys;
  // Top-level keys must be just these two, in this order.
  for (const auto& item : doc.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"characters", "world"}));
  ASSERT_EQ(doc["characters"].size(), 10u);
  keys.clear();
  // Key order is checked on character 0 only. The loop further down checks the values of all ten.
  for (const auto& item : doc["characters"][0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"index", "name", "weaponCode", "weapon", "maxHp", "hp", "combat",
                                            "intellect", "negotiation", "loyalty", "troops", "affection",
                                            "speed", "itemIndex", "item", "itemBonus"}));
  keys.clear();
  for (const auto& item : doc["world"].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"funds", "population", "land", "development", "commerce", "military",
                                            "magic", "support", "publicOrder", "year", "month", "day"}));

  // Every field of every record is compared with the sample it was built from. Out-of-range codes
  // and indices must give null names while their raw numbers are kept.
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE("character " + std::to_string(k));
    const testsupport::SampleCharacter& c = save.characters[size_t(k)];
    const auto& j = doc["characters"][size_t(k)];
    EXPECT_EQ(j["index"], k);
    // The lone lead byte decodes to U+FFFD, the replacement character, whose UTF-8 form is EF BF
    // BD. The valid "ア" before it is kept.
    if (size_t(k) == kBadNameRecord)
      EXPECT_EQ(j["name"], "ア\xEF\xBF\xBD");
    else
      EXPECT_EQ(j["name"], c.nameUtf8);
    EXPECT_EQ(j["weaponCode"], c.weaponCode);
    // A weapon code picks a row of WeaponNameMap, and that row's value indexes ItemNames. So the
    // weapon name comes from the item name list through this map.
    if (c.weaponCode >= 0 && c.weaponCode <= 6)
      EXPECT_EQ(j["weapon"], base::Utf8FromSjis(
                                 datafiles::ItemNames()[size_t(datafiles::WeaponNameMap[size_t(c.weaponCode)])]));
    else
      EXPECT_TRUE(j["weapon"].is_null());
    EXPECT_EQ(j["maxHp"], c.maxHp);
    EXPECT_EQ(j["hp"], c.hp);
    EXPECT_EQ(j["combat"], c.combat);
    EXPECT_EQ(j["intellect"], c.intellect);
    EXPECT_EQ(j["negotiation"], c.negotiation);
    EXPECT_EQ(j["loyalty"], c.loyalty);
    EXPECT_EQ(j["troops"], c.troops);
    EXPECT_EQ(j["affection"], c.affection);
    EXPECT_EQ(j["speed"], c.speed);
    EXPECT_EQ(j["itemIndex"], c.itemIndex);
    // Index -1 (character 8 in the default sample) and 20 both fall outside 0 to 13 and must give
    // a null "item".
    if (c.itemIndex >= 0 && c.itemIndex <= 13)
      EXPECT_EQ(j["item"], base::Utf8FromSjis(datafiles::ItemNames()[size_t(c.itemIndex)]));
    else
      EXPECT_TRUE(j["item"].is_null());
    // The bonus is compared as the array stored in the file. For character 4 that is [1, -2, 3,
    // 400].
    EXPECT_EQ(j["itemBonus"], nlohmann::ordered_json(c.itemBonus));
  }
  // The cases above, spelled out.
  EXPECT_TRUE(doc["characters"][7]["weapon"].is_null());
  // These fixed strings check the map lookups above against known names, so a wrong map would not
  // pass just by agreeing with itself.
  EXPECT_EQ(doc["characters"][0]["weapon"], "魔剣ギルガザムネ");
  EXPECT_EQ(doc["characters"][3]["weapon"], "ガムダムハンマー");
  EXPECT_TRUE(doc["characters"][3]["item"].is_null());
  EXPECT_EQ(doc["characters"][3]["itemIndex"], 20);
  EXPECT_EQ(doc["characters"][8]["itemIndex"], -1);
  EXPECT_TRUE(doc["characters"][8]["item"].is_null());
  EXPECT_EQ(doc["characters"][0]["item"], "賢者の石");

  const auto& w = doc["world"];
  EXPECT_EQ(w["funds"], -123456);
  EXPECT_EQ(w["population"], save.world.population);
  EXPECT_EQ(w["land"], 255);
  EXPECT_EQ(w["development"], save.world.development);
  EXPECT_EQ(w["commerce"], save.world.commerce);
  EXPECT_EQ(w["military"], save.world.military);
  EXPECT_EQ(w["magic"], save.world.magic);
  EXPECT_EQ(w["support"], save.world.support);
  EXPECT_EQ(w["publicOrder"], save.world.publicOrder);
  EXPECT_EQ(w["year"], 256) << "the stored byte plus one";
  EXPECT_EQ(w["month"], save.world.month);
  EXPECT_EQ(w["day"], save.world.day);

  // show opens the file for reading only, so every byte must be as it was written.
  EXPECT_EQ(ReadBytes(file), bytes) << "show never changes the file";
}

// --json may come before or after the file, or before "--". After "--" every word is a file, even
// one spelled like an option.
TEST(FbeditShow, OptionsMayStandAnywhereBeforeTheFile) {
  TempDir dir;
  const Path file = dir / "Data001.dat";
  WriteBytes(file, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  // The first run fixes the reference output. The other option placements must print it byte for
  // byte.
  const Result first = Fbedit("show", "--json", file);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(first.json);
  // Both runs in the braces happen before the loop starts. Each must give JSON identical to the
  // reference run.
  for (const Result& r : {Fbedit("show", file, "--json"), Fbedit("show", "--json", "--", file)}) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, first.out);
    EXPECT_TRUE(r.json);
  }
  // Plain text, also for a file whose name looks like the option.
  const Path named = dir / "--json";
  WriteBytes(named, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  // Neither run may pick JSON: the first has no option, and in the second the name comes after
  // "--". A "{" as the first byte would mean JSON.
  for (const Result& r : {Fbedit("show", file), Fbedit("show", "--", named)}) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(r.json);
    EXPECT_NE(r.out.substr(0, 1), "{");
  }
}

// Display columns of UTF-8 text made of ASCII and three-byte kana and kanji.
size_t Columns(const std::string& text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    const bool ascii = static_cast<unsigned char>(text[i]) < 0x80;
    columns += ascii ? 1 : 2;
    i += ascii ? 1 : 3;
  }
  return columns;
}

// Checks the plain-text layout: the weapon column lines up whatever the name width, and every
// stats row is as long as its header. Then checks that the file is unchanged.
TEST(FbeditShow, PlainTextIsAlignedAndLeavesTheFileAlone) {
  TempDir dir;
  const testsupport::SampleSave save = testsupport::DefaultSampleSave();
  const std::vector<uint8_t> bytes = testsupport::SaveBytes(save);
  const Path file = dir / "Data000.dat";
  WriteBytes(file, bytes);

  const Result r = Fbedit("show", file);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // Each name is on a line of its own, and the weapon column starts at the same place
  // on every one of them, however wide the name.
  size_t weaponColumn = 0;
  for (int k = 0; k < 10; ++k) {
    const testsupport::SampleCharacter& c = save.characters[size_t(k)];
    // The expected weapon cell is the code, a space and the weapon name. Default codes are all in
    // the mapped range, so the lookup needs no check here.
    const std::string weapon =
        std::to_string(c.weaponCode) + " " +
        base::Utf8FromSjis(datafiles::ItemNames()[size_t(datafiles::WeaponNameMap[size_t(c.weaponCode)])]);
    int found = 0;
    for (const std::string& line : lines) {
      // A name may appear on at most one line. Counting the hits catches both a missing name and a
      // repeated one.
      const size_t name = line.find(c.nameUtf8);
      if (name == std::string::npos) continue;
      ++found;
      // The search starts after the name, so a weapon name that happens to contain the character
      // name cannot match early.
      const size_t at = line.find(weapon, name + c.nameUtf8.size());
      ASSERT_NE(at, std::string::npos) << line;
      // Character 0 fixes the weapon column. Every later row, whatever the width of its name, must
      // reach the same column count.
      if (k == 0) weaponColumn = Columns(line.substr(0, at));
      EXPECT_EQ(Columns(line.substr(0, at)), weaponColumn) << line;
    }
    EXPECT_EQ(found, 1) << c.nameUtf8;
  }
  // The stats are right-aligned numbers: every row of that table is as wide as its header.
  size_t header = 0;
  while (header < lines.size() && lines[header].find("intellect") == std::string::npos) ++header;
  ASSERT_LT(header + 10, lines.size());
  // Matching byte lengths show the right-aligned numbers pad every row to the header width.
  for (size_t i = header + 1; i <= header + 10; ++i) EXPECT_EQ(lines[i].size(), lines[header].size()) << lines[i];
  // 123456 is the default funds, and 賢者の石 is character 0's default item. Both must appear
  // somewhere in the text.
  EXPECT_NE(r.out.find("123456"), std::string::npos);
  EXPECT_NE(r.out.find("賢者の石"), std::string::npos);

  EXPECT_EQ(ReadBytes(file), bytes);
}

// Each bad input must exit 1 with one error line, print nothing to standard output, and leave the
// file as it was, or still absent.
TEST(FbeditShow, RefusesWhatTheEditorRefusesAndChangesNothing) {
  TempDir dir;
  testsupport::SampleSave empty = testsupport::DefaultSampleSave();
  empty.hasData = false;
  std::vector<uint8_t> shortSave = testsupport::SaveBytes(testsupport::DefaultSampleSave());
  shortSave.resize(1451);  // the marker is there, the world block is not whole
  struct Case {
    const char* what;
    bool exists;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"missing file", false, {}, Line(datafiles::messages::CannotOpenFile())},
      {"no data", true, testsupport::SaveBytes(empty), Line(datafiles::messages::NotSaveData())},
      {"shorter than a save", true, shortSave, Line(datafiles::messages::NotSaveData())},
      {"empty file", true, {}, Line(datafiles::messages::NotSaveData())},
  };
  // Each case gets its own file name, so the missing-file case never finds a file left by another
  // case.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const Path file = dir / ("Data00" + std::to_string(i) + ".dat");
    if (c.exists) WriteBytes(file, c.bytes);
    // The error path is the same whether or not JSON was asked for. "--" here only ends the
    // options before the file.
    for (const char* json : {"--json", "--"}) {
      const Result r = Fbedit("show", json, file);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.out, "");
      // Errors are "fbedit: PATH: message", with the path printed as UTF-8.
      EXPECT_EQ(r.err, "fbedit: " + file.u8string() + ": " + c.message);
    }
    if (c.exists)
      EXPECT_EQ(ReadBytes(file), c.bytes);
    else
      EXPECT_FALSE(std::filesystem::exists(file)) << "never created";
  }
  // Pins the decoded message text, so a change to the message tables shows up here and not only
  // through Line.
  EXPECT_EQ(Line(datafiles::messages::CannotOpenFile()), "ファイルが開けません\n");
  EXPECT_EQ(Line(datafiles::messages::NotSaveData()), "データの入ったセーブファイルではありません\n");
}

// The file name is non-ASCII. It is built with u8path and passed as a Path, so it must reach the
// open call intact on both narrow and wide platforms.
TEST(FbeditShow, OpensAJapanesePath) {
  TempDir dir;
  const Path file = dir.path() / std::filesystem::u8path("セーブ・データ.dat");
  WriteBytes(file, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  const Result r = Fbedit("show", file);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ユキノ"), std::string::npos);
}

// A Memory.dat whose bytes are neither 0 nor 1, so that every flag byte shows its change.
std::vector<uint8_t> MemoryWithoutFlagValues(size_t size) {
  std::vector<uint8_t> bytes = testsupport::MemoryBytes(size);
  for (uint8_t& b : bytes)
    if (b <= 1) b = 0xA5;
  return bytes;
}

// Lists the offsets where the two buffers differ, comparing only up to the shorter length. Callers
// check that the sizes are equal on their own.
std::vector<size_t> ChangedOffsets(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  return changed;
}

// cg on must set exactly 185 bytes to 1, the first at offset 1 and the last at offset 1233. cg off
// must set the same offsets to 0 and touch nothing else.
TEST(FbeditCg, OnAndOffRewriteExactlyTheFlagBytes) {
  TempDir dir;
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);

  const Result on = Fbedit("cg", "on", file);
  EXPECT_EQ(on.code, 0) << on.err;
  EXPECT_EQ(on.out, "書き換えました\n");
  EXPECT_EQ(on.err, "");
  const std::vector<uint8_t> afterOn = ReadBytes(file);
  ASSERT_EQ(afterOn.size(), original.size());
  const std::vector<size_t> flags = ChangedOffsets(original, afterOn);
  // The count and the two end offsets pin the flag table. A flag that moved or went missing would
  // change one of them.
  EXPECT_EQ(flags.size(), 185u);
  for (size_t i : flags) EXPECT_EQ(afterOn[i], 1) << "offset " << i;
  ASSERT_FALSE(flags.empty());
  EXPECT_EQ(flags.front(), 1u);
  EXPECT_EQ(flags.back(), 1233u);

  const Result off = Fbedit("cg", "off", file);
  EXPECT_EQ(off.code, 0) << off.err;
  EXPECT_EQ(off.out, "書き換えました\n");
  const std::vector<uint8_t> afterOff = ReadBytes(file);
  ASSERT_EQ(afterOff.size(), original.size());
  // Comparing against the original, not against the file after cg on, proves that off touches the
  // same set of bytes as on.
  EXPECT_EQ(ChangedOffsets(original, afterOff), flags);
  for (size_t i : flags) EXPECT_EQ(afterOff[i], 0) << "offset " << i;
}

// The last flag is at offset 1233, so a file needs 1234 bytes. One of 1233 bytes is one short and
// must be refused without being written.
TEST(FbeditCg, RefusesAShortOrMissingFile) {
  TempDir dir;
  const Path shortFile = dir / "Memory.dat";
  const std::vector<uint8_t> shortBytes = MemoryWithoutFlagValues(1233);
  WriteBytes(shortFile, shortBytes);
  for (const char* value : {"on", "off"}) {
    SCOPED_TRACE(value);
    const Result r = Fbedit("cg", value, shortFile);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fbedit: " + shortFile.u8string() + ": " +
                         Line(datafiles::MessageFor(datafiles::CgRewriteResult::notMemoryFile)));
    EXPECT_EQ(ReadBytes(shortFile), shortBytes);
  }
  EXPECT_EQ(Line(datafiles::MessageFor(datafiles::CgRewriteResult::notMemoryFile)),
            Line(datafiles::messages::NotMemoryFile()));

  // The parent folder does not exist either. The command must not create the file or its folder.
  const Path missing = dir / "missing" / "Memory.dat";
  const Result r = Fbedit("cg", "on", missing);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fbedit: " + missing.u8string() + ": ファイルが開けません\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// cg makes a restore point. Restoring it brings back the original, and that restore keeps its own
// point, which in turn brings back the all-on bytes.
TEST(FbeditBackups, CgKeepsARestorePointThatRestoreBringsBackAndThatRestoreCanUndo) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  ASSERT_EQ(Fbedit("cg", "on", file).code, 0);
  const std::vector<uint8_t> allOn = ReadBytes(file);

  const Result listed = Fbedit("backups", "--json");
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_TRUE(listed.json);
  const auto points = nlohmann::json::parse(listed.out);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]["action"], "cg-on");
  ASSERT_EQ(points[0]["files"].size(), 1u);
  // The manifest stores the path as UTF-8. Arg turns it back into native form for an exact
  // comparison with the file written.
  EXPECT_EQ(Arg(points[0]["files"][0]["path"].get<std::string>()), file.native());
  EXPECT_EQ(points[0]["files"][0]["size"], 1300);
  // The id is taken from the listing, so the test never has to predict the timestamp fbedit used
  // to name the point.
  const std::string id = points[0]["id"];

  const Result text = Fbedit("backups");
  EXPECT_EQ(text.code, 0);
  EXPECT_FALSE(text.json);
  // In the text listing each id is followed by two spaces and then the rest of the row.
  EXPECT_NE(text.out.find(id + "  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("cg-on"), std::string::npos) << text.out;

  const Result restored = Fbedit("restore", id);
  ASSERT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(restored.out, "restored " + file.u8string() + "\n");
  EXPECT_EQ(ReadBytes(file), original);

  // The restore kept what it overwrote: restoring that brings the flags back.
  const auto after = nlohmann::json::parse(Fbedit("backups", "--json").out);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["action"], "restore");
  ASSERT_EQ(Fbedit("restore", after[0]["id"].get<std::string>()).code, 0);
  EXPECT_EQ(ReadBytes(file), allOn);
}

// When the backup folder cannot be made, because a file has its name, cg must refuse and name
// --no-backup. With that flag it writes without a point.
TEST(FbeditBackups, WithoutARestorePointNothingIsWrittenUnlessAskedTo) {
  TempDir dir;
  // A plain file in the folder's place makes creating the restore point fail.
  WriteBytes(dir / "backups", {1, 2, 3});  // a file where the folder should be
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);

  const Result refused = Fbedit("cg", "on", file);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("cannot make a restore point"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--no-backup"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(file), original);

  const Result forced = Fbedit("cg", "--no-backup", "on", file);
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(ReadBytes(file), original);

  // The id has the right form but names no point, so restore reports it by id and exits 1.
  const Result unknown = Fbedit("restore", "20261213-101522-123");
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err, "fbedit: 20261213-101522-123: no such restore point\n");
}

// ---- Restore points written by hand: a full store, odd folders, forged manifests ---------

namespace fsys = std::filesystem;

// Builds a manifest like the one fbedit writes: created, action and version, plus a files list
// with one entry holding the absolute path, the copy's byte count and the copy's file name in the
// point folder.
std::string ManifestText(const std::string& created, const std::string& action, const Path& file,
                         const std::string& copyBytes) {
  const nlohmann::json manifest = {
      {"created", created},
      {"action", action},
      {"version", "0.16a"},
      {"files", {{{"path", file.u8string()}, {"size", copyBytes.size()}, {"copy", file.filename().u8string()}}}}};
  return manifest.dump();
}

// A complete restore point as the program writes one: the copy of `file`, then the manifest.
void WritePoint(const Path& backups, const std::string& id, const std::string& created, const Path& file,
                const std::string& copyBytes, const std::string& action = "cg-on") {
  fsys::create_directories(backups / id);
  testsupport::WriteText(backups / id / file.filename(), copyBytes);
  testsupport::WriteText(backups / id / datafiles::kManifestName, ManifestText(created, action, file, copyBytes));
}

// Restore point number `i` (0-299) of a day: ids and times one second apart.
std::string PointId(const std::string& day, int i) {
  char id[32];
  std::snprintf(id, sizeof id, "%s-00%02d%02d-000", day.c_str(), i / 60, i % 60);
  return id;
}
// Uses the same split into minutes and seconds as PointId, so point i's time matches its id, for
// example "T00:01:15+09:00" for i = 75.
std::string PointCreated(const std::string& isoDay, int i) {
  char created[40];
  std::snprintf(created, sizeof created, "%sT00:%02d:%02d+09:00", isoDay.c_str(), i / 60, i % 60);
  return created;
}

// The listing split into points fbedit can read and the ids it marks unreadable. The order of the
// JSON is kept within each group.
struct Listed {
  std::vector<std::string> ids;         // complete points, newest first
  std::vector<std::string> actions;
  std::vector<std::string> unreadable;  // ids of points listed as unreadable
};
// Parses backups --json. An entry without an "unreadable" key counts as readable, since value()
// falls back to false.
Listed ListPoints() {
  const Result r = Fbedit("backups", "--json");
  EXPECT_EQ(r.code, 0) << r.err;
  Listed listed;
  for (const auto& p : nlohmann::json::parse(r.out)) {
    if (p.value("unreadable", false)) {
      listed.unreadable.push_back(p["id"]);
    } else {
      listed.ids.push_back(p["id"]);
      listed.actions.push_back(p["action"]);
    }
  }
  return listed;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// True where the refusal of a read-only file cannot be seen: root may write one.
bool MayWriteReadOnly(const Path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

// Leaves only the read bits, removing write permission for owner, group and others alike.
void MakeReadOnly(const Path& path) {
  fsys::permissions(path, fsys::perms::owner_read | fsys::perms::group_read | fsys::perms::others_read);
}

// The current folder changed for one test.
class InFolder {
 public:
  explicit InFolder(const Path& folder) : old_(fsys::current_path()) { fsys::current_path(folder); }
  ~InFolder() { fsys::current_path(old_); }

 private:
  Path old_;
};

// The store already holds 200 points. The listing still holds 200 after the restore adds its own,
// so one point made room. It must be ids[1], the oldest besides the point being restored.
TEST(FbeditRestore, TheOldestOfAFullStoreIsRestoredAndKeptBesideTheRestoresOwnPoint) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WriteBytes(file, MemoryWithoutFlagValues(1300));
  std::vector<std::string> ids;
  for (int i = 0; i < 200; ++i) {
    ids.push_back(PointId("20200101", i));
    // Each copy has its own text, so the file contents show which point was restored.
    WritePoint(dir / "backups", ids.back(), PointCreated("2020-01-01", i), file, "copy " + std::to_string(i));
  }

  const Result r = Fbedit("restore", ids[0]);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "restored " + file.u8string() + "\n");
  EXPECT_EQ(testsupport::ReadText(file), "copy 0");
  const Listed listed = ListPoints();
  EXPECT_EQ(listed.ids.size(), 200u);
  ASSERT_FALSE(listed.actions.empty());
  EXPECT_EQ(listed.actions.front(), "restore");
  EXPECT_TRUE(Contains(listed.ids, ids[0])) << "the chosen point survives its own restore";
  EXPECT_FALSE(Contains(listed.ids, ids[1])) << "the oldest of the others made room";
}

// Every existing point is named after the point cg will make, so cg's point is the oldest by name.
// It must still survive the trimming that keeps the store at 200.
TEST(FbeditBackups, ACommandKeepsItsPointInAStoreOfLaterNames) {
  // The clock was corrected back: 200 points seem to come from the future.
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  for (int i = 0; i < 200; ++i)
    WritePoint(dir / "backups", PointId("20991231", i), PointCreated("2099-12-31", i), file, "future");

  const Result r = Fbedit("cg", "off", file);
  EXPECT_EQ(r.code, 0) << r.err;
  const Listed listed = ListPoints();
  EXPECT_EQ(listed.ids.size(), 200u);
  const auto made = std::find(listed.actions.begin(), listed.actions.end(), "cg-off");
  ASSERT_NE(made, listed.actions.end()) << "the point cg made is gone";
  const std::string id = listed.ids[size_t(made - listed.actions.begin())];
  // The copy in the new point holds the bytes from before cg off ran.
  EXPECT_EQ(ReadBytes(dir / "backups" / id / "Memory.dat"), original);
}

// A file named relative to the working directory is saved in the manifest by its absolute path.
// Error messages still use the name exactly as typed.
TEST(FbeditBackups, ARelativeFileIsKeptAndRestoredByItsFullPath) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  fsys::create_directories(dir / "game");
  const Path file = dir / "game" / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  {
    InFolder game(dir / "game");
    const Result r = Fbedit("cg", "on", "Memory.dat");
    EXPECT_EQ(r.code, 0) << r.err;
    const Result missing = Fbedit("cg", "on", "Other.dat");
    EXPECT_EQ(missing.err, "fbedit: Other.dat: ファイルが開けません\n") << "named as given";
  }
  const auto points = nlohmann::json::parse(Fbedit("backups", "--json").out);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(Arg(points[0]["files"][0]["path"].get<std::string>()), file.native());

  // From another directory, restore must write the absolute path in the manifest and leave the
  // same-named file here untouched.
  InFolder elsewhere(dir.path());
  const std::vector<uint8_t> bystander = {1, 2, 3};
  WriteBytes(dir / "Memory.dat", bystander);
  const Result restored = Fbedit("restore", points[0]["id"].get<std::string>());
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(ReadBytes(file), original);
  EXPECT_EQ(ReadBytes(dir / "Memory.dat"), bystander);
}

// Folders whose names are close to, but not of, the id form are neither listed nor pruned. Points
// whose manifests this build cannot read are listed as unreadable but kept.
TEST(FbeditBackups, FoldersThatAreNotPointsOfThisVersionAreNeverRemoved) {
  TempDir dir;
  const Path backups = dir / "backups";
  SetBackupDir(backups);
  const Path file = dir / "Memory.dat";
  WriteBytes(file, MemoryWithoutFlagValues(1300));
  // Names with a space, extra words, an extra field, or an invalid field value. None of them may
  // be taken for a point.
  const std::vector<std::string> foreign = {"20200101-000000 old saves", "20240101-120000-photos",
                                            "20200101-000000-000-1", "20201301-000000-000"};
  for (const std::string& name : foreign) {
    fsys::create_directories(backups / name);
    testsupport::WriteText(backups / name / "keep.txt", "mine");
  }
  // Complete points this version cannot read: a newer version's action, a hand edit.
  WritePoint(backups, "20200101-000001-000", "2020-01-01T00:00:01+09:00", file, "copy", "future-action");
  fsys::create_directories(backups / "20200101-000002-000");
  testsupport::WriteText(backups / "20200101-000002-000" / datafiles::kManifestName,
                         R"({"created":"2020-01-01T00:00:02+09:00","action":"save","version":"0.16a","files":"x"})");

  ASSERT_EQ(Fbedit("cg", "on", file).code, 0);
  for (const std::string& name : foreign) EXPECT_TRUE(fsys::exists(backups / name / "keep.txt")) << name;
  EXPECT_TRUE(fsys::exists(backups / "20200101-000001-000" / "Memory.dat"));
  EXPECT_TRUE(fsys::exists(backups / "20200101-000002-000" / datafiles::kManifestName));

  const Listed listed = ListPoints();
  EXPECT_EQ(listed.ids.size(), 1u);
  // Unreadable ids are listed newest first, like the readable ones.
  EXPECT_EQ(listed.unreadable, (std::vector<std::string>{"20200101-000002-000", "20200101-000001-000"}));
  const Result text = Fbedit("backups");
  EXPECT_EQ(text.code, 0);
  EXPECT_NE(text.out.find("20200101-000001-000  (unreadable manifest)\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("old saves"), std::string::npos) << text.out;
}

// Each manifest has a bad files field: null, an object, an empty list, a repeated entry, or a
// valid list followed by 2 MiB of spaces (2 << 20 = 2097152). Every one must count as no restore
// point.
TEST(FbeditRestore, ForgedOrEmptyManifestsAreNoRestorePoints) {
  TempDir dir;
  const Path backups = dir / "backups";
  SetBackupDir(backups);
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  const std::string start = R"({"created":"2020-01-01T00:00:00+09:00","action":"save","version":"0.16a","files":)";
  const std::string entry =
      nlohmann::json({{"path", file.u8string()}, {"size", 4}, {"copy", "Memory.dat"}}).dump();
  const std::vector<std::string> forged = {start + "null}", start + "{}}", start + "[]}",
                                           start + "[" + entry + "," + entry + "]}",
                                           start + "[" + entry + "]}" + std::string(2 << 20, ' ')};
  for (size_t i = 0; i < forged.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string id = PointId("20200101", int(i));
    fsys::create_directories(backups / id);
    testsupport::WriteText(backups / id / "Memory.dat", "copy");
    testsupport::WriteText(backups / id / datafiles::kManifestName, forged[i]);
    const Result r = Fbedit("restore", id);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fbedit: " + id + ": no such restore point\n");
    // Every refusal must leave the target file untouched.
    EXPECT_EQ(ReadBytes(file), original);
  }
  EXPECT_TRUE(ListPoints().ids.empty());
  // cg still works with the junk in the store, and the folders survive the pruning that cg's new
  // point triggers.
  ASSERT_EQ(Fbedit("cg", "on", file).code, 0) << "junk in the store stops no command";
  for (size_t i = 0; i < forged.size(); ++i) EXPECT_TRUE(fsys::exists(backups / PointId("20200101", int(i))));
}

// The file the point names does not exist. Restore writes it from the copy, and no point is made
// before it, since there was nothing to save.
TEST(FbeditRestore, AFileThatHasGoneIsRecreatedWithoutAnEmptyPoint) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WritePoint(dir / "backups", "20200101-000000-000", "2020-01-01T00:00:00+09:00", file, "copy");
  const Result r = Fbedit("restore", "20200101-000000-000");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(testsupport::ReadText(file), "copy");
  EXPECT_EQ(ListPoints().ids, (std::vector<std::string>{"20200101-000000-000"})) << "nothing was there to keep";
}

// A read-only target is refused with a message saying so, and its bytes stay. The test is skipped
// where this process could write the file anyway.
TEST(FbeditRestore, RefusesAReadOnlyFileAndSaysSo) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WritePoint(dir / "backups", "20200101-000000-000", "2020-01-01T00:00:00+09:00", file, "copy");
  WriteBytes(file, {1, 2, 3});
  MakeReadOnly(file);
  if (MayWriteReadOnly(file)) GTEST_SKIP() << "this process may write read-only files";
  const Result r = Fbedit("restore", "20200101-000000-000");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fbedit: " + file.u8string() + ": the file is read-only\n");
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
}

// show needs to read only, so a read-only save is shown as usual.
TEST(FbeditShow, ShowsAReadOnlySave) {
  TempDir dir;
  const Path file = dir / "Data001.dat";
  WriteBytes(file, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  MakeReadOnly(file);
  const Result r = Fbedit("show", file);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ユキノ"), std::string::npos);
}

// A store path that is a file is an error for both output modes. A store folder that does not
// exist yet just means there are no points.
TEST(FbeditBackups, AnUnreadableStoreIsAnError) {
  TempDir dir;
  WriteBytes(dir / "backups", {1, 2, 3});  // a file where the folder should be
  SetBackupDir(dir / "backups");
  for (const Result& r : {Fbedit("backups"), Fbedit("backups", "--json")}) {
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fbedit: " + (dir / "backups").u8string() + ": the restore points cannot be read\n");
  }
  SetBackupDir(dir / "not yet made");
  const Result empty = Fbedit("backups");
  EXPECT_EQ(empty.code, 0) << empty.err;
  EXPECT_NE(empty.out.find("No restore points"), std::string::npos);
}

#ifndef _WIN32
// Restore through a symbolic link writes the target's bytes and leaves the link itself a link.
TEST(FbeditRestore, WritesThroughASymbolicLink) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  fsys::create_directories(dir / "real");
  const Path target = dir / "real" / "Memory.dat";
  const Path link = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(target, original);
  fsys::create_symlink(target, link);
  ASSERT_EQ(Fbedit("cg", "on", link).code, 0);
  ASSERT_NE(ReadBytes(target), original);

  const Result r = Fbedit("restore", ListPoints().ids.at(0));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fsys::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(ReadBytes(target), original);
}

// A point folder that is a symbolic link is not treated as a point: not listed and not restored.
// The file it names stays unchanged.
TEST(FbeditBackups, ALinkedPointFolderIsNotOurs) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WriteBytes(file, {1, 2, 3});
  WritePoint(dir / "elsewhere", "20200101-000000-000", "2020-01-01T00:00:00+09:00", file, "copy");
  fsys::create_directories(dir / "backups");
  fsys::create_directory_symlink(dir / "elsewhere" / "20200101-000000-000", dir / "backups" / "20200101-000000-000");
  const Result r = Fbedit("restore", "20200101-000000-000");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(ListPoints().ids.empty());
}

// The manifest path holds ESC and BEL control bytes. The text listing must print the file name
// without them.
TEST(FbeditBackups, PathsReachTheTerminalCleaned) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  WritePoint(dir / "backups", "20200101-000000-000", "2020-01-01T00:00:00+09:00",
             dir / "\x1b]0;owned\x07Memory.dat", "copy");
  const Result r = Fbedit("backups");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Memory.dat"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
}
#endif

// ---- set, max, diff ------------------------------------------------------------------

void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}
// Records are 136 bytes apart, so field offset 24 (ＨＰ) of character 3 is byte 3 × 136 + 24 = 432.
size_t FieldAt(int character, size_t offsetInRecord) { return 136 * size_t(character) + offsetInRecord; }
constexpr size_t kMaxHpAt = 20, kHpAt = 24, kAffectionAt = 48, kItemIndexAt = 68, kItemBonusAt = 76;

// A game folder with Data001.dat (character 3 at ＨＰ 105 of 130, character 2 holding
// 結界石) and a PlayList.dat of three lines.
struct EditFolder {
  TempDir dir;
  Path save = dir / "Data001.dat";
  Path list = dir / "PlayList.dat";
  std::vector<uint8_t> bytes;
  std::string listText = testsupport::PlayListText(3);
  EditFolder() {
    SetBackupDir(dir / "backups");
    testsupport::SampleSave sample = testsupport::DefaultSampleSave();
    sample.characters[3].maxHp = 130;
    sample.characters[3].hp = 105;
    sample.characters[2].itemIndex = 9;
    sample.characters[2].itemBonus = datafiles::ItemBonusTable[9];
    bytes = testsupport::SaveBytes(sample);
    WriteBytes(save, bytes);
    testsupport::WriteText(list, listText);
  }
  // Reads the store straight through RestorePointStore, without going through the backups command,
  // so tests can check action and files as stored.
  std::vector<datafiles::RestorePoint> Points() const {
    return datafiles::RestorePointStore((dir / "backups").native()).List();
  }
};

// A last line without a newline is still returned, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// set prints one line per changed value, ordered by target and then by key. Lowering 最大ＨＰ below ＨＰ
// lowers ＨＰ too, and a new item brings its bonus row. The slot's PlayList line is rewritten, and
// the edit's restore point holds both files.
TEST(FbeditSet, ChangesOnlyTheNamedValuesAndWhatTheRulesTieToThemAsOverwriteSaves) {
  EditFolder f;
  const Result r = Fbedit("set", f.save, "3.maxHp=100", "2.item=賢者の石", "world.funds=5000", "world.year=5");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"2 ミズホ アイテム 結界石 → 賢者の石", "3 ヒバリ ＨＰ 105 → 100",
                                                    "3 ヒバリ 最大ＨＰ 130 → 100", "world 国 年 3 → 5",
                                                    "world 国 資金 123456 → 5000"}));

  std::vector<uint8_t> expected = f.bytes;
  PutInt32(expected, FieldAt(3, kMaxHpAt), 100);
  PutInt32(expected, FieldAt(3, kHpAt), 100);  // lowered with 最大ＨＰ
  PutInt32(expected, FieldAt(2, kItemIndexAt), 7);
  // The bonus comes from ItemBonusTable row 7, the new item, not from anything the command was
  // given.
  for (size_t i = 0; i < 4; ++i) PutInt32(expected, FieldAt(2, kItemBonusAt + 4 * i), datafiles::ItemBonusTable[7][i]);
  PutInt32(expected, datafiles::WorldBlockOffsets::funds, 5000);
  expected[datafiles::WorldBlockOffsets::year] = 4;  // the stored byte: the year shown minus one
  EXPECT_EQ(ReadBytes(f.save), expected) << "every other byte stays";

  // The slot's line names the new in-game date; the other lines stay.
  const std::string listNow = testsupport::ReadText(f.list);
  const std::vector<std::string> before = Lines(f.listText), after = Lines(listNow);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  const std::string date = base::SjisFromUtf8("Data001 : 05年");
  EXPECT_EQ(after[1].substr(0, date.size()), date);

  // The restore point came first and holds both files as they were.
  const std::vector<datafiles::RestorePoint> points = f.Points();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::Edit);
  ASSERT_EQ(points[0].files.size(), 2u);
  datafiles::RestorePointStore store((f.dir / "backups").native());
  // The point's first file is the save and its second is the PlayList, each as it was before the
  // edit.
  EXPECT_EQ(store.ReadCopy(points[0], points[0].files[0]), std::string(f.bytes.begin(), f.bytes.end()));
  EXPECT_EQ(store.ReadCopy(points[0], points[0].files[1]), f.listText);

  // diff ID shows what the command changed.
  const Result diff = Fbedit("diff", points[0].id);
  // diff on the edit's point compares it with the current file. It exits 1 because the files
  // differ, and its lines must equal what set printed.
  EXPECT_EQ(diff.code, 1) << diff.err;
  EXPECT_EQ(diff.out, r.out);
}

// With maxHp 255 and hp 200 in either order, hp is checked against the maxHp the command ends
// with, so neither order is refused or clamped.
TEST(FbeditSet, HpIsHeldAgainstTheMaxHpTheCommandEndsWithInEitherOrder) {
  for (const auto& order : {std::vector<std::string>{"3.hp=200", "3.maxHp=255"},
                            std::vector<std::string>{"3.maxHp=255", "3.hp=200"}}) {
    EditFolder f;
    const Result r = Fbedit("set", "--no-backup", f.save, order[0], order[1]);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> expected = f.bytes;
    PutInt32(expected, FieldAt(3, kMaxHpAt), 255);
    PutInt32(expected, FieldAt(3, kHpAt), 200);
    EXPECT_EQ(ReadBytes(f.save), expected);
    EXPECT_TRUE(f.Points().empty()) << "--no-backup";
  }
}

// Each case must exit 1, print nothing to standard output, and write a single reason plus "nothing
// was written". The save, the PlayList and the store stay as they were.
TEST(FbeditSet, ARefusedAssignmentWritesNothingAndSaysWhatIsAllowed) {
  struct Case {
    std::vector<std::string> assignments;
    std::string message;  // the first line on standard error
  } cases[] = {
      {{"3.maxHp=256"}, "fbedit: 3.maxHp=256: 256 is not allowed: maxHp is 0 to 255"},
      {{"3.combat=-1"}, "fbedit: 3.combat=-1: -1 is not allowed: combat is 0 to 255"},
      {{"world.day=10"}, "fbedit: world.day=10: 10 is not allowed: day is 7, 14, 21 or 28"},
      {{"world.year=6"}, "fbedit: world.year=6: 6 is not allowed: year is 1 to 5"},
      {{"world.funds=2147483648"}, "fbedit: world.funds=2147483648: 2147483648 is not allowed: funds is 0 to 2147483647"},
      {{"3.hp=1e2"}, "fbedit: 3.hp=1e2: '1e2' is not a whole number; hp is 0 to maxHp"},
      {{"3.hp="}, "fbedit: 3.hp=: '' is not a whole number; hp is 0 to maxHp"},
      {{"0.affection=5"}, "fbedit: 0.affection=5: character 0 (ユキノ) has no affection; it has hp, maxHp, combat, "
                          "intellect, negotiation, loyalty, troops, speed, item"},
      {{"9.speed=5"}, "fbedit: 9.speed=5: character 9 (" + testsupport::DefaultSampleSave().characters[9].nameUtf8 +
                          ") has no speed; it has affection"},
      {{"2.item=妖刀不知火"}, "fbedit: 2.item=妖刀不知火: '妖刀不知火' is not in the item list of character 2 (ミズホ): "
                               "超弩級ハリセン, 賢者の石, エビスのうちわ, 結界石, 古文書, ナニワ語の辞典, 守りの護符, 破壊神の像, "
                               "or empty for none"},
      {{"3.hp=131"}, "fbedit: 3.hp=131: hp 131 is above the maxHp of character 3 (ヒバリ), 130, at the end; hp is 0 to maxHp"},
      {{"3.hp=120", "3.maxHp=110"},
       "fbedit: 3.hp=120: hp 120 is above the maxHp of character 3 (ヒバリ), 110, at the end; hp is 0 to maxHp"},
      {{"3.mp=1"}, "fbedit: 3.mp=1: no value 'mp' of a character; the keys are hp, maxHp, combat, intellect, "
                   "negotiation, loyalty, troops, affection, speed, item"},
      {{"world.hp=1"}, "fbedit: world.hp=1: no value 'hp' of the country; the keys are year, month, day, funds, "
                       "population, land, development, commerce, military, magic, support, publicOrder"},
      {{"10.hp=1"}, "fbedit: 10.hp=1: no character '10': N is 0 to 9, or world for the country"},
      {{"Ｘ.hp=1"}, "fbedit: Ｘ.hp=1: no character 'Ｘ': N is 0 to 9, or world for the country"},
      {{"3hp=1"}, "fbedit: 3hp=1: not of the form N.KEY=VALUE or world.KEY=VALUE"},
      {{"3.hp"}, "fbedit: 3.hp: not of the form N.KEY=VALUE or world.KEY=VALUE"},
      {{"3.maxHp=255", "3.hp=x"}, "fbedit: 3.hp=x: 'x' is not a whole number; hp is 0 to maxHp"},
  };
  // One folder serves every case, which is only sound because each refusal leaves the files
  // untouched. The checks after the loop confirm that.
  EditFolder f;
  for (const Case& c : cases) {
    std::vector<PathString> args{Arg("set"), Arg(f.save)};
    std::string joined;
    for (const std::string& a : c.assignments) {
      args.push_back(Arg(a));
      joined += " " + a;
    }
    SCOPED_TRACE("fbedit set" + joined);
    std::ostringstream out, err;
    EXPECT_EQ(fbedit::RunFbedit(args, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.message + "\nfbedit: nothing was written\n");
  }
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
  EXPECT_EQ(testsupport::ReadText(f.list), f.listText);
  EXPECT_TRUE(f.Points().empty());
  // The backup folder is not even created, so a refusal happens before the restore point is made.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "backups"));
}

// When the backup folder cannot be made, set writes nothing. With --no-backup it writes combat,
// the int at record offset 28.
TEST(FbeditSet, WithoutARestorePointNothingIsWrittenUnlessNoBackupIsGiven) {
  EditFolder f;
  WriteBytes(f.dir / "not a folder", {1});
  SetBackupDir(f.dir / "not a folder");
  const Result refused = Fbedit("set", f.save, "3.combat=1");
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("fbedit: cannot make a restore point: "), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
  EXPECT_EQ(testsupport::ReadText(f.list), f.listText);

  const Result written = Fbedit("set", "--no-backup", f.save, "3.combat=1");
  EXPECT_EQ(written.code, 0) << written.err;
  std::vector<uint8_t> expected = f.bytes;
  PutInt32(expected, FieldAt(3, 28), 1);
  EXPECT_EQ(ReadBytes(f.save), expected);
}

// With no PlayList, set edits the save and creates no list. A no-data save is refused by set and
// max alike, and a missing save is never created.
TEST(FbeditSet, AFolderWithoutAListGetsNoneAndAFileThatIsNoSaveIsRefused) {
  EditFolder f;
  std::filesystem::remove(f.list);
  ASSERT_EQ(Fbedit("set", f.save, "world.land=9").code, 0);
  EXPECT_FALSE(std::filesystem::exists(f.list)) << "never created";
  EXPECT_EQ(ReadBytes(f.save)[datafiles::WorldBlockOffsets::land], 9);

  testsupport::SampleSave empty = testsupport::DefaultSampleSave();
  empty.hasData = false;
  const Path noData = f.dir / "Data002.dat";
  WriteBytes(noData, testsupport::SaveBytes(empty));
  for (const Result& r : {Fbedit("set", noData, "3.hp=1"), Fbedit("max", noData, "all")}) {
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "fbedit: " + noData.u8string() + ": データの入ったセーブファイルではありません\n");
  }
  EXPECT_EQ(ReadBytes(noData), testsupport::SaveBytes(empty));
  const Path missing = f.dir / "Data003.dat";
  EXPECT_EQ(Fbedit("set", missing, "3.hp=1").err, "fbedit: " + missing.u8string() + ": ファイルが開けません\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A read-only save is refused with the same cannot-open message and makes no restore point. The
// skip check opens the file for writing the way an edit must.
TEST(FbeditSet, RefusesAReadOnlySaveAsTheWindowDoes) {
  EditFolder f;
  MakeReadOnly(f.save);
  // Root may open a read-only file for writing (under wine too): then so may the window.
  if (std::fstream(f.save, std::ios::in | std::ios::out | std::ios::binary).is_open())
    GTEST_SKIP() << "this process may write read-only files";
  for (const Result& r : {Fbedit("set", f.save, "3.combat=1"), Fbedit("max", f.save, "world")}) {
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "fbedit: " + f.save.u8string() + ": ファイルが開けません\n");
  }
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
  EXPECT_TRUE(f.Points().empty());
}

// The values a save shows, by `show --json`.
nlohmann::json Shown(const Path& save) {
  const Result r = Fbedit("show", "--json", save);
  EXPECT_EQ(r.code, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

// Each max target is checked on a fresh folder: a single character, all characters, ＨＰ only, or
// the world block. Only fields the target covers change.
TEST(FbeditMax, EachCommandSetsWhatTheEditorsCommandSets) {
  const char* stats[] = {"maxHp", "hp", "combat", "intellect", "negotiation", "loyalty", "troops", "speed"};
  {
    EditFolder f;
    const nlohmann::json before = Shown(f.save);
    ASSERT_EQ(Fbedit("max", f.save, "0").code, 0);
    const nlohmann::json after = Shown(f.save);
    for (const char* key : stats) EXPECT_EQ(after["characters"][0][key], 255) << key;
    EXPECT_EQ(after["characters"][0]["affection"], before["characters"][0]["affection"]) << "0 has none";
    EXPECT_EQ(after["characters"][0]["item"], before["characters"][0]["item"]);
    // Characters 1 to 9 and the world must match their values from before exactly.
    for (int k = 1; k < 10; ++k) EXPECT_EQ(after["characters"][k], before["characters"][k]);
    EXPECT_EQ(after["world"], before["world"]);
    EXPECT_EQ(f.Points().at(0).action, datafiles::RestoreAction::Edit);
  }
  {
    EditFolder f;
    const nlohmann::json before = Shown(f.save);
    ASSERT_EQ(Fbedit("max", f.save, "all").code, 0);
    const nlohmann::json after = Shown(f.save);
    EXPECT_EQ(after["characters"][3]["hp"], 255);
    EXPECT_EQ(after["characters"][9]["affection"], 255);
    // Character 9 has only affection, so "all" raises that and leaves speed as stored.
    EXPECT_EQ(after["characters"][9]["speed"], before["characters"][9]["speed"]) << "9 has only affection";
    EXPECT_EQ(after["world"], before["world"]);
  }
  {
    EditFolder f;
    ASSERT_EQ(Fbedit("max", f.save, "hp").code, 0);
    std::vector<uint8_t> expected = f.bytes;
    const nlohmann::json shown = Shown(f.save);
    // max hp sets ＨＰ to 最大ＨＰ for characters 0 to 6, reading 最大ＨＰ back through show. Every other
    // byte must match the original.
    for (int k = 0; k < 7; ++k) PutInt32(expected, FieldAt(k, kHpAt), shown["characters"][k]["maxHp"]);
    EXPECT_EQ(ReadBytes(f.save), expected) << "only ＨＰ, of the characters that have both";
  }
  {
    EditFolder f;
    ASSERT_EQ(Fbedit("max", f.save, "world").code, 0);
    std::vector<uint8_t> expected = f.bytes;
    // These seven world bytes become 255. Funds, population and the date are absent from the list
    // and must stay.
    for (size_t at : {datafiles::WorldBlockOffsets::land, datafiles::WorldBlockOffsets::development,
                      datafiles::WorldBlockOffsets::commerce, datafiles::WorldBlockOffsets::military,
                      datafiles::WorldBlockOffsets::magic, datafiles::WorldBlockOffsets::support,
                      datafiles::WorldBlockOffsets::publicOrder})
      expected[at] = 255;
    EXPECT_EQ(ReadBytes(f.save), expected) << "funds, population and the date stay";
  }
}

// Like diff(1), it exits 0 when equal, 1 when the files differ and 2 on trouble. Text lines use
// the same format as set, and JSON gives one object per changed value, with null for no item.
TEST(FbeditDiff, ExitsAsDiffDoesWithLinesOrJson) {
  EditFolder f;
  const Path copy = f.dir / "copy.dat";
  WriteBytes(copy, f.bytes);
  const Result same = Fbedit("diff", f.save, copy);
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(Fbedit("diff", "--json", f.save, copy).out, "[]\n");

  // Three changes: 最大ＨＰ of character 3, the item of character 2 (emptied, so its bonus is zeroed
  // too) and funds.
  std::vector<uint8_t> changed = f.bytes;
  PutInt32(changed, FieldAt(3, kMaxHpAt), 255);
  PutInt32(changed, FieldAt(2, kItemIndexAt), -1);
  for (size_t i = 0; i < 4; ++i) PutInt32(changed, FieldAt(2, kItemBonusAt + 4 * i), 0);
  PutInt32(changed, datafiles::WorldBlockOffsets::funds, 7);
  WriteBytes(copy, changed);
  const Result text = Fbedit("diff", f.save, copy);
  EXPECT_EQ(text.code, 1) << text.err;
  EXPECT_FALSE(text.json);
  EXPECT_EQ(text.out, "2 ミズホ アイテム 結界石 → （なし）\n3 ヒバリ 最大ＨＰ 130 → 255\nworld 国 資金 123456 → 7\n");
  const Result json = Fbedit("diff", "--json", f.save, copy);
  EXPECT_EQ(json.code, 1);
  EXPECT_TRUE(json.json);
  EXPECT_EQ(json.out, R"([{"target":2,"name":"ミズホ","key":"item","old":"結界石","new":null},)"
                      R"({"target":3,"name":"ヒバリ","key":"maxHp","old":130,"new":255},)"
                      R"({"target":"world","name":"国","key":"funds","old":123456,"new":7}])"
                      "\n");

  // Trouble: a file that cannot be read, a file that is no save, a restore point that is not.
  const Path missing = f.dir / "gone.dat";
  const Result gone = Fbedit("diff", f.save, missing);
  EXPECT_EQ(gone.code, 2);
  EXPECT_EQ(gone.err, "fbedit: " + missing.u8string() + ": ファイルが開けません\n");
  // A PlayList is no save, so comparing it is trouble (2), not a difference (1).
  EXPECT_EQ(Fbedit("diff", f.list, f.save).code, 2);
  const Result noPoint = Fbedit("diff", "20200101-000000-000");
  EXPECT_EQ(noPoint.code, 2);
  EXPECT_EQ(noPoint.err, "fbedit: 20200101-000000-000: no such restore point\n");
  const Path memory = f.dir / "Memory.dat";
  WriteBytes(memory, testsupport::MemoryBytes());
  ASSERT_EQ(Fbedit("cg", "on", memory).code, 0);
  // The newest point was made by cg and holds Memory.dat only, so diff has no save to compare.
  const Result cgPoint = Fbedit("diff", f.Points().at(0).id);
  EXPECT_EQ(cgPoint.code, 2);
  EXPECT_EQ(cgPoint.err, "fbedit: " + f.Points().at(0).id + ": the restore point holds no save\n");
  // No operands and three operands are both usage errors and exit 2.
  EXPECT_EQ(Fbedit("diff").code, 2);
  EXPECT_EQ(Fbedit("diff", f.save, copy, copy).code, 2);
}

// Every file of a folder with its bytes: what a command that only reads must leave alone.
std::vector<std::pair<std::string, std::vector<uint8_t>>> FolderContents(const Path& folder) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    all.emplace_back(entry.path().filename().u8string(), ReadBytes(entry.path()));
  std::sort(all.begin(), all.end());
  return all;
}

// Slots follow the PlayList lines, in order. A line with no date is an empty slot. A dated line
// whose file is missing is shown as empty in text and as "missing" in JSON, and nothing in the
// folder changes.
TEST(FbeditSlots, ListsTheSlotsAsTheLoadScreenShowsThemInTextAndJson) {
  TempDir dir;
  testsupport::SampleSave other = testsupport::DefaultSampleSave();
  other.characters[0].nameUtf8 = "カエデ";
  other.world.funds = 42;
  testsupport::SampleSave noData = testsupport::DefaultSampleSave();
  noData.hasData = false;
  WriteBytes(dir / "Data000.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  WriteBytes(dir / "Data001.dat", testsupport::SaveBytes(other));
  WriteBytes(dir / "Data002.dat", testsupport::SaveBytes(noData));
  // Data003.dat is missing.
  testsupport::WriteText(dir / "PlayList.dat",
                         base::SjisFromUtf8("Data000 : 01年04月07日 | 2020/01/02  11:04:05 PM\r\n"
                                            "Data001 : 03年05月14日 | 2021/03/04  09:05:33 AM\r\n"
                                            "Data002 : \r\n"
                                            "Data003 : 02年01月07日 | 2019/12/31  12:00:00 PM\r\n"));
  const auto before = FolderContents(dir.path());

  const Result text = Fbedit("slots", dir.path());
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_FALSE(text.json);
  // The header columns are fixed. Funds are right-aligned, and empty slots leave the date and time
  // columns blank.
  EXPECT_EQ(text.out,
            "スロット     ゲーム内の日付  保存した日時             1 人目    資金\n"
            "Data000.dat  01年04月07日    2020/01/02  11:04:05 PM  ユキノ  123456\n"
            "Data001.dat  03年05月14日    2021/03/04  09:05:33 AM  カエデ      42\n"
            "Data002.dat                                           (空き)\n"
            "Data003.dat  02年01月07日    2019/12/31  12:00:00 PM  (空き)\n");

  const Result json = Fbedit("slots", "--json", dir.path());
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_TRUE(json.json);
  const auto doc = nlohmann::ordered_json::parse(json.out);
  EXPECT_EQ(doc["listFound"], true);
  ASSERT_EQ(doc["slots"].size(), 4u);
  // Keys come in a fixed order, and "line" is the 0-based line of the PlayList the slot came from.
  EXPECT_EQ(doc["slots"][1].dump(), R"({"file":"Data001.dat","line":1,"gameDate":"03年05月14日",)"
                                    R"("savedAt":"2021/03/04  09:05:33 AM","state":"data",)"
                                    R"("firstCharacter":"カエデ","funds":42})");
  EXPECT_EQ(doc["slots"][2]["state"], "empty");
  EXPECT_TRUE(doc["slots"][2]["firstCharacter"].is_null());
  EXPECT_EQ(doc["slots"][3]["state"], "missing");
  EXPECT_TRUE(doc["slots"][3]["funds"].is_null());
  EXPECT_EQ(FolderContents(dir.path()), before) << "listing writes nothing";
}

// With no PlayList, a notice line comes first. Then only files that are saves are listed:
// Memory.dat is skipped, and no list is created. A missing folder exits 1.
TEST(FbeditSlots, WithoutAListTheSavesOfTheFolderAreListedAfterALineSayingSo) {
  TempDir dir;
  WriteBytes(dir / "Data004.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  testsupport::WriteText(dir / "Memory.dat", "not a save");
  const Result r = Fbedit("slots", dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "セーブ一覧 (PlayList.dat) が見つかりません。フォルダにあるセーブファイルを表示しています。");
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("スロット", 0), 0u) << line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("Data004.dat", 0), 0u) << line;
  EXPECT_NE(line.find("ユキノ"), std::string::npos) << line;
  EXPECT_FALSE(std::getline(lines, line)) << "Memory.dat is no save: " << line;
  EXPECT_FALSE(std::filesystem::exists(dir / "PlayList.dat")) << "never created";
  EXPECT_EQ(nlohmann::json::parse(Fbedit("slots", "--json", dir.path()).out)["listFound"], false);

  const Path missing = dir / "no such folder";
  const Result gone = Fbedit("slots", missing);
  EXPECT_EQ(gone.code, 1);
  EXPECT_EQ(gone.out, "");
  EXPECT_EQ(gone.err, "fbedit: " + missing.u8string() + ": the folder cannot be read\n");
}

// Each bad command line exits 2, prints nothing to standard output and puts the usage on the error
// stream. Cases include a missing operand, an extra operand, an unknown option, an option a
// command does not take, an option before the command and a command in the wrong case.
TEST(FbeditUsage, BadUsageExitsTwoWithTheUsage) {
  TempDir dir;
  const Path save = dir / "Data000.dat";
  WriteBytes(save, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  const std::string file = save.u8string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"show"},
      {"show", "--json"},
      {"show", file, file},
      {"show", "--xml", file},
      {"--json", "show", file},
      {"cg"},
      {"cg", "on"},
      {"cg", "maybe", file},
      {"cg", "on", file, file},
      {"cg", "--json", "on", file},
      {"show", "--no-backup", file},
      {"backups", file},
      {"backups", "--no-backup"},
      {"restore"},
      {"restore", "--json", "20261213-101522-123"},
      {"restore", "20261213-101522-123", "20261213-101522-124"},
      {"edit", file},
      {"SHOW", file},
      {"slots"},
      {"set", file},
      {"set"},
      {"max", file},
      {"max", file, "10"},
      {"max", file, "ALL"},
      {"max", "--json", file, "all"},
      {"diff", "--no-backup", file, file},
      {"slots", "--no-backup", file},
      {"slots", file, file},
  };
  for (const auto& words : cases) {
    std::string joined;
    std::vector<PathString> args;
    for (const std::string& w : words) {
      joined += " " + w;
      args.push_back(Arg(w));
    }
    SCOPED_TRACE("fbedit" + joined);
    std::ostringstream out, err;
    EXPECT_EQ(fbedit::RunFbedit(args, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Usage: fbedit show [--json] FILE"), std::string::npos) << err.str();
  }
}

// --help, -h and a command's --help all exit 0 and print the full help to standard output. It
// names every command form, the backup folder variable and the exit codes.
TEST(FbeditUsage, HelpExplainsTheCommands) {
  for (const Result& r : {Fbedit("--help"), Fbedit("-h"), Fbedit("show", "--help")}) {
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* text : {"show [--json] FILE", "cg on [--no-backup] FILE", "cg off [--no-backup] FILE",
                             "backups [--json]", "restore [--no-backup] ID", "slots [--json] FOLDER",
                             "set [--no-backup] FILE ASSIGNMENT...", "max [--no-backup] FILE 0-9|all|hp|world",
                             "diff [--json] OLD NEW", "diff [--json] ID", "FB_EDIT_BACKUP_DIR", "Exit codes"})
      EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
