// Open and Save As in the real window: what the window shows after an Open, edits made with
// the keyboard and mouse reaching the file and the slot list, and the refusals.
#include <array>

#include "datafiles/character_fields.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// What storing a character makes of its item: the bonuses of its item index.
void ApplyItemRules(testsupport::SampleCharacter& c) {
  c.itemBonus = datafiles::ItemBonusTable[size_t(c.itemIndex)];
}

// True when choosing "名前を付けて保存(&S)..." brings up no dialog (nothing is loaded).
bool SaveAsUnavailable(Program& app) {
  app.ChooseMenu(L'f', L's');
  app.Flush();
  // A command that shows a dialog disables the window before its dialog loop handles any
  // posted message, so this does not depend on whether the dialog is painted yet.
  const bool unavailable = IsWindowEnabled(app.Main()) && !app.FileDialogShown();
  if (!unavailable) app.CancelFileDialog(app.WaitForFileDialog());
  app.PressKey(VK_ESCAPE);  // in case the menu stayed open on the disabled item
  app.PressKey(VK_ESCAPE);
  return unavailable;
}

using GuiFiles = GuiTest;

TEST_F(GuiFiles, RecentSavesAreListedInTheFileMenuAndOpenFromThere) {
  const Path first = WriteSave(dir.path(), "Data001.dat");
  const Path second = WriteSave(dir / "b", "Data002.dat");
  Start(first.wstring());
  app().Flush();
  Open(second.wstring());
  EXPECT_EQ(app().Caption(), CaptionFor(second));

  // Below 開く, スロットから開く, 上書き保存, 名前を付けて保存, バックアップから復元 and ディスクから
  // 読み込み直す, past the separator: "&1" is the newest, its hint the whole path.
  app().OpenMenu(L'f');
  for (int i = 0; i < 6; ++i) app().PressKey(VK_DOWN);
  EXPECT_EQ(app().WaitForText(ids::kStatusBar, second.wstring()), second.wstring());
  app().PressKey(VK_DOWN);
  EXPECT_EQ(app().WaitForText(ids::kStatusBar, first.wstring()), first.wstring());
  app().PressKey(VK_ESCAPE);
  app().PressKey(VK_ESCAPE);
  app().Flush();

  app().ChooseMenu(L'f', L'2');  // "&2 Data001.dat"
  app().Flush();
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(first));

  // Kept for the next start, newest first.
  app().Close();
  EXPECT_EQ(app().WaitForExit(), 0u);
  Start();
  app().OpenMenu(L'f');
  for (int i = 0; i < 6; ++i) app().PressKey(VK_DOWN);
  EXPECT_EQ(app().WaitForText(ids::kStatusBar, first.wstring()), first.wstring());
  app().PressKey(VK_ESCAPE);
  app().PressKey(VK_ESCAPE);
}

TEST_F(GuiFiles, ASaveNamedOnTheCommandLineOrHandedOverByASecondStartOpens) {
  const Path first = WriteSave(dir.path(), "Data001.dat");
  SampleSave other = DefaultSampleSave();
  other.world.land = 42;
  const Path second = WriteSave(dir / "b", "Data002.dat", other);

  Start(first.wstring());
  app().Flush();
  EXPECT_EQ(app().Caption(), CaptionFor(first));
  EXPECT_EQ(app().Text(ids::SpeedButton(1)), SampleName(0));
  EXPECT_FALSE(app().MessageBoxShown());

  // A second start with a file hands it over and ends at once; the running copy opens it.
  EXPECT_EQ(RunSecondCopy(second.wstring()), 0u);
  app().Flush();
  EXPECT_EQ(app().Caption(), CaptionFor(second));
  EXPECT_EQ(app().Text(ids::MaskEdit(15)), L"42");

  // A file that cannot be opened is refused as Open refuses it.
  EXPECT_EQ(RunSecondCopy((dir / "missing.dat").wstring()), 0u);
  EXPECT_EQ(Describe(DismissMessage()), "エラー | ファイルが開けません | OK");
  EXPECT_EQ(app().Caption(), CaptionFor(second));
}

