// fbedit set, max and diff, run in-process on real temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/text_encoding.h"
#include "cli/fbedit_output.h"
#include "cli/fbedit_test_support.h"
#include "datafiles/cg_flags.h"
#include "datafiles/character_fields.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

TEST(FbeditSet, ChangesOnlyTheNamedValuesAndWhatTheRulesTieToThemAsOverwriteSaves) {
  EditFolder f;
  // Four assignments in one command: a stat, an item and two values of the country.
  const Result r = Fbedit("set", f.save, "3.maxHp=100", "2.item=賢者の石", "world.funds=5000", "world.year=5");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Lines come sorted by character and then the country, not in the order given. The ＨＰ line
  // appears though hp was never named, because lowering 最大ＨＰ to 100 pulled hp 105 down with it.
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"2 ミズホ アイテム 結界石 → 賢者の石", "3 ヒバリ ＨＰ 105 → 100",
                                                    "3 ヒバリ 最大ＨＰ 130 → 100", "world 国 年 3 → 5",
                                                    "world 国 資金 123456 → 5000"}));

  std::vector<uint8_t> expected = f.bytes;
  PutInt32(expected, FieldAt(3, kMaxHpAt), 100);
  PutInt32(expected, FieldAt(3, kHpAt), 100);  // lowered with 最大ＨＰ
  // 賢者の石 is item 7. Setting an item writes its index and replaces all four bonuses with that table
  // row.
  PutInt32(expected, FieldAt(2, kItemIndexAt), 7);
  for (size_t i = 0; i < 4; ++i) PutInt32(expected, FieldAt(2, kItemBonusAt + 4 * i), datafiles::ItemBonusTable[7][i]);
  // Funds is a 32-bit value, while year is a single byte.
  PutInt32(expected, datafiles::WorldBlockOffsets::funds, 5000);
  expected[datafiles::WorldBlockOffsets::year] = 4;  // the stored byte: the year shown minus one
  EXPECT_EQ(ReadBytes(f.save), expected) << "every other byte stays";

  // The slot's line names the new in-game date; the other lines stay.
  const std::string listNow = testsupport::ReadText(f.list);
  // The list is compared line by line. Only the second line, Data001's, may change.
  const std::vector<std::string> before = Lines(f.listText), after = Lines(listNow);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  // PlayList.dat is Shift JIS, so the expected start is converted before comparing. Only that
  // start is checked; the rest of the line is not.
  const std::string date = base::SjisFromUtf8("Data001 : 05年");
  EXPECT_EQ(after[1].substr(0, date.size()), date);

  // The restore point came first and holds both files as they were.
  const std::vector<datafiles::RestorePoint> points = f.Points();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::Edit);
  ASSERT_EQ(points[0].files.size(), 2u);
  // Each copy in the point equals its file from before the edit, which shows the point was made
  // before the write.
  datafiles::RestorePointStore store((f.dir / "backups").native());
  EXPECT_EQ(store.ReadCopy(points[0], points[0].files[0]), std::string(f.bytes.begin(), f.bytes.end()));
  EXPECT_EQ(store.ReadCopy(points[0], points[0].files[1]), f.listText);

  // diff ID shows what the command changed: the save's values as set printed them, then
  // the slot line.
  const Result diff = Fbedit("diff", points[0].id);
  EXPECT_EQ(diff.code, 1) << diff.err;
  std::string lines;
  // Each line of set's output gets the save's name in front. For "a\nb\n" this yields
  // "Data001.dat: a\n" and then "Data001.dat: b\n"; text after the last newline would be dropped.
  for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines += "Data001.dat: " + r.out.substr(at, end + 1 - at);
  // The save's lines come first and match set's own output.
  EXPECT_EQ(diff.out.substr(0, lines.size()), lines);
  EXPECT_NE(diff.out.find("\nPlayList.dat: Data001.dat ゲーム内の日付 01年01月07日 \u2192 05年"), std::string::npos)
      << diff.out;
}

