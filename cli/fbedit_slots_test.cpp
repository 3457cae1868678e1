// fbedit slots, run in-process on real temporary files.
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
#include "cli/fbedit_test_support.h"
#include "datafiles/character_fields.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

// Builds four slots from the sample saves. They cover two saves with data, one save without data,
// and one slot listed but with no file.
TEST(FbeditSlots, ListsTheSlotsAsTheLoadScreenShowsThemInTextAndJson) {
  TempDir dir;
  testsupport::SampleSave other = testsupport::DefaultSampleSave();
  other.characters[0].nameUtf8 = "カエデ";
  other.world.funds = 42;
  testsupport::SampleSave noData = testsupport::DefaultSampleSave();
  noData.hasData = false;
  WriteBytes(dir / "Data000.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  WriteBytes(dir / "Data001.dat", testsupport::SaveBytes(other));
  // A file that exists but holds no data; it must show as empty.
  WriteBytes(dir / "Data002.dat", testsupport::SaveBytes(noData));
  // Data003.dat is missing.
  testsupport::WriteText(dir / "PlayList.dat",
                         base::SjisFromUtf8("Data000 : 01年04月07日 | 2020/01/02  11:04:05 PM\r\n"
                                            "Data001 : 03年05月14日 | 2021/03/04  09:05:33 AM\r\n"
                                            "Data002 : \r\n"
                                            "Data003 : 02年01月07日 | 2019/12/31  12:00:00 PM\r\n"));
  // Taken before any listing, to prove afterwards that nothing was written.
  const auto before = FolderContents(dir.path());

  const Result text = Fbedit("slots", dir.path());
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_FALSE(text.json);
  // The expected text is aligned by display width, with funds right-aligned. Data002's list line
  // has no dates, so its date cells are blank. Data003 has no file but keeps the dates from its
  // list line, and both of these rows show "(空き)" with no funds.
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
  // dump compares key order and values exactly. The list's second line gives "line" 1.
  EXPECT_EQ(doc["slots"][1].dump(), R"({"file":"Data001.dat","line":1,"gameDate":"03年05月14日",)"
                                    R"("savedAt":"2021/03/04  09:05:33 AM","state":"data",)"
                                    R"("firstCharacter":"カエデ","funds":42})");
  // A file without data is "empty", and its firstCharacter is null.
  EXPECT_EQ(doc["slots"][2]["state"], "empty");
  EXPECT_TRUE(doc["slots"][2]["firstCharacter"].is_null());
  // A listed slot with no file is "missing", and its funds is null.
  EXPECT_EQ(doc["slots"][3]["state"], "missing");
  EXPECT_TRUE(doc["slots"][3]["funds"].is_null());
  EXPECT_EQ(FolderContents(dir.path()), before) << "listing writes nothing";
}

TEST(FbeditSlots, WithoutAListTheSavesOfTheFolderAreListedAfterALineSayingSo) {
  TempDir dir;
  // With no PlayList.dat, the folder's saves are listed on their own.
  WriteBytes(dir / "Data004.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  // A .dat file whose name is not a save's must not appear.
  testsupport::WriteText(dir / "Memory.dat", "not a save");
  const Result r = Fbedit("slots", dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // The first line is the "not found" note, printed before the table.
  std::getline(lines, line);
  EXPECT_EQ(line, "セーブ一覧 (PlayList.dat) が見つかりません。フォルダにあるセーブファイルを表示しています。");
  std::getline(lines, line);
  // The table header follows the note.
  EXPECT_EQ(line.rfind("スロット", 0), 0u) << line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("Data004.dat", 0), 0u) << line;
  EXPECT_NE(line.find("ユキノ"), std::string::npos) << line;
  // Only one save row follows the header.
  EXPECT_FALSE(std::getline(lines, line)) << "Memory.dat is no save: " << line;
  EXPECT_FALSE(std::filesystem::exists(dir / "PlayList.dat")) << "never created";
  // The JSON output reports the missing list as listFound false.
  EXPECT_EQ(nlohmann::json::parse(Fbedit("slots", "--json", dir.path()).out)["listFound"], false);

  // A folder that does not exist is refused: exit 1, nothing on out, and the path on err.
  const Path missing = dir / "no such folder";
  const Result gone = Fbedit("slots", missing);
  EXPECT_EQ(gone.code, 1);
  EXPECT_EQ(gone.out, "");
  EXPECT_EQ(gone.err, "fbedit: " + missing.u8string() + ": the folder cannot be read\n");
}

// A list too large to be the game's is there: it is called too large, not missing.
TEST(FbeditSlots, AListTooLargeIsCalledSo) {
  TempDir dir;
  WriteBytes(dir / "Data000.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  // A list of 1 MiB plus one byte, all newlines.
  testsupport::WriteText(dir / "PlayList.dat", std::string(1024 * 1024 + 1, '\n'));
  const Result text = Fbedit("slots", dir.path());
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(Lines(text.out).at(0),
            "セーブ一覧 (PlayList.dat) が大きすぎるため読み込みませんでした。フォルダにあるセーブファイルを表示しています。");
  const nlohmann::json json = nlohmann::json::parse(Fbedit("slots", "--json", dir.path()).out);
  EXPECT_EQ(json["listFound"], false);
  EXPECT_EQ(json["list"], "tooLarge");
  // The saves are still listed from the folder: one file, so one slot.
  EXPECT_EQ(json["slots"].size(), 1u);
  // Once the list is removed, the same folder reports "missing" instead of "tooLarge".
  std::filesystem::remove(dir / "PlayList.dat");
  EXPECT_EQ(nlohmann::json::parse(Fbedit("slots", "--json", dir.path()).out)["list"], "missing");
}

}  // namespace