TEST_F(GuiFiles, OpenShowsEveryValueOfTheSaveAndItsPath) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();

  // The window before any Open: the labels, blank buttons and boxes, no Save As.
  const char* const kLabels[22] = {nullptr, "ＨＰ",   "戦闘力", "知力", "交渉", "忠誠", "兵力", "好感度",
                                   "素早さ", "人口",   "／",     "年目", "月",   "日",   "資金", "土地",
                                   "開発",   "商業",   "軍事",   "魔法", "支援", "治安"};
  for (int n = 1; n <= 21; ++n) EXPECT_EQ(app().Text(ids::Label(n)), L8(kLabels[n])) << "Label" << n;
  EXPECT_EQ(app().Caption(), L8("ふゆ・ｂａｒｄ エディタ"));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(app().Text(ids::SpeedButton(k)), L"") << "SpeedButton" << k;
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"");
  EXPECT_TRUE(SaveAsUnavailable(app()));

  const FileDialogSeen dialog = Open(path.wstring());
  EXPECT_EQ(dialog.owner, app().Main());
  EXPECT_EQ(dialog.fileName, L"");
  EXPECT_EQ(dialog.fileType, L8("セーブデータ"));
  EXPECT_FALSE(app().MessageBoxShown());

  EXPECT_EQ(app().Caption(), CaptionFor(path));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(app().Text(ids::SpeedButton(k)), SampleName(k - 1)) << "SpeedButton" << k;
  EXPECT_TRUE(app().ButtonDown(ids::SpeedButton(1)));
  EXPECT_FALSE(app().ButtonDown(ids::SpeedButton(2)));

  // Character 0's values, then the world block (the year shown one more than stored).
  const wchar_t* const kShown[22] = {nullptr, L"90", L"100", L"30", L"40",     L"50",   L"60", L"70",
                                     L"80",   L"20", L"3",   L"5",  L"14",     L"123456", L"7890",
                                     L"11",   L"12", L"13",  L"14", L"15",     L"16",   L"17"};
  for (int n = 1; n <= 21; ++n) EXPECT_EQ(app().Text(ids::MaskEdit(n)), kShown[n]) << "MaskEdit" << n;
  EXPECT_EQ(app().Text(ids::kComboBox), L8("賢者の石"));

  // Save As is now available and proposes the opened file's name.
  app().ChooseMenu(L'f', L's');
  const FileDialogSeen save = app().WaitForFileDialog();
  EXPECT_EQ(save.fileName, L"Data001.dat");
  app().CancelFileDialog(save);
  EXPECT_EQ(ReadBytes(path), SaveBytes(DefaultSampleSave()));
}

// Which of the nine pairs and the item box each character button leaves on the screen.
TEST_F(GuiFiles, CharacterButtonsShowOnlyTheCharactersFields) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(path.wstring());
  //                                            pairs 1-9    item box
  const std::array<const char*, 10> kShown = {"11111110" "1" "1",  // button 1: no affection
                                              "11111111" "1" "1", "11111111" "1" "1", "11111111" "1" "1",
                                              "11111111" "1" "1", "11111111" "1" "1", "11111111" "1" "1",
                                              "00000001" "1" "0",  // button 8: affection and speed
                                              "01111011" "0" "0",  // button 9
                                              "00000001" "0" "0"};  // button 10: affection only
  for (int k : {10, 4, 8, 9, 1, 2, 3, 5, 6, 7}) {
    app().PressButton(ids::SpeedButton(k));
    std::string shown;
    for (int n = 1; n <= 9; ++n) {
      const bool edit = app().Visible(ids::MaskEdit(n));
      EXPECT_EQ(edit, app().Visible(ids::UpDown(n))) << "button " << k << ", pair " << n;
      shown += edit ? '1' : '0';
    }
    shown += app().Visible(ids::kComboBox) ? '1' : '0';
    EXPECT_EQ(shown, kShown[size_t(k - 1)]) << "button " << k;
    EXPECT_TRUE(app().ButtonDown(ids::SpeedButton(k)));
    EXPECT_TRUE(app().Visible(ids::Label(1))) << "labels stay";
    // Each character shows its own affection value (80 + k - 1 in the sample).
    EXPECT_EQ(app().Text(ids::MaskEdit(8)), std::to_wstring(80 + k - 1));
  }
}