TEST(FbeditSet, HpIsHeldAgainstTheMaxHpTheCommandEndsWithInEitherOrder) {
  // Both orders must end the same: hp 200 is checked against the final maxHp of 255, not the 130
  // held before the command.
  for (const auto& order : {std::vector<std::string>{"3.hp=200", "3.maxHp=255"},
                            std::vector<std::string>{"3.maxHp=255", "3.hp=200"}}) {
    EditFolder f;
    const Result r = Fbedit("set", "--no-backup", f.save, order[0], order[1]);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> expected = f.bytes;
    // Only these two fields change; the --no-backup run makes no restore point.
    PutInt32(expected, FieldAt(3, kMaxHpAt), 255);
    PutInt32(expected, FieldAt(3, kHpAt), 200);
    EXPECT_EQ(ReadBytes(f.save), expected);
    EXPECT_TRUE(f.Points().empty()) << "--no-backup";
  }
}

TEST(FbeditSet, LeadingZerosAreAWholeNumber) {
  EditFolder f;
  // Thirteen digits with leading zeros give 255, neither too large nor read in another base. The
  // spaces around the item name are dropped.
  const Result r = Fbedit("set", f.save, "3.combat=0000000000255", "2.item= 賢者の石 ");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Shown(f.save)["characters"][3]["combat"], 255);
  EXPECT_EQ(Shown(f.save)["characters"][2]["item"], "賢者の石");  // trimmed as the item box trims
}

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
      {{"3.combat=99999999999999999999"},
       "fbedit: 3.combat=99999999999999999999: 99999999999999999999 is not allowed: combat is 0 to 255"},
      {{"3.maxHp=10", "3.maxHp=130"}, "fbedit: 3.maxHp=130: the same value is set by 3.maxHp=10; give each value once"},
      {{"world.funds=1", "3.hp=1", "world.funds=1"},
       "fbedit: world.funds=1: the same value is set by world.funds=1; give each value once"},
  };
  // One folder serves every row, since each refused command must leave it as it was.
  EditFolder f;
  for (const Case& c : cases) {
    // The arguments are given as the command line gives them: the command, the save, then the
    // assignments.
    std::vector<PathString> args{Arg("set"), Arg(f.save)};
    std::string joined;
    for (const std::string& a : c.assignments) {
      args.push_back(Arg(a));
      joined += " " + a;
    }
    // The trace names the command line of the row on any failed expectation.
    SCOPED_TRACE("fbedit set" + joined);
    std::ostringstream out, err;
    // Every refusal exits 1, whether of range, key, form or repetition.
    EXPECT_EQ(fbedit::RunFbedit(args, out, err), 1);
    EXPECT_EQ(out.str(), "");
    // Standard error holds exactly one reason and then the closing line. One bad assignment among
    // good ones refuses the whole command.
    EXPECT_EQ(err.str(), c.message + "\nfbedit: nothing was written\n");
  }
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
  EXPECT_EQ(testsupport::ReadText(f.list), f.listText);
  EXPECT_TRUE(f.Points().empty());
  // Not even the backups folder appears, because the refusal comes before any restore point is
  // begun.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "backups"));
}

