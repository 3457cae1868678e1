// The window follows the open save while the game writes it, in the real window: this test
// process stands in for the game and writes the save in place while the window is up.
#include <chrono>
#include <thread>

#include "datafiles/character_fields.h"
#include "datafiles/restore_point.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::SampleSave;
using testsupport::SaveBytes;

constexpr int kSlotList = 1301;

// The sample save as the game keeps it: each item's bonuses those of its item, so that showing a
// character changes nothing.
SampleSave Sample() {
  SampleSave s = DefaultSampleSave();
  for (testsupport::SampleCharacter& c : s.characters) {
    if (c.itemIndex >= 0 && c.itemIndex < datafiles::kItemCount) {
      c.itemBonus = datafiles::ItemBonusTable[size_t(c.itemIndex)];
    } else {
      c.itemIndex = -1;
      c.itemBonus = {};
    }
  }
  return s;
}

// The game's save with other values: funds and the fourth character's combat.
SampleSave GameSave(int32_t funds) {
  SampleSave s = Sample();
  s.world.funds = funds;
  s.characters[3].combat = 77;
  return s;
}

// Writes `bytes` over the start of the file through a handle of its own, as the game saves.
void GameWrites(const Path& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
  EXPECT_EQ(written, bytes.size());
  CloseHandle(file);
}

// Long enough for the window's looks (one a second; a write is read once it has held still for
// one) to have seen a write: used only where nothing may happen.
void LetTheWindowLook() { std::this_thread::sleep_for(std::chrono::milliseconds(3500)); }

// The game's own handle on its save, opened as the game opens it.
class GameHandle {
 public:
  GameHandle(const Path& path, DWORD disposition, DWORD share)
      : h_(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~GameHandle() { Close(); }
  bool Open() const { return h_ != INVALID_HANDLE_VALUE; }
  void Write(const uint8_t* data, size_t size) {
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h_, data, DWORD(size), &written, nullptr));
    EXPECT_EQ(written, size);
  }
  void Close() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

// The control's text once it is `expected`, or the last one seen within `seconds`.
std::wstring WaitLongerForText(Program& app, int id, const std::wstring& expected, int seconds) {
  std::wstring seen;
  for (int i = 0; i < seconds * 10 && (seen = app.Text(id)) != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return seen;
}

FILETIME LastWriteTime(const Path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}
void SetLastWriteTime(const Path& path, const FILETIME& time) {
  HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
  CloseHandle(h);
}

class GuiFollow : public GuiTest {
 protected:
  std::vector<datafiles::RestorePoint> Points() {
    return datafiles::RestorePointStore((backups.path() / "backups").native()).List();
  }
  std::string Status() { return U8(app().Text(ids::kStatusBar)); }
};

TEST_F(GuiFollow, ACleanWindowReloadsTheGamesSaveAndKeepsTheOldBytes) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  const std::vector<uint8_t> old = ReadBytes(save);
  Start(save.wstring());
  app().PressButton(ids::SpeedButton(4));

  GameWrites(save, SaveBytes(GameSave(4242)));
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(13), L"4242"), L"4242");
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"77");
  EXPECT_TRUE(app().ButtonDown(ids::SpeedButton(4))) << "the same character shown";
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(Status().rfind("ゲームがセーブを書き換えたので読み込み直しました（", 0), 0u) << Status();

  const std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::GameWrite);
  const std::optional<std::string> copy =
      datafiles::RestorePointStore((backups.path() / "backups").native()).ReadCopy(points[0], points[0].files[0]);
  ASSERT_TRUE(copy);
  EXPECT_EQ(std::vector<uint8_t>(copy->begin(), copy->end()), old);
}

