// The slot dialog in the real window: the game's slots read from the list view, a slot opened,
// and the window's data saved over a slot after the question that names it.
#include "datafiles/character_fields.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// The slot dialog's list and buttons.
constexpr int kSlotList = 1301;
constexpr int kSlotOpen = 1302;
constexpr int kSlotSave = 1303;
constexpr int kSlotFolder = 1304;

// Fixture for the slot dialog tests: three saves and a five-line slot list are written before each
// test, and each test starts the program itself with `first` open.
class GuiSlots : public GuiTest {
 protected:
  // Data001 (the default sample), Data002 (another: "カエデ" first, funds 5) and Data003
  // without data, beside a list of five lines.
  void SetUp() override {
    // The base fixture's setup runs first, and the saves below go into its `dir`.
    GuiTest::SetUp();
    first = WriteSave(dir.path(), "Data001.dat");
    SampleSave other = DefaultSampleSave();
    other.characters[0].nameUtf8 = "カエデ";
    other.world.funds = 5;
    second = WriteSave(dir.path(), "Data002.dat", other);
    // A save with `hasData` false still exists as a file, but the dialog lists it as "(空き)", just
    // like the missing Data000.dat.
    SampleSave noData = DefaultSampleSave();
    noData.hasData = false;
    WriteSave(dir.path(), "Data003.dat", noData);
  }
  // Opens the slot dialog from the menu.
  HWND OpenSlotDialog() {
    app().ChooseMenu(L'f', L'l');  // スロットから開く(&L)...
    const HWND dialog = app().WaitForDialog(kSlotList);
    // The dialog is modal to the main window: it is owned by it and disables it until it closes.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), app().Main());
    EXPECT_FALSE(IsWindowEnabled(app().Main()));
    return dialog;
  }
  // `first` is the save each test opens, and `second` is the slot the tests open or overwrite.
  Path first, second;
};

TEST_F(GuiSlots, TheDialogListsTheSlotsAsTheGameShowsThemAndOpensOne) {
  Start(first.wstring());
  const HWND dialog = OpenSlotDialog();
  const HWND list = GetDlgItem(dialog, kSlotList);
  const std::vector<std::vector<std::wstring>> rows = app().ListRows(list);
  // There are five rows, one per line of the five-line slot list, and the row index is the slot
  // number: rows[1] is Data001.dat and rows[2] is Data002.dat.
  ASSERT_EQ(rows.size(), 5u);
  // The columns are the file name, the in-game date, a timestamp, the first character's name and
  // the funds; Data002.dat differs only in columns 3 and 4.
  const std::vector<std::wstring> expected{L"Data001.dat", L8("01年01月07日"), L"2020/01/02  03:04:05 AM",
                                           SampleName(0), L"123456"};
  EXPECT_EQ(rows[1], expected);
  EXPECT_EQ(rows[2][3], L8("カエデ"));
  EXPECT_EQ(rows[2][4], L"5");
  EXPECT_EQ(rows[0][3], L8("(空き)")) << "Data000.dat is missing";
  EXPECT_EQ(rows[3][3], L8("(空き)")) << "Data003.dat holds no data";
  // The row of the save that is open comes preselected.
  EXPECT_EQ(app().ListSelection(list), 1) << "the open save's slot";
  Screenshot(app(), L"slot-dialog.bmp", dialog);

  // Opening closes the dialog and loads Data002.dat without a question; MaskEdit(13) then shows
  // its funds, 5.
  app().SelectListRow(list, 2);
  app().PressDialogButton(dialog, kSlotOpen);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(app().Main()));
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(second));
  EXPECT_EQ(app().Text(ids::MaskEdit(13)), L"5");
}

TEST_F(GuiSlots, ADoubleClickedSlotOpens) {
  Start(first.wstring());
  const HWND dialog = OpenSlotDialog();
  // A double-click behaves like the open button, and no question comes because nothing was
  // changed.
  app().DoubleClickListRow(GetDlgItem(dialog, kSlotList), 2);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(second));
}