TEST(FbeditSet, WithoutARestorePointNothingIsWrittenUnlessNoBackupIsGiven) {
  EditFolder f;
  // A plain one-byte file stands where the backups folder is set, so no restore point can be made
  // in it.
  WriteBytes(f.dir / "not a folder", {1});
  SetBackupDir(f.dir / "not a folder");
  const Result refused = Fbedit("set", f.save, "3.combat=1");
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  // The message is matched as a substring, so whatever follows it is not fixed.
  EXPECT_NE(refused.err.find("fbedit: cannot make a restore point: "), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
  EXPECT_EQ(testsupport::ReadText(f.list), f.listText);

  // --no-backup skips the restore point, and the same edit is then written.
  const Result written = Fbedit("set", "--no-backup", f.save, "3.combat=1");
  EXPECT_EQ(written.code, 0) << written.err;
  std::vector<uint8_t> expected = f.bytes;
  // 28 is where combat lies within a character's block, as 3.combat=1 shows.
  PutInt32(expected, FieldAt(3, 28), 1);
  EXPECT_EQ(ReadBytes(f.save), expected);
}

TEST(FbeditSet, AFolderWithoutAListGetsNoneAndAFileThatIsNoSaveIsRefused) {
  EditFolder f;
  // Without a PlayList.dat, the save is still edited.
  std::filesystem::remove(f.list);
  ASSERT_EQ(Fbedit("set", f.save, "world.land=9").code, 0);
  EXPECT_FALSE(std::filesystem::exists(f.list)) << "never created";
  // land is stored as a single byte.
  EXPECT_EQ(ReadBytes(f.save)[datafiles::WorldBlockOffsets::land], 9);

  testsupport::SampleSave empty = testsupport::DefaultSampleSave();
  // With hasData false, the file keeps the layout of a save, and the commands still refuse it.
  empty.hasData = false;
  const Path noData = f.dir / "Data002.dat";
  WriteBytes(noData, testsupport::SaveBytes(empty));
  // set and max refuse it alike, with the same message.
  for (const Result& r : {Fbedit("set", noData, "3.hp=1"), Fbedit("max", noData, "all")}) {
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "fbedit: " + noData.u8string() + ": データの入ったセーブファイルではありません\n");
  }
  EXPECT_EQ(ReadBytes(noData), testsupport::SaveBytes(empty));
  const Path missing = f.dir / "Data003.dat";
  // A missing save is reported and not created.
  EXPECT_EQ(Fbedit("set", missing, "3.hp=1").err, "fbedit: " + missing.u8string() + ": ファイルが開けません\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(FbeditSet, RefusesAReadOnlySaveAsTheWindowDoes) {
  EditFolder f;
  MakeReadOnly(f.save);
  // Root may open a read-only file for writing (under wine too): then so may the window.
  if (std::fstream(f.save, std::ios::in | std::ios::out | std::ios::binary).is_open())
    GTEST_SKIP() << "this process may write read-only files";
  // Both commands that write refuse before any write or restore point.
  for (const Result& r : {Fbedit("set", f.save, "3.combat=1"), Fbedit("max", f.save, "world")}) {
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "fbedit: " + f.save.u8string() + ": ファイルが開けません\n");
  }
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
  EXPECT_TRUE(f.Points().empty());
}

TEST(FbeditMax, EachCommandSetsWhatTheEditorsCommandSets) {
  // These are the eight stats max raises to 255; affection and item are not among them.
  const char* stats[] = {"maxHp", "hp", "combat", "intellect", "negotiation", "loyalty", "troops", "speed"};
  {
    EditFolder f;
    const nlohmann::json before = Shown(f.save);
    // max N raises only the stats that character has and leaves every other character and the
    // country alone.
    ASSERT_EQ(Fbedit("max", f.save, "0").code, 0);
    const nlohmann::json after = Shown(f.save);
    for (const char* key : stats) EXPECT_EQ(after["characters"][0][key], 255) << key;
    EXPECT_EQ(after["characters"][0]["affection"], before["characters"][0]["affection"]) << "0 has none";
    EXPECT_EQ(after["characters"][0]["item"], before["characters"][0]["item"]);
    for (int k = 1; k < 10; ++k) EXPECT_EQ(after["characters"][k], before["characters"][k]);
    EXPECT_EQ(after["world"], before["world"]);
    // max records its restore point as an Edit, as set does.
    EXPECT_EQ(f.Points().at(0).action, datafiles::RestoreAction::Edit);
  }
  {
    EditFolder f;
    const nlohmann::json before = Shown(f.save);
    // max all raises every character and still leaves the country alone.
    ASSERT_EQ(Fbedit("max", f.save, "all").code, 0);
    const nlohmann::json after = Shown(f.save);
    EXPECT_EQ(after["characters"][3]["hp"], 255);
    EXPECT_EQ(after["characters"][9]["affection"], 255);
    EXPECT_EQ(after["characters"][9]["speed"], before["characters"][9]["speed"]) << "9 has only affection";
    EXPECT_EQ(after["world"], before["world"]);
  }
  {
    EditFolder f;
    // max hp raises hp to each character's maxHp and touches nothing else.
    ASSERT_EQ(Fbedit("max", f.save, "hp").code, 0);
    std::vector<uint8_t> expected = f.bytes;
    const nlohmann::json shown = Shown(f.save);
    // Characters 0 to 6 are the ones with both hp and maxHp. maxHp is read after the run, which
    // max hp leaves unchanged.
    for (int k = 0; k < 7; ++k) PutInt32(expected, FieldAt(k, kHpAt), shown["characters"][k]["maxHp"]);
    EXPECT_EQ(ReadBytes(f.save), expected) << "only ＨＰ, of the characters that have both";
  }
  {
    EditFolder f;
    // max world sets these seven single-byte values to 255.
    ASSERT_EQ(Fbedit("max", f.save, "world").code, 0);
    std::vector<uint8_t> expected = f.bytes;
    for (size_t at : {datafiles::WorldBlockOffsets::land, datafiles::WorldBlockOffsets::development,
                      datafiles::WorldBlockOffsets::commerce, datafiles::WorldBlockOffsets::military,
                      datafiles::WorldBlockOffsets::magic, datafiles::WorldBlockOffsets::support,
                      datafiles::WorldBlockOffsets::publicOrder})
      expected[at] = 255;
    EXPECT_EQ(ReadBytes(f.save), expected) << "funds, population and the date stay";
  }
}