TEST_F(GuiFiles, EditsAreSavedOverTheSameAndAnotherSlotWithTheirListLines) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  SampleSave other = DefaultSampleSave();
  other.size = 1700;  // longer than the image: its tail must stay
  other.world.funds = 5;
  const Path otherPath = WriteSave(dir.path(), "Data002.dat", other);
  const std::vector<uint8_t> otherBefore = ReadBytes(otherPath);
  Start();
  Open(path.wstring());

  // Character 0: typed values (the HP held at the maximum HP), a spin click, an item.
  app().TypeInto(ids::MaskEdit(3), L"123");
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"123");
  app().TypeInto(ids::MaskEdit(1), L"200");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"100");
  app().ClickSpin(ids::UpDown(2), true);
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"101");
  app().PickComboEntry(3);
  EXPECT_EQ(app().Text(ids::kComboBox), L8("結界石"));
  // World values: the day steps by 7, funds take nine digits, letters read as 0.
  app().ClickSpin(ids::UpDown(12), true);
  EXPECT_EQ(app().Text(ids::MaskEdit(12)), L"21");
  app().TypeInto(ids::MaskEdit(13), L"999999999");
  EXPECT_EQ(app().Text(ids::MaskEdit(13)), L"999999999");
  app().TypeInto(ids::MaskEdit(15), L"abc");
  EXPECT_EQ(app().Text(ids::MaskEdit(15)), L"0");
  app().TypeInto(ids::MaskEdit(21), L"\b");  // an emptied box shows 0
  EXPECT_EQ(app().Text(ids::MaskEdit(21)), L"0");

  // Switching characters stores the one shown; coming back shows the stored values.
  app().PressButton(ids::SpeedButton(4));
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"130");
  EXPECT_EQ(app().Text(ids::kComboBox), L8("古文書"));
  app().TypeInto(ids::MaskEdit(9), L"77");
  app().PressButton(ids::SpeedButton(1));
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"123");
  EXPECT_EQ(app().Text(ids::MaskEdit(1)), L"100");
  EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"101");
  EXPECT_EQ(app().Text(ids::kComboBox), L8("結界石"));
  app().PressButton(ids::SpeedButton(4));  // saved while character 3 is shown

  const FileDialogSeen save = SaveAs(path.wstring());
  EXPECT_EQ(save.fileName, L"Data001.dat");
  EXPECT_FALSE(app().MessageBoxShown());

  SampleSave expected = DefaultSampleSave();
  testsupport::SampleCharacter& c0 = expected.characters[0];
  c0.combat = 123;
  c0.hp = 100;
  c0.maxHp = 101;
  c0.itemIndex = 9;  // 結界石
  ApplyItemRules(c0);
  expected.characters[3].speed = 77;
  ApplyItemRules(expected.characters[3]);
  expected.world.day = 21;
  expected.world.funds = 999999999;
  expected.world.land = 0;
  expected.world.publicOrder = 0;
  const std::vector<uint8_t> image = SaveBytes(expected);
  EXPECT_EQ(ReadBytes(path), image);
  const std::string list1 = datafiles::ReplaceLine(
      testsupport::PlayListText(5), 1, datafiles::SlotEntryLine("Data001.dat", 3, 5, 21, LocalWriteTime(path)));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), list1);

  // The same image over another slot: its first bytes, its tail kept, its own list line.
  const FileDialogSeen saveOther = SaveAs(otherPath.wstring());
  EXPECT_EQ(saveOther.fileName, L"Data001.dat");
  EXPECT_FALSE(app().MessageBoxShown());
  std::vector<uint8_t> otherExpected = image;
  otherExpected.insert(otherExpected.end(), otherBefore.begin() + 1600, otherBefore.end());
  EXPECT_EQ(ReadBytes(otherPath), otherExpected);
  EXPECT_EQ(ReadBytes(path), image);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"),
            datafiles::ReplaceLine(list1, 2,
                                   datafiles::SlotEntryLine("Data002.dat", 3, 5, 21, LocalWriteTime(otherPath))));

  // The next Save As proposes the other slot; the caption still names the opened file.
  app().ChooseMenu(L'f', L's');
  const FileDialogSeen next = app().WaitForFileDialog();
  EXPECT_EQ(next.fileName, L"Data002.dat");
  app().CancelFileDialog(next);
  EXPECT_EQ(app().Caption(), CaptionFor(path));
}

TEST_F(GuiFiles, RefusedFilesShowTheErrorAndLeaveNothingLoaded) {
  const Path valid = WriteSave(dir.path(), "Data001.dat");
  std::vector<uint8_t> shortBytes = SaveBytes(DefaultSampleSave());
  shortBytes.resize(1451);
  testsupport::WriteBytes(dir / "Data002.dat", shortBytes);
  SampleSave empty = DefaultSampleSave();
  empty.hasData = false;
  const Path noData = WriteSave(dir.path(), "Data003.dat", empty);
  Start();

  for (const Path& refused : {dir / "Data002.dat", noData}) {
    SCOPED_TRACE(refused.string());
    Open(valid.wstring());
    EXPECT_FALSE(app().MessageBoxShown());
    const std::vector<uint8_t> before = ReadBytes(refused);

    Open(refused.wstring());
    EXPECT_EQ(Describe(DismissMessage()), "エラー | データの入ったセーブファイルではありません | OK");
    EXPECT_TRUE(SaveAsUnavailable(app()));
    // The window keeps what it showed, but the buttons do nothing any more.
    EXPECT_EQ(app().Text(ids::SpeedButton(5)), SampleName(4));
    app().PressButton(ids::SpeedButton(5));
    EXPECT_EQ(app().Text(ids::MaskEdit(2)), L"100");
    EXPECT_EQ(app().Caption(), CaptionFor(valid));
    EXPECT_EQ(ReadBytes(refused), before);
  }

  // A file that cannot be opened leaves the loaded save loaded.
  Open(valid.wstring());
  Open((dir / "Data004.dat").wstring());
  EXPECT_EQ(Describe(DismissMessage()), "エラー | ファイルが開けません | OK");
  EXPECT_FALSE(SaveAsUnavailable(app()));
  EXPECT_FALSE(fs::exists(dir / "Data004.dat"));
}