TEST_F(GuiSlots, SavingOverASlotAsksNamingTheSlotAndItsDateThenSavesAsSaveAsDoes) {
  Start(first.wstring());
  // This unsaved change makes the slot's new bytes differ from the defaults.
  app().TypeInto(ids::MaskEdit(3), L"123");
  const HWND again = OpenSlotDialog();
  const HWND slots = GetDlgItem(again, kSlotList);
  app().SelectListRow(slots, 2);
  app().PressDialogButton(again, kSlotSave);
  const MessageBoxSeen question = app().WaitForMessageBox();
  EXPECT_EQ(question.owner, again);
  // The question names the slot's file and the in-game date it holds now, and it offers only Yes
  // and No.
  EXPECT_EQ(Describe(question),
            "ふゆ・ｂａｒｄ エディタ | 「Data002.dat」（ゲーム内の日付 01年01月07日）を今のデータで上書きしますか？ | Yes No");
  app().PressMessageButton(question, IDYES);
  EXPECT_FALSE(app().MessageBoxShown());

  SampleSave expected = DefaultSampleSave();
  expected.characters[0].combat = 123;
  // The expected bytes also carry the item bonus looked up in ItemBonusTable by the first
  // character's item index, as the saved file holds it.
  expected.characters[0].itemBonus = datafiles::ItemBonusTable[size_t(expected.characters[0].itemIndex)];
  EXPECT_EQ(ReadBytes(second), SaveBytes(expected));
  const datafiles::LocalDateTime written = LocalWriteTime(second);
  EXPECT_EQ(ReadText(dir / "PlayList.dat"),
            datafiles::ReplaceLine(testsupport::PlayListText(5), 2,
                                   datafiles::SlotEntryLine("Data002.dat", 3, 5, 14, written)));
  // The list shows the slot's new line, selected.
  const std::vector<std::vector<std::wstring>> rows = app().ListRows(slots);
  ASSERT_EQ(rows.size(), 5u);
  // The row now shows the date of the data just written, not the slot's old 01年01月07日.
  EXPECT_EQ(rows[2][1], L8("03年05月14日"));
  EXPECT_EQ(rows[2][3], SampleName(0));
  EXPECT_EQ(app().ListSelection(slots), 2);

  app().PressDialogButton(again, IDCANCEL);  // 閉じる
  EXPECT_FALSE(IsWindow(again));
  // Saving over a slot does not switch the open file, so the caption still names `first`.
  EXPECT_EQ(app().Caption(), CaptionFor(first)) << "Save As leaves the caption";
}

TEST_F(GuiSlots, TheFolderPickerChangesTheFolderAndAFolderWithoutAListShowsItsSaves) {
  const Path other = dir / "other";
  fs::create_directories(other);
  testsupport::WriteBytes(other / "Data007.dat", SaveBytes(DefaultSampleSave()));
  Start(first.wstring());
  const HWND dialog = OpenSlotDialog();
  app().PressDialogButton(dialog, kSlotFolder);
  // The picker is answered from the slot dialog, which must be its owner.
  EXPECT_EQ(app().AnswerFolderPicker(other.wstring()), dialog);
  const auto text = [&](int id) {
    wchar_t buffer[512] = {};
    SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer);
  };
  // Control 1305 shows the chosen folder with a trailing backslash, and control 1306 appears only
  // because that folder has no PlayList.dat.
  EXPECT_EQ(text(1305), L8("フォルダ: ") + other.wstring() + L"\\");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1306)));
  EXPECT_EQ(text(1306),
            L8("セーブ一覧 (PlayList.dat) が見つかりません。フォルダにあるセーブファイルを表示しています。"));
  const std::vector<std::vector<std::wstring>> rows = app().ListRows(GetDlgItem(dialog, kSlotList));
  // With no slot list, the rows are the save files found in the folder, here the single
  // Data007.dat.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], L"Data007.dat");
  EXPECT_EQ(rows[0][1], L8("03年05月14日"));
  app().PressDialogButton(dialog, kSlotOpen);
  EXPECT_EQ(app().Caption(), CaptionFor(other / "Data007.dat"));
  // Opening from such a folder does not create a slot list.
  EXPECT_FALSE(fs::exists(other / "PlayList.dat"));
}

}  // namespace
}  // namespace gui::testing