TEST(FbeditDiff, ExitsAsDiffDoesWithLinesOrJson) {
  EditFolder f;
  const Path copy = f.dir / "copy.dat";
  WriteBytes(copy, f.bytes);
  // Diffing two equal files exits 0 with no output.
  const Result same = Fbedit("diff", f.save, copy);
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(same.out, "");
  // With --json, no differences gives an empty array.
  EXPECT_EQ(Fbedit("diff", "--json", f.save, copy).out, "[]\n");

  std::vector<uint8_t> changed = f.bytes;
  PutInt32(changed, FieldAt(3, kMaxHpAt), 255);
  // Index -1 with all four bonuses at 0 is no item.
  PutInt32(changed, FieldAt(2, kItemIndexAt), -1);
  for (size_t i = 0; i < 4; ++i) PutInt32(changed, FieldAt(2, kItemBonusAt + 4 * i), 0);
  PutInt32(changed, datafiles::WorldBlockOffsets::funds, 7);
  WriteBytes(copy, changed);
  const Result text = Fbedit("diff", f.save, copy);
  EXPECT_EQ(text.code, 1) << text.err;
  EXPECT_FALSE(text.json);
  // Lines come in order: character 2, character 3, then the country.
  EXPECT_EQ(text.out, "2 ミズホ アイテム 結界石 → （なし）\n3 ヒバリ 最大ＨＰ 130 → 255\nworld 国 資金 123456 → 7\n");
  const Result json = Fbedit("diff", "--json", f.save, copy);
  EXPECT_EQ(json.code, 1);
  EXPECT_TRUE(json.json);
  // Row 9 of the table holds the bonuses of 結界石, the old item.
  const auto& b = datafiles::ItemBonusTable[9];
  // An item change carries the indexes and the bonuses beside the names; new is null for no item.
  EXPECT_EQ(json.out, R"([{"target":2,"name":"ミズホ","key":"item","old":"結界石","new":null,"oldItemIndex":9,)"
                      R"("newItemIndex":-1,"oldItemBonus":[)" + std::to_string(b[0]) + "," + std::to_string(b[1]) +
                          "," + std::to_string(b[2]) + "," + std::to_string(b[3]) +
                          R"(],"newItemBonus":[0,0,0,0]},)"
                          R"({"target":3,"name":"ヒバリ","key":"maxHp","old":130,"new":255},)"
                          R"({"target":"world","name":"国","key":"funds","old":123456,"new":7}])"
                          "\n");

  // No item that still carries a bonus is no item in JSON too, its bonuses as numbers; an
  // index that names no item is null beside its number.
  PutInt32(changed, FieldAt(2, kItemBonusAt), 5);
  // 40 names no item in the table.
  PutInt32(changed, FieldAt(3, kItemIndexAt), 40);
  WriteBytes(copy, changed);
  const nlohmann::json items = nlohmann::json::parse(Fbedit("diff", "--json", f.save, copy).out);
  // Four changes: character 2's item, character 3's 最大ＨＰ and item, and the funds.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0]["new"].is_null());
  EXPECT_EQ(items[0]["newItemBonus"], nlohmann::json::parse("[5,0,0,0]"));
  EXPECT_EQ(items[2]["key"], "item");  // character 3's, after its 最大ＨＰ
  EXPECT_TRUE(items[2]["new"].is_null());
  EXPECT_EQ(items[2]["newItemIndex"], 40);

  // Trouble: a file that cannot be read, a file that is no save, a restore point that is not.
  const Path missing = f.dir / "gone.dat";
  const Result gone = Fbedit("diff", f.save, missing);
  // Trouble exits 2, unlike a difference, which exits 1.
  EXPECT_EQ(gone.code, 2);
  EXPECT_EQ(gone.err, "fbedit: " + missing.u8string() + ": ファイルが開けません\n");
  // PlayList.dat is not a save, so comparing it is trouble too.
  EXPECT_EQ(Fbedit("diff", f.list, f.save).code, 2);
  // The argument is shaped like a restore point id but names none.
  const Result noPoint = Fbedit("diff", "20200101-000000-000");
  EXPECT_EQ(noPoint.code, 2);
  EXPECT_EQ(noPoint.err, "fbedit: 20200101-000000-000: no such restore point\n");
  // Too few or too many arguments are bad usage, which also exits 2.
  EXPECT_EQ(Fbedit("diff").code, 2);
  EXPECT_EQ(Fbedit("diff", f.save, copy, copy).code, 2);
}

