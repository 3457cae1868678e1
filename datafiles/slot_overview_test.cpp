#include "datafiles/slot_overview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/file_time.h"
#include "datafiles/slot_list.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

namespace stdfs = std::filesystem;
using testsupport::DefaultSampleSave;
using testsupport::SampleSave;
using testsupport::SaveBytes;

std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

// A row in UTF-8: "name|date|saved|first|funds", the first character and funds of a save
// without data as its state ("<empty>", "<missing>", "<unreadable>").
std::string Shown(const SlotRow& row) {
  std::string first, funds;
  switch (row.state) {
    case SlotState::Data:
      first = base::Utf8FromSjis(row.firstNameSjis);
      funds = std::to_string(row.funds);
      break;
    case SlotState::Empty:
      first = "<empty>";
      break;
    case SlotState::Missing:
      first = "<missing>";
      break;
    case SlotState::Unreadable:
      first = "<unreadable>";
      break;
  }
  return base::Utf8FromSjis(base::SjisFromPath(row.fileName)) + "|" + base::Utf8FromSjis(row.gameDateSjis) + "|" +
         base::Utf8FromSjis(row.savedAtSjis) + "|" + first + "|" + funds;
}

// Every file of the folder with its bytes: what listing must leave as it was.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Contents(const base::Path& folder) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
  for (const auto& entry : stdfs::directory_iterator(folder))
    all.emplace_back(entry.path().filename().u8string(), testsupport::ReadBytes(entry.path()));
  std::sort(all.begin(), all.end());
  return all;
}

class SlotOverviewTest : public ::testing::Test {
 protected:
  void Save(const std::string& name, const SampleSave& save = DefaultSampleSave()) {
    testsupport::WriteBytes(dir / name, SaveBytes(save));
  }
  testsupport::TempDir dir;
};

TEST_F(SlotOverviewTest, OneRowPerLineWithWhatTheLineAndTheSaveHold) {
  SampleSave other = DefaultSampleSave();
  other.characters[0].nameUtf8 = "カエデ";
  other.world.funds = 42;
  SampleSave noData = DefaultSampleSave();
  noData.hasData = false;
  Save("Data000.dat");
  Save("Data001.dat", other);
  Save("Data002.dat", noData);  // a slot the game has made but not used
  // Data003.dat is missing
  testsupport::WriteText(dir / "Data004.dat", std::string(5 * 1024 * 1024, 'x'));  // far too large
  Save("data005.DAT");  // the platform's names ignore case
  testsupport::WriteText(dir / "Memory.dat", "not a save");
  testsupport::WriteText(dir / "PlayList.dat",
                         Sjis("Data000 : 01年04月07日 | 2020/01/02  11:04:05 PM\r\n"
                              "Data001 : 03年05月14日 | 2021/03/04  09:05:33 AM\r\n"
                              "Data002 : \r\n"
                              "Data003 : 02年01月07日 | 2019/12/31  12:00:00 PM\n"  // a lone LF is a break too
                              "\r\n"
                              "Data005 : 05年12月28日 | 2020/01/02  11:04:04 PM\r\n"));
  const auto before = Contents(dir.path());

  const SlotOverview overview = ReadSlotOverview(dir.folder());
  EXPECT_TRUE(overview.folderFound);
  EXPECT_TRUE(overview.listFound);
  ASSERT_EQ(overview.rows.size(), 6u);  // the break after the last line starts no row
  EXPECT_EQ(Shown(overview.rows[0]), "Data000.dat|01年04月07日|2020/01/02  11:04:05 PM|ユキノ|123456");
  EXPECT_EQ(Shown(overview.rows[1]), "Data001.dat|03年05月14日|2021/03/04  09:05:33 AM|カエデ|42");
  EXPECT_EQ(Shown(overview.rows[2]), "Data002.dat|||<empty>|");
  EXPECT_EQ(Shown(overview.rows[3]), "Data003.dat|02年01月07日|2019/12/31  12:00:00 PM|<missing>|");
  EXPECT_EQ(Shown(overview.rows[4]), "Data004.dat|||<unreadable>|");
  EXPECT_EQ(Shown(overview.rows[5]), "data005.DAT|05年12月28日|2020/01/02  11:04:04 PM|ユキノ|123456");
  for (int n = 0; n < 6; ++n) EXPECT_EQ(overview.rows[size_t(n)].line, n);
  // 2021/03/04 09:05 AM is the latest; the missing slot's later-looking 12:00 PM of 2019 is not.
  EXPECT_EQ(MostRecentlySavedRow(overview), 1);

  EXPECT_EQ(Contents(dir.path()), before);  // listing wrote nothing
}

