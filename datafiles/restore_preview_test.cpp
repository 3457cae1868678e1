/*
 * These tests build a temporary game folder holding a save, its slot list and Memory.dat, and make
 * one restore point of all three in SetUp. Each test then changes files on disk and checks the
 * comparisons and rows, often in both directions. Rows flattens each ComparisonRow into one UTF-8
 * string joined by "|", so the expectations read as file|target|item|before|after. The last test
 * checks naming by kind alone, without the fixture.
 */
#include "datafiles/restore_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/cg_flags.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::DefaultSampleSave;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// A game folder with a save, its slot list and Memory.dat, and one restore point of all
// three as they are at first.
class RestorePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WriteBytes(save, SaveBytes(DefaultSampleSave()));
    testsupport::WriteText(list, testsupport::PlayListText(3));
    std::vector<uint8_t> gallery = testsupport::MemoryBytes();
    // The tests expect this version of Memory.dat to read as "0 / 184" flags on.
    ApplyCgFlags(gallery, 0);
    testsupport::WriteBytes(memory, gallery);
    // The point's files keep this order, which the tests rely on by index: files[1] is the slot
    // list.
    const MadeRestorePoint made = store.Make(RestoreAction::Save, {save.native(), list.native(), memory.native()});
    ASSERT_TRUE(made.point);
    point = *made.point;
  }

  // The rows in UTF-8, one string each: "file|target|item|before|after".
  std::vector<std::string> Rows(CompareFrom from) {
    std::vector<std::string> texts;
    // The same CompareFrom goes to both calls, as ComparisonRows requires.
    for (const ComparisonRow& r : ComparisonRows(CompareWithFilesNow(store, point, from), from))
      texts.push_back(base::Utf8FromSjis(r.file + "|" + r.target + "|" + r.item + "|" + r.before + "|" + r.after));
    return texts;
  }

  testsupport::TempDir dir;
  // These names make KindOfKeptFile give save, slot list and gallery in that order.
  base::Path save = dir / "Data001.dat", list = dir / "PlayList.dat", memory = dir / "Memory.dat";
  RestorePointStore store{(dir / "backups").native()};
  RestorePoint point;
};

TEST_F(RestorePreviewTest, FilesAsTheyWereShowNoDifference) {
  const std::vector<KeptFileComparison> comparisons = CompareWithFilesNow(store, point, CompareFrom::Now);
  ASSERT_EQ(comparisons.size(), 3u);
  EXPECT_TRUE(NothingDiffers(comparisons));
  EXPECT_EQ(comparisons[0].kind, KeptFileKind::Save);
  EXPECT_EQ(comparisons[1].kind, KeptFileKind::SlotList);
  EXPECT_EQ(comparisons[2].kind, KeptFileKind::Gallery);
  // When nothing differs, there are no rows at all.
  EXPECT_TRUE(ComparisonRows(comparisons, CompareFrom::Now).empty());
}

TEST_F(RestorePreviewTest, ASaveShowsEachValueThatDiffersEitherWay) {
  SampleSave now = DefaultSampleSave();
  // With Now, each changed value comes first in its row; with Point, the two sides swap.
  now.characters[3].maxHp = 255;
  now.world.funds = 7;
  testsupport::WriteBytes(save, SaveBytes(now));
  const SampleSave was = DefaultSampleSave();
  const std::string name = was.characters[3].nameUtf8;
  EXPECT_EQ(Rows(CompareFrom::Now),
            (std::vector<std::string>{"Data001.dat|" + name + "|最大ＨＰ|255|" + std::to_string(was.characters[3].maxHp),
                                      "Data001.dat|国|資金|7|" + std::to_string(was.world.funds)}));
  EXPECT_EQ(Rows(CompareFrom::Point),
            (std::vector<std::string>{"Data001.dat|" + name + "|最大ＨＰ|" + std::to_string(was.characters[3].maxHp) + "|255",
                                      "Data001.dat|国|資金|" + std::to_string(was.world.funds) + "|7"}));

  // A byte no value shows still differs: said as such, never as no difference.
  std::vector<uint8_t> bytes = SaveBytes(was);
  // Flipping the last byte changes data that no shown value reads, so the only row is the "other
  // data" row.
  bytes.back() ^= 0xFF;
  testsupport::WriteBytes(save, bytes);
  EXPECT_EQ(Rows(CompareFrom::Now), (std::vector<std::string>{"Data001.dat||その他のデータ|（違います）|（違います）"}));
  EXPECT_FALSE(NothingDiffers(CompareWithFilesNow(store, point, CompareFrom::Now)));
}