// diff ID compares every file of the point with the file now: a save's values, the slot
// list's lines, the gallery flags on, a file gone since.
TEST(FbeditDiff, IdComparesEveryFileOfThePointWithTheFileNow) {
  EditFolder f;
  const Path memory = f.dir / "Memory.dat";
  const std::vector<uint8_t> gallery = testsupport::MemoryBytes();
  WriteBytes(memory, gallery);
  datafiles::RestorePointStore store((f.dir / "backups").native());
  // The point is made directly through the store, with the Save action, over the save, its list
  // and the gallery file.
  const datafiles::MadeRestorePoint made = store.Make(datafiles::RestoreAction::Save,
                                                      {f.save.native(), f.list.native(), memory.native()});
  ASSERT_TRUE(made.point);
  const std::string id = made.point->id;
  // Right after the point is made, nothing differs.
  const Result same = Fbedit("diff", id);
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(Fbedit("diff", "--json", id).out, "[]\n");

  std::vector<uint8_t> changed = f.bytes;
  PutInt32(changed, datafiles::WorldBlockOffsets::funds, 7);
  WriteBytes(f.save, changed);
  // The list is rewritten with a Data003.dat line that the point's copy lacks.
  testsupport::WriteText(f.list, testsupport::PlayListText(4));
  std::vector<uint8_t> allOn = gallery;
  // This turns every gallery flag on, giving 184 of 184.
  datafiles::ApplyCgFlags(allOn, 1);
  WriteBytes(memory, allOn);
  // The count before is taken from the untouched gallery bytes.
  const int onBefore = *datafiles::CountCgFlagsOn(std::string(gallery.begin(), gallery.end()));
  const Result text = Fbedit("diff", id);
  EXPECT_EQ(text.code, 1) << text.err;
  // Each change is prefixed by its file's name, in the order the point lists its files: save,
  // list, gallery.
  EXPECT_EQ(text.out, "Data001.dat: world 国 資金 123456 \u2192 7\n"
                      "PlayList.dat: Data003.dat ゲーム内の日付 （行なし） \u2192 01年01月07日\n"
                      "PlayList.dat: Data003.dat 保存した日時 （行なし） \u2192 2020/01/02  03:04:05 AM\n"
                      "Memory.dat: ＣＧ ONのフラグ " + std::to_string(onBefore) + " / 184 \u2192 184 / 184\n");
  const Result json = Fbedit("diff", "--json", id);
  EXPECT_EQ(json.code, 1);
  const nlohmann::json items = nlohmann::json::parse(json.out);
  ASSERT_EQ(items.size(), 4u);
  // In JSON, each entry also names its file by its full path.
  EXPECT_EQ(items[0], (nlohmann::json{{"file", f.save.u8string()}, {"target", "world"}, {"name", "国"},
                                       {"key", "funds"}, {"old", 123456}, {"new", 7}}));
  EXPECT_EQ(items[1]["target"], "Data003.dat");
  EXPECT_EQ(items[1]["key"], "gameDate");
  // old is null where the point's copy had no such line.
  EXPECT_TRUE(items[1]["old"].is_null());
  EXPECT_EQ(items[2]["key"], "savedAt");
  EXPECT_EQ(items[3]["key"], "galleryFlagsOn");
  EXPECT_EQ(items[3]["old"], onBefore);
  EXPECT_EQ(items[3]["new"], 184);

  // A file gone since is a difference; a damaged copy is trouble, after what could be said.
  std::filesystem::remove(memory);
  const Result gone = Fbedit("diff", id);
  // A file gone since is still a difference, so the exit code is 1.
  EXPECT_EQ(gone.code, 1) << gone.err;
  EXPECT_NE(gone.out.find("\nMemory.dat: ファイル " + std::to_string(onBefore) + " / 184 \u2192 （今はありません）\n"),
            std::string::npos)
      << gone.out;
  // Removing the list's copy from the point damages the point.
  std::filesystem::remove(store.CopyOf(*made.point, made.point->files[1]));
  const Result damaged = Fbedit("diff", id);
  EXPECT_EQ(damaged.code, 2);
  // The save's lines are still printed before the trouble is reported and the code becomes 2.
  EXPECT_NE(damaged.out.find("Data001.dat: world 国 資金"), std::string::npos);
  EXPECT_EQ(damaged.err, "fbedit: " + f.list.u8string() + ": its copy in restore point " + id + " is missing or damaged\n");
}