TEST_F(SlotOverviewTest, TheSaveWhoseNameHoldsTheLineNumberBelongsToIt) {
  Save("Data001 copy.dat");  // holds 001 too, but DataNNN.dat comes first
  Save("Data001.dat");
  Save("Data002 old.dat");   // the only save of line 2
  Save("Data1.dat");         // "1.d" is no number: no line
  testsupport::WriteText(dir / "PlayList.dat", "a\r\nb\r\nc\r\nd");
  const SlotOverview overview = ReadSlotOverview(dir.folder());
  ASSERT_EQ(overview.rows.size(), 4u);
  EXPECT_EQ(Shown(overview.rows[0]), "Data000.dat|a||<missing>|");  // a line without separators: its text
  EXPECT_EQ(overview.rows[1].fileName, base::PathFromAscii("Data001.dat"));
  EXPECT_EQ(overview.rows[2].fileName, base::PathFromAscii("Data002 old.dat"));
  EXPECT_EQ(overview.rows[2].state, SlotState::Data);
  EXPECT_EQ(Shown(overview.rows[3]), "Data003.dat|d||<missing>|");
  EXPECT_EQ(MostRecentlySavedRow(overview), -1);  // no time of saving could be read
}

TEST_F(SlotOverviewTest, WithoutAListTheFolderSavesAreShownByName) {
  SampleSave noData = DefaultSampleSave();
  noData.hasData = false;
  Save("Data010.dat");
  Save("Data002.dat", noData);
  testsupport::WriteText(dir / "Memory.dat", "not a save");
  testsupport::WriteText(dir / "notes.txt", "x");
  stdfs::last_write_time(dir / "Data010.dat", stdfs::file_time_type::clock::now() - std::chrono::hours(1));

  const SlotOverview overview = ReadSlotOverview(dir.folder());
  EXPECT_TRUE(overview.folderFound);
  EXPECT_FALSE(overview.listFound);
  ASSERT_EQ(overview.rows.size(), 2u);
  EXPECT_EQ(overview.rows[0].fileName, base::PathFromAscii("Data002.dat"));
  EXPECT_EQ(overview.rows[0].line, -1);
  EXPECT_EQ(Shown(overview.rows[0]).substr(0, 13), "Data002.dat||");  // no date without data
  // The save's own date and the file's last write, written as the game writes them.
  const SlotRow& row = overview.rows[1];
  EXPECT_EQ(base::Utf8FromSjis(row.gameDateSjis), "03年05月14日");
  EXPECT_EQ(row.savedAtSjis.size(), std::string("2020/01/02  11:04:04 PM").size());
  EXPECT_EQ(MostRecentlySavedRow(overview), 1);
  EXPECT_EQ(overview.listState, SlotListState::Missing);

  // A list that cannot be one of the game's counts as not found; a missing folder has nothing.
  // It says why: a list too large is told from one that is not there.
  testsupport::WriteText(dir / "PlayList.dat", std::string(kMaxSlotListSize + 1, '\n'));
  const SlotOverview tooLarge = ReadSlotOverview(dir.folder());
  EXPECT_FALSE(tooLarge.listFound);
  EXPECT_EQ(tooLarge.listState, SlotListState::TooLarge);
  EXPECT_EQ(tooLarge.rows.size(), 2u);
  const SlotOverview none = ReadSlotOverview((dir / "gone").native());
  EXPECT_FALSE(none.folderFound);
  EXPECT_FALSE(none.listFound);
  EXPECT_TRUE(none.rows.empty());
}

TEST_F(SlotOverviewTest, AForgedListIsBounded) {
  // Far more lines than any name can number, and a line far longer than the game writes.
  std::string list = "Data000 : " + std::string(3000, '9') + Sjis(" | あ") + "\r\n";
  for (int i = 0; i < 5000; ++i) list += "x\r\n";
  testsupport::WriteText(dir / "PlayList.dat", list);
  const SlotOverview overview = ReadSlotOverview(dir.folder());
  EXPECT_EQ(overview.rows.size(), size_t(kMaxSlotRows));
  EXPECT_EQ(overview.rows[0].gameDateSjis, std::string(64, '9'));
  EXPECT_EQ(Shown(overview.rows[0]).find("|あ|"), 76u);
  EXPECT_EQ(overview.rows.back().fileName, base::PathFromAscii("Data999.dat"));
}

}  // namespace
}  // namespace datafiles
