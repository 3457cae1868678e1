// fbedit copy, run in-process on real temporary files: a character of another save brought
// into a save, checked on the bytes, and every way the command refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/fbedit_test_support.h"
#include "datafiles/character_fields.h"
#include "datafiles/restore_point.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

// EditFolder's Data001.dat and, in old/, an earlier play-through whose character 4 is trained.
struct CopyFolder : EditFolder {
  // The save the copy reads from, in a subfolder of the same temporary folder so that its path
  // differs from the target's.
  Path from = dir / "old" / "Data005.dat";
  CopyFolder() {
    // old/ has to exist before the constructor writes the save's bytes into it.
    fsys::create_directory(dir / "old");
    testsupport::SampleSave old = testsupport::DefaultSampleSave();
    // This is a reference, so every change below lands in the save that is written.
    testsupport::SampleCharacter& c = old.characters[4];
    c.nameUtf8 = "ムカシ";
    c.weaponCode = 6;
    // Each value differs from target character 3's (105, 130, 33 and so on), so each one shows up
    // as its own changed line.
    c.maxHp = 200, c.hp = 180, c.combat = 99, c.intellect = 98, c.negotiation = 97, c.loyalty = 96, c.troops = 95;
    c.affection = 94, c.speed = 93;
    c.itemIndex = 12;  // 守りの護符
    // The bonuses come from the table row of the same index, so the index and its four bonuses
    // agree.
    c.itemBonus = datafiles::ItemBonusTable[12];
    old.characters[1].itemIndex = 0;  // 魔剣ギルガザムネ: a weapon only its own bearer carries
    // This differs from the target's 123456, so a funds line in any copy's output would show that
    // the country had been copied.
    old.world.funds = 1;
    WriteBytes(from, testsupport::SaveBytes(old));
  }
};

TEST(FbeditCopy, BringsTheCharactersValuesAndItemUnderTheTargetsRulesAsOneGuardedWrite) {
  CopyFolder f;
  const std::vector<uint8_t> fromBefore = ReadBytes(f.from);
  // The arguments are FROM N TO M: character 4 of the old save onto character 3 of the edited one.
  const Result r = Fbedit("copy", f.from, "4", f.save, "3");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // ＨＰ comes before 最大ＨＰ here, whatever order the values were set in. The item line shows the
  // target's old item with its bonuses.
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                              "3 ヒバリ ＨＰ 105 → 180", "3 ヒバリ 最大ＨＰ 130 → 200", "3 ヒバリ 戦闘力 33 → 99",
                              "3 ヒバリ 知力 43 → 98", "3 ヒバリ 交渉 53 → 97", "3 ヒバリ 忠誠 63 → 96",
                              "3 ヒバリ 兵力 73 → 95", "3 ヒバリ 好感度 83 → 94", "3 ヒバリ 素早さ 23 → 93",
                              "3 ヒバリ アイテム 古文書 [0,0,0,0] → 守りの護符"}));
  std::vector<uint8_t> expected = f.bytes;
  // The loop relies on these nine fields following one another in CharacterRef from maxHp onward,
  // in this order.
  const int32_t values[] = {200, 180, 99, 98, 97, 96, 95, 94, 93};  // maxHp, hp, combat ... speed
  for (size_t i = 0; i < 9; ++i)
    PutInt32(expected, FieldAt(3, datafiles::kCharacterFieldOffsets[size_t(datafiles::CharacterRef::maxHp) + i]), values[i]);
  PutInt32(expected, FieldAt(3, kItemIndexAt), 12);
  // The four bonuses are 32-bit values, four bytes apart, written from row 12 of the table.
  for (size_t i = 0; i < 4; ++i) PutInt32(expected, FieldAt(3, kItemBonusAt + 4 * i), datafiles::ItemBonusTable[12][i]);
  EXPECT_EQ(ReadBytes(f.save), expected) << "the name, the weapon and every other byte stay";
  EXPECT_EQ(ReadBytes(f.from), fromBefore) << "FROM is only read";
  const std::vector<datafiles::RestorePoint> points = f.Points();
  // One command makes one restore point, however many values it writes.
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::CopyCharacter);
  EXPECT_STREQ(datafiles::RestoreActionName(points[0].action), "copy-character");
  ASSERT_EQ(points[0].files.size(), 2u) << "the save and its PlayList.dat";

  // Once more: the save already holds it.
  const Result again = Fbedit("copy", f.from, "4", f.save, "3");
  // A copy that would change nothing still succeeds.
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "nothing written: " + f.save.u8string() + " already holds these values\n");
  // There is no second restore point, because nothing was written.
  EXPECT_EQ(f.Points().size(), 1u);
}