// A save whose name cannot give its line of the PlayList.dat beside it: refused before the
// save, the list or a restore point is written.
TEST(FbeditSet, ANameThatCannotGiveItsLineIsRefusedBeforeAnyWrite) {
  EditFolder f;
  // The slot number comes from the 5th to 7th characters of the name, so MySave.dat and Data1.dat
  // give none.
  const std::string noNumber =
      ": the file's name has no slot number (its 5th to 7th characters, as in Data001.dat), so the PlayList.dat "
      "beside it has no line for it\nfbedit: nothing was written\n";
  const std::string control =
      ": the file's name begins with control characters, which its line of PlayList.dat cannot hold\n"
      "fbedit: nothing was written\n";
  struct Case {
    std::string name, command, argument, message;
  };
  std::vector<Case> cases = {{"MySave.dat", "set", "3.maxHp=100", noNumber},
                             {"MySave.dat", "max", "all", noNumber},
                             {"Data1.dat", "max", "hp", noNumber}};
#ifndef _WIN32
  cases.push_back({"\r\n\r\n001.dat", "set", "3.maxHp=100", control});  // no such name on Windows
  cases.push_back({"Da\tta001.dat", "max", "world", control});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Path save = f.dir / c.name;
    WriteBytes(save, f.bytes);
    // Each row is a command that would otherwise write.
    const Result r = Fbedit(c.command, save, c.argument);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The message shows the path as PrintablePath gives it.
    EXPECT_EQ(r.err, "fbedit: " + fbedit::PrintablePath(save.native()) + c.message);
    EXPECT_EQ(ReadBytes(save), f.bytes);
  }
  // No row touched the list or made a restore point.
  EXPECT_EQ(testsupport::ReadText(f.list), f.listText);
  EXPECT_TRUE(f.Points().empty());

  // Without a list beside it the name gives no line, and the save is written.
  std::filesystem::remove(f.list);
  // This is MySave.dat from the rows above, now written.
  const Result written = Fbedit("set", f.dir / "MySave.dat", "3.maxHp=100");
  EXPECT_EQ(written.code, 0) << written.err;
  EXPECT_EQ(Shown(f.dir / "MySave.dat")["characters"][3]["maxHp"], 100);
}

// A command whose result the file already holds writes nothing: no save, no list line, no
// restore point; it says so and succeeds.
TEST(FbeditSet, AnEditThatChangesNothingWritesNothing) {
  EditFolder f;
  // A first max hp writes and makes one restore point. Afterwards character 3's hp equals its
  // maxHp of 130.
  ASSERT_EQ(Fbedit("max", f.save, "hp").code, 0);
  const std::vector<uint8_t> save = ReadBytes(f.save);
  const std::string list = testsupport::ReadText(f.list);
  ASSERT_EQ(f.Points().size(), 1u);
  const std::string nothing = "nothing written: " + f.save.u8string() + " already holds these values\n";
  // Each command repeats what the file already holds: max hp again, character 3's maxHp and hp at
  // 130, and funds of 123456.
  for (const Result& r : {Fbedit("max", f.save, "hp"), Fbedit("set", f.save, "3.maxHp=130", "3.hp=130"),
                          Fbedit("set", "--no-backup", f.save, "world.funds=123456")}) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // All three give the same message, with or without --no-backup.
    EXPECT_EQ(r.out, nothing);
  }
  EXPECT_EQ(ReadBytes(f.save), save);
  EXPECT_EQ(testsupport::ReadText(f.list), list);
  // The one point from the first run is still the only one.
  EXPECT_EQ(f.Points().size(), 1u);
}

}  // namespace