TEST_F(RestorePreviewTest, TheSlotListShowsEachLineThatDiffers) {
  // Line 1 rewritten by a save, a line 3 added; line 0 and 2 as they were.
  std::string text = testsupport::PlayListText(4);
  const std::string old1 = "Data001 : 01年01月07日 | 2020/01/02  03:04:05 AM";
  const std::string new1 = "Data001 : 03年05月14日 | 2026/12/13  10:15:22 PM";
  text.replace(text.find(base::SjisFromUtf8(old1)), base::SjisFromUtf8(old1).size(), base::SjisFromUtf8(new1));
  testsupport::WriteText(list, text);
  EXPECT_EQ(Rows(CompareFrom::Now),
            (std::vector<std::string>{
                "PlayList.dat|Data001.dat|ゲーム内の日付|03年05月14日|01年01月07日",
                "PlayList.dat|Data001.dat|保存した日時|2026/12/13  10:15:22 PM|2020/01/02  03:04:05 AM",
                "PlayList.dat|Data003.dat|ゲーム内の日付|01年01月07日|（行なし）",
                "PlayList.dat|Data003.dat|保存した日時|2020/01/02  03:04:05 AM|（行なし）"}));
  // Only the time of saving rewritten: one row.
  text = testsupport::PlayListText(3);
  const std::string oldTime = "2020/01/02  03:04:05 AM";
  text.replace(text.find(oldTime), oldTime.size(), "2020/01/02  03:04:06 AM");
  testsupport::WriteText(list, text);
  EXPECT_EQ(Rows(CompareFrom::Now),
            (std::vector<std::string>{"PlayList.dat|Data000.dat|保存した日時|2020/01/02  03:04:06 AM|2020/01/02  03:04:05 AM"}));
}

TEST_F(RestorePreviewTest, MemoryDatShowsTheGalleryFlagsOnNowAndAfter) {
  std::vector<uint8_t> gallery = testsupport::MemoryBytes();
  // Only the gallery count differs, so the single row shows the count now before the point's.
  ApplyCgFlags(gallery, 1);
  testsupport::WriteBytes(memory, gallery);
  EXPECT_EQ(Rows(CompareFrom::Now), (std::vector<std::string>{"Memory.dat|ＣＧ|ONのフラグ|184 / 184|0 / 184"}));
}

TEST_F(RestorePreviewTest, AFileGoneNowOrACopyDamagedIsADifferenceOfItsOwn) {
  // Both removed files become GoneNow. The slot list is unchanged and gives no row. The save's
  // side shows its summary, and Memory.dat's side shows its flag count.
  std::filesystem::remove(save);
  std::filesystem::remove(memory);
  const SampleSave was = DefaultSampleSave();
  const std::string summary = std::to_string(was.world.year + 1) + "年" + std::to_string(was.world.month) + "月" +
                              std::to_string(was.world.day) + "日 " + was.characters[0].nameUtf8;
  EXPECT_EQ(Rows(CompareFrom::Now), (std::vector<std::string>{"Data001.dat||ファイル|（今はありません）|" + summary,
                                                              "Memory.dat||ファイル|（今はありません）|0 / 184"}));
  EXPECT_EQ(Rows(CompareFrom::Point), (std::vector<std::string>{"Data001.dat||ファイル|" + summary + "|（今はありません）",
                                                                "Memory.dat||ファイル|0 / 184|（今はありません）"}));

  // With the slot list's copy gone, the file's state is CopyDamaged. Its now side is still
  // readable, so it shows the row count "3 行".
  std::filesystem::remove(store.CopyOf(point, point.files[1]));
  const std::vector<KeptFileComparison> comparisons = CompareWithFilesNow(store, point, CompareFrom::Now);
  EXPECT_EQ(comparisons[1].state, KeptFileComparison::State::CopyDamaged);
  EXPECT_EQ(Rows(CompareFrom::Now)[1],
            "PlayList.dat||ファイル|3 行|（バックアップのコピーがないか壊れています）");
}

// Only the file name counts, in any case; a name with anything added after it is a save.
TEST(KeptFileKind, ByNameInAnyCase) {
  EXPECT_EQ(KindOfKeptFile(base::PathFromAscii("/g/playlist.DAT")), KeptFileKind::SlotList);
  EXPECT_EQ(KindOfKeptFile(base::PathFromAscii("/g/MEMORY.dat")), KeptFileKind::Gallery);
  EXPECT_EQ(KindOfKeptFile(base::PathFromAscii("/g/Data003.dat")), KeptFileKind::Save);
  EXPECT_EQ(KindOfKeptFile(base::PathFromAscii("/g/Memory.dat.bak")), KeptFileKind::Save);
}

}  // namespace
}  // namespace datafiles