TEST(FbeditCopy, ValuesEitherCharacterLacksOrAnItemTheTargetCannotCarryStayAndAreNamed) {
  CopyFolder f;
  // Character 4 into 8, which has no hp, loyalty, speed or item.
  Result r = Fbedit("copy", f.from, "4", f.save, "8");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Lines(r.err), (std::vector<std::string>{"fbedit: hp not copied: character 8 (ハヤテ) of TO has no hp",
                                                    "fbedit: loyalty not copied: character 8 (ハヤテ) of TO has no loyalty",
                                                    "fbedit: speed not copied: character 8 (ハヤテ) of TO has no speed",
                                                    "fbedit: item not copied: character 8 (ハヤテ) of TO has no item"}));
  // Ten candidates (nine values and the item), less the four refused, leave six printed lines.
  EXPECT_EQ(Lines(r.out).size(), 6u);
  // Character 1 of FROM carries 魔剣ギルガザムネ, which character 1 of TO cannot.
  r = Fbedit("copy", f.from, "1", f.save);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "fbedit: item not copied: '魔剣ギルガザムネ' is not in the item list of character 1 (カエデ) of TO\n");
  EXPECT_EQ(r.out, "nothing written: " + f.save.u8string() + " already holds these values\n")
      << "every other value of character 1 is the same in both saves";
}

TEST(FbeditCopy, AllTenEachToItselfAndJsonAsDiffPrintsIt) {
  CopyFolder f;
  // With all, character k of FROM goes onto character k of TO for each k from 0 to 9.
  const Result r = Fbedit("copy", "--json", f.from, "all", f.save);
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json changes = nlohmann::json::parse(r.out);
  ASSERT_TRUE(changes.is_array());
  // Character 4's nine values and item, character 1's item bonuses... as diff of the two files says.
  const Result diff = Fbedit("diff", "--json", f.dir / "backups" / f.Points().at(0).id / "Data001.dat", f.save);
  // diff exits 1 when the files differ.
  EXPECT_EQ(diff.code, 1) << diff.err;
  EXPECT_EQ(changes, nlohmann::json::parse(diff.out));
  // Funds differ between the two saves (1 against 123456), yet no change names them.
  for (const nlohmann::json& c : changes) EXPECT_NE(c["key"], "funds") << "the country stays";
}

TEST(FbeditCopy, RefusalsAndBadUsageWriteNothing) {
  CopyFolder f;
  // A hundred zero bytes make a file that is no save with data.
  WriteBytes(f.dir / "NoData.dat", std::vector<uint8_t>(100, 0));
  const std::string save = f.save.u8string(), from = f.from.u8string();
  // Data009.dat is never created, so it stands for a file that cannot be opened.
  const std::string noData = (f.dir / "NoData.dat").u8string(), missing = (f.dir / "Data009.dat").u8string();
  // An empty err checks only the exit code. Those rows cover a number outside 0 to 9, an M that is
  // no number, and a missing TO.
  struct Case {
    std::vector<std::string> args;
    // The code is 2 for bad usage and 1 for refusing well-formed arguments.
    int code;
    std::string err;  // the first line on standard error
  } cases[] = {
      {{"copy", from, "all", save, "3"}, 2, "fbedit: copy all copies each character to itself and takes no M"},
      {{"copy", from, "10", save}, 2, ""},
      {{"copy", from, "3", save, "x"}, 2, ""},
      {{"copy", from, "3"}, 2, ""},
      {{"copy", save, "all", save}, 1,
       "fbedit: " + save + ": FROM and TO are the same save, and all would copy each character onto itself; nothing "
                           "was written"},
      {{"copy", noData, "3", save}, 1, "fbedit: " + noData + ": データの入ったセーブファイルではありません"},
      {{"copy", missing, "3", save}, 1, "fbedit: " + missing + ": ファイルが開けません"},
      {{"copy", from, "3", missing}, 1, "fbedit: " + missing + ": ファイルが開けません"},
      {{"copy", from, "3", noData}, 1, "fbedit: " + noData + ": データの入ったセーブファイルではありません"},
  };
  for (const Case& c : cases) {
    std::vector<PathString> args;
    std::string shown;
    for (const std::string& a : c.args) {
      args.push_back(Arg(a));
      shown += a + " ";
    }
    std::ostringstream out, err;
    EXPECT_EQ(fbedit::RunFbedit(args, out, err), c.code) << shown;
    if (!c.err.empty()) {
      EXPECT_EQ(Lines(err.str()).at(0), c.err) << shown;
    }
    // No refusal prints anything on standard output.
    EXPECT_EQ(out.str(), "") << shown;
  }
  // This is checked once after all rows: none of them touched the save or made a restore point.
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
  EXPECT_TRUE(f.Points().empty());
}

TEST(FbeditCopy, OneSaveCopiesOneCharacterToAnother) {
  CopyFolder f;
  // The same file may be both FROM and TO when the characters differ; only all onto the same save
  // is refused.
  const Result r = Fbedit("copy", f.save, "2", f.save, "5");
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json shown = Shown(f.save);
  const nlohmann::json& two = shown["characters"][2];
  const nlohmann::json& five = shown["characters"][5];
  for (const char* key : {"maxHp", "hp", "combat", "intellect", "negotiation", "loyalty", "troops", "affection", "speed"})
    EXPECT_EQ(five[key], two[key]) << key;
  EXPECT_EQ(five["item"], two["item"]);
  // Name and weapon are never copied, so they stay as the sample save gives them to characters 2
  // and 5.
  EXPECT_NE(five["name"], two["name"]);
  EXPECT_NE(five["weapon"], two["weapon"]);
}

}  // namespace