TEST_F(GuiFollow, AWindowWithChangesAsksOnceNoKeepsItsValuesYesReloads) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  Start(save.wstring());
  app().TypeInto(ids::MaskEdit(15), L"99");

  GameWrites(save, SaveBytes(GameSave(4242)));
  MessageBoxSeen box = app().WaitForMessageBox();
  EXPECT_EQ(box.owner, app().Main());
  EXPECT_EQ(Describe(box),
            "ふゆ・ｂａｒｄ エディタ | ゲームが「Data001.dat」を書き換えました。\nゲームのデータを読み込みますか？\n\n"
            "はい: 読み込む（この画面の変更は消えます）\nいいえ: この画面の変更を残す | Yes No");
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(box.window, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON) << "Enter: いいえ";
  app().PressMessageButton(box, IDNO);
  LetTheWindowLook();
  EXPECT_FALSE(app().MessageBoxShown()) << "one question per change";
  EXPECT_EQ(app().Text(ids::MaskEdit(15)), L"99");
  EXPECT_EQ(app().Text(ids::MaskEdit(13)), std::to_wstring(Sample().world.funds));

  // 上書き保存 would write over the game's save: the guard asks.
  app().PressShortCut(L'S');
  box = app().WaitForMessageBox();
  EXPECT_EQ(U8(box.text).rfind("「Data001.dat」は開いた後でほかのプログラム（ゲーム）によって書き換えられています。", 0), 0u)
      << U8(box.text);
  app().PressMessageButton(box, IDNO);
  EXPECT_EQ(ReadBytes(save), SaveBytes(GameSave(4242)));

  // The game saves again: a new question, and はい takes the game's save in.
  GameWrites(save, SaveBytes(GameSave(5151)));
  box = app().WaitForMessageBox();
  app().PressMessageButton(box, IDYES);
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(13), L"5151"), L"5151");
  EXPECT_EQ(app().Text(ids::MaskEdit(15)), std::to_wstring(Sample().world.land));
  // Both saves the game wrote over: the one the window read and the game's first.
  const std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 2u);
  for (const datafiles::RestorePoint& p : points) EXPECT_EQ(p.action, datafiles::RestoreAction::GameWrite);
}

TEST_F(GuiFollow, ASaveTheGameRecreatesAndHoldsIsTakenInOnceItLetsGoWithoutAnError) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  Start(save.wstring());
  app().PressButton(ids::SpeedButton(4));
  {
    // The game recreates its save, sharing only reading, and keeps it three seconds.
    GameHandle game(save, CREATE_ALWAYS, FILE_SHARE_READ);
    ASSERT_TRUE(game.Open());
    const std::vector<uint8_t> bytes = SaveBytes(GameSave(4242));
    game.Write(bytes.data(), bytes.size());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(app().MessageBoxShown()) << "no error while the game holds its save";
    EXPECT_EQ(Status().find("読み込み直しました"), std::string::npos) << "nothing claimed yet: " << Status();
  }
  EXPECT_EQ(WaitLongerForText(app(), ids::MaskEdit(13), L"4242", 10), L"4242");
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"77");
  EXPECT_EQ(Status().rfind("ゲームがセーブを書き換えたので読み込み直しました（", 0), 0u) << Status();
  EXPECT_FALSE(app().MessageBoxShown());
  ASSERT_EQ(Points().size(), 1u);

  // 上書き保存 now writes over the save the window shows: no question about a newer one.
  app().TypeInto(ids::MaskEdit(15), L"99");
  app().PressShortCut(L'S');
  app().Flush();
  EXPECT_FALSE(app().MessageBoxShown());
  SampleSave saved = GameSave(4242);
  saved.world.land = 99;
  EXPECT_EQ(ReadBytes(save), SaveBytes(saved));
}

TEST_F(GuiFollow, ASaveWrittenInTwoPiecesWithAPauseIsNeverShownHalfWritten) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  Start(save.wstring());
  app().PressButton(ids::SpeedButton(4));
  const std::wstring combat = app().Text(ids::MaskEdit(3));
  ASSERT_NE(combat, L"77");
  const std::vector<uint8_t> bytes = SaveBytes(GameSave(4242));
  {
    // The fourth character (in the first 1000 bytes) is written, then a pause, then the rest.
    GameHandle game(save, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(game.Open());
    game.Write(bytes.data(), 1000);
    for (int i = 0; i < 25; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_EQ(app().Text(ids::MaskEdit(3)), combat) << "a half-written save shown after " << i * 100 << " ms";
    }
    game.Write(bytes.data() + 1000, bytes.size() - 1000);
  }
  EXPECT_EQ(WaitLongerForText(app(), ids::MaskEdit(13), L"4242", 10), L"4242");
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"77");
  // Kept: only the save the window had read, never the mixed one.
  const std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 1u);
  const std::optional<std::string> copy =
      datafiles::RestorePointStore((backups.path() / "backups").native()).ReadCopy(points[0], points[0].files[0]);
  ASSERT_TRUE(copy);
  EXPECT_EQ(std::vector<uint8_t>(copy->begin(), copy->end()), SaveBytes(Sample()));
}