TEST_F(GuiFiles, SaveAsToANameThatDoesNotExistIsRefusedAndCreatesNothing) {
  const Path path = WriteSave(dir.path(), "Data001.dat");
  Start();
  Open(path.wstring());
  app().TypeInto(ids::MaskEdit(3), L"99");

  SaveAs((dir / "Data009.dat").wstring());
  EXPECT_EQ(Describe(DismissMessage()), "エラー | ファイルが開けません | OK");
  EXPECT_FALSE(fs::exists(dir / "Data009.dat"));
  EXPECT_EQ(ReadBytes(path), SaveBytes(DefaultSampleSave()));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), testsupport::PlayListText(5));
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"99");

  // Nothing moved: the next Save As still proposes the opened file.
  app().ChooseMenu(L'f', L's');
  const FileDialogSeen next = app().WaitForFileDialog();
  EXPECT_EQ(next.fileName, L"Data001.dat");
  app().CancelFileDialog(next);
}

// A slot-list failure ends Save As after the save itself was written, and the application's
// standard error display shows it: the program's title and the text with a full stop.
TEST_F(GuiFiles, SlotListFailureIsShownByTheStandardErrorDisplay) {
  const Path saves = dir / "nolist";
  fs::create_directories(saves);
  const Path path = saves / "Data001.dat";
  testsupport::WriteBytes(path, SaveBytes(DefaultSampleSave()));  // no PlayList.dat beside it
  Start();
  Open(path.wstring());
  app().TypeInto(ids::MaskEdit(15), L"99");
  SaveAs(path.wstring());
  // The save was written, and the message says so before the list's own trouble.
  EXPECT_EQ(Describe(DismissMessage()), "ふゆ・ｂａｒｄ エディタ | 「Data001.dat」は保存しましたが、PlayList.dat は書き換えられませんでした。\nﾌｧｲﾙ " +
                                            U8((saves / "PlayList.dat").wstring()) + " は開けません. | OK");
  SampleSave expected = DefaultSampleSave();
  ApplyItemRules(expected.characters[0]);
  expected.world.land = 99;
  EXPECT_EQ(ReadBytes(path), SaveBytes(expected));
  EXPECT_FALSE(fs::exists(saves / "PlayList.dat"));
  EXPECT_TRUE(app().Running());
}

// Japanese folder names pass through the dialogs, the caption and the slot list; the
// Shift-JIS form of "表" holds the byte of a backslash.
TEST_F(GuiFiles, JapaneseFolderNamesWork) {
  const Path folder = dir.path() / fs::u8path("ソフト表");
  const Path path = WriteSave(folder, "Data003.dat");
  Start();
  Open(path.wstring());
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(path));
  EXPECT_EQ(app().Text(ids::SpeedButton(1)), SampleName(0));
  SaveAs(L"Data003.dat");  // the dialog opens in that folder
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(ReadText(folder / "PlayList.dat"),
            datafiles::ReplaceLine(testsupport::PlayListText(5), 3,
                                   datafiles::SlotEntryLine("Data003.dat", 3, 5, 14, LocalWriteTime(path))));
  app().Close();
  EXPECT_EQ(app().WaitForExit(), 0u);
  EXPECT_EQ(ReadFolder(), std::optional<std::wstring>(folder.wstring() + L"\\"));
}

// Root may open read-only files for writing; scripts/gui-tests.sh runs this as "nobody".
TEST_F(GuiFiles, ReadOnlySaveIsRefusedAndTheLoadedOneStays) {
  if (MayWriteReadOnlyFiles()) GTEST_SKIP() << "this process may write read-only files";
  const Path loaded = WriteSave(dir.path(), "Data001.dat");
  const Path readOnly = WriteSave(dir.path(), "Data002.dat");
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  Start();
  Open(loaded.wstring());
  Open(readOnly.wstring());
  EXPECT_EQ(Describe(DismissMessage()), "エラー | ファイルが開けません | OK");
  EXPECT_FALSE(SaveAsUnavailable(app()));
  EXPECT_EQ(app().Caption(), CaptionFor(loaded));
  EXPECT_EQ(ReadBytes(readOnly), SaveBytes(DefaultSampleSave()));
}

}  // namespace
}  // namespace gui::testing