TEST_F(GuiFollow, RewritesThatKeepTheSizeAndTheTimeAreTakenIn) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  Start(save.wstring());
  const FILETIME time = LastWriteTime(save);
  LetTheWindowLook();  // past the window's first look, which reads the bytes anyway

  // A new file renamed over the save, with its size and time.
  const Path temp = dir / "Data001.tmp";
  testsupport::WriteBytes(temp, SaveBytes(GameSave(4242)));
  SetLastWriteTime(temp, time);
  ASSERT_TRUE(MoveFileExW(temp.c_str(), save.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(WaitLongerForText(app(), ids::MaskEdit(13), L"4242", 20), L"4242");
  LetTheWindowLook();

  // Written in place, then its time set back.
  {
    GameHandle game(save, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const std::vector<uint8_t> bytes = SaveBytes(GameSave(5151));
    game.Write(bytes.data(), bytes.size());
  }
  SetLastWriteTime(save, time);
  EXPECT_EQ(WaitLongerForText(app(), ids::MaskEdit(13), L"5151", 20), L"5151");
  EXPECT_EQ(Points().size(), 2u);
}

TEST_F(GuiFollow, TheWindowsOwnSaveIsNotTakenForTheGames) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  Start(save.wstring());
  app().TypeInto(ids::MaskEdit(15), L"99");
  app().PressShortCut(L'S');  // 上書き保存
  LetTheWindowLook();
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(Status().find("ゲーム"), std::string::npos) << Status();
  const std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].action, datafiles::RestoreAction::Save);
}

// The game saves twice while a message box of the window is open: both saves it overwrote are
// kept, and only once the box is closed does the window ask, once, about the save as it is then.
TEST_F(GuiFollow, SavesTheGameWritesWhileAMessageBoxIsOpenAreKept) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  Start(save.wstring());
  app().TypeInto(ids::MaskEdit(15), L"99");
  app().ChooseMenu(L'f', L'o');  // 開く asks about the changes first
  MessageBoxSeen box = app().WaitForMessageBox();
  ASSERT_EQ(U8(box.text), "変更を保存しますか？");
  GameWrites(save, SaveBytes(GameSave(4242)));
  LetTheWindowLook();
  GameWrites(save, SaveBytes(GameSave(5151)));
  LetTheWindowLook();
  EXPECT_EQ(Points().size(), 2u) << "both kept while the box is open";
  app().PressMessageButton(box, IDCANCEL);

  box = app().WaitForMessageBox();
  EXPECT_EQ(U8(box.text).rfind("ゲームが「Data001.dat」を書き換えました。", 0), 0u) << U8(box.text);
  app().PressMessageButton(box, IDYES);
  EXPECT_EQ(app().WaitForText(ids::MaskEdit(13), L"5151"), L"5151");
  LetTheWindowLook();
  EXPECT_FALSE(app().MessageBoxShown()) << "asked once";
  const std::vector<datafiles::RestorePoint> points = Points();
  ASSERT_EQ(points.size(), 2u);
  const datafiles::RestorePointStore store((backups.path() / "backups").native());
  const std::vector<std::vector<uint8_t>> expected{SaveBytes(GameSave(4242)), SaveBytes(Sample())};
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].action, datafiles::RestoreAction::GameWrite);
    const std::optional<std::string> copy = store.ReadCopy(points[i], points[i].files[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::vector<uint8_t>(copy->begin(), copy->end()), expected[i]);
  }
}

TEST_F(GuiFollow, TheSlotDialogsRowsFollowARewrittenPlayList) {
  const Path save = WriteSave(dir.path(), "Data001.dat", Sample());
  Start(save.wstring());
  app().ChooseMenu(L'f', L'l');  // スロットから開く(&L)...
  const HWND dialog = app().WaitForDialog(kSlotList);
  const HWND list = GetDlgItem(dialog, kSlotList);
  ASSERT_EQ(app().ListRows(list).size(), 5u);
  app().SelectListRow(list, 3);

  testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(7));
  for (int i = 0; i < 100 && app().ListRows(list).size() != 7; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(app().ListRows(list).size(), 7u);
  EXPECT_EQ(app().ListSelection(list), 3) << "the selected slot kept";
  app().PressDialogButton(dialog, IDCANCEL);
}

}  // namespace
}  // namespace gui::testing
