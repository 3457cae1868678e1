// The program as a whole: one copy at a time, the two window modes and their sizes, the
// settings kept in the registry, the first-run folder from the game's INI file, the hint line
// and the version box.
#include <cwchar>
#include <string>
#include <vector>

#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

const Size kSmall{360, 305};
const Size kLarge{445, 380};

using GuiApp = GuiTest;

TEST_F(GuiApp, SecondCopyEndsAtOnceAndTheFirstRunsOn) {
  Start();
  EXPECT_EQ(RunSecondCopy(), 0u);
  EXPECT_TRUE(app().Running());
  app().TypeInto(ids::MaskEdit(3), L"12");  // the first copy still answers
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"12");

  app().Close();
  EXPECT_EQ(app().WaitForExit(), 0u);
  Start();  // once the first copy has ended, a new start shows its window
}

TEST_F(GuiApp, WindowModesKeepTheirSizeAndComeBackAfterARestart) {
  const Path save = WriteSave(dir.path(), "Data001.dat");
  Start();
  EXPECT_EQ(app().WindowSize(), kSmall) << "a first run is in Small Font mode";
  Open(save.wstring());
  Screenshot(app(), L"small-font.bmp");
  app().Resize(500, 450);  // a dragged border
  EXPECT_EQ(app().WaitForSize(kSmall), kSmall);

  app().ChooseMenu(L'w', L'l');
  EXPECT_EQ(app().WaitForSize(kLarge), kLarge);
  Screenshot(app(), L"large-font.bmp");
  app().Resize(300, 200);
  EXPECT_EQ(app().WaitForSize(kLarge), kLarge);

  // Closed with the caption's close button: the mode is stored.
  app().Close();
  EXPECT_EQ(app().WaitForExit(), 0u);
  EXPECT_EQ(ReadFontSize(), std::optional<DWORD>(0));

  Start();
  EXPECT_EQ(app().WindowSize(), kLarge);
  app().ChooseMenu(L'w', L's');
  EXPECT_EQ(app().WaitForSize(kSmall), kSmall);
  app().ChooseMenu(L'f', L'x');  // 終了(&X)
  EXPECT_EQ(app().WaitForExit(), 0u);
  EXPECT_EQ(ReadFontSize(), std::optional<DWORD>(1));
}

TEST_F(GuiApp, FolderChosenInADialogComesBackAfterARestart) {
  const Path saves = dir / "saves";
  const Path save = WriteSave(saves, "Data001.dat");
  Start();
  Open(save.wstring());
  app().Close();
  EXPECT_EQ(app().WaitForExit(), 0u);
  EXPECT_EQ(ReadFolder(), std::optional<std::wstring>(saves.wstring() + L"\\"));

  // The next run's dialog opens there: a bare name finds the save.
  Start();
  Open(L"Data001.dat");
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(save));
}

TEST_F(GuiApp, FirstRunTakesTheFolderFromTheGameIniFile) {
  const Path game = dir / "game";
  const Path save = WriteSave(game / "DATA" / "SAVE", "Data001.dat");
  WriteGameIni(game.wstring());
  Start();
  EXPECT_EQ(app().WindowSize(), kSmall);
  Open(L"Data001.dat");  // the dialog starts in HDPath\DATA\SAVE\.
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(save));
}

TEST_F(GuiApp, FirstRunFolderIsStoredAtClose) {
  const std::wstring game = (dir / "game").wstring();
  const struct {
    const char* what;
    std::optional<std::wstring> hdPath;  // nullopt: no INI file
    std::wstring folder;
  } kCases[] = {
      {"HDPath", game, game + L"\\DATA\\SAVE\\"},
      {"HDPath ending in a backslash", game + L"\\", game + L"\\\\DATA\\SAVE\\"},
      {"no INI file", std::nullopt, L"C:\\fuyubard\\DATA\\SAVE\\"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    DeleteSettingsKey();
    RemoveGameIni();
    if (c.hdPath) WriteGameIni(*c.hdPath);
    Start();
    app().Close();
    EXPECT_EQ(app().WaitForExit(), 0u);
    EXPECT_EQ(ReadFolder(), std::optional<std::wstring>(c.folder));
    EXPECT_EQ(ReadFontSize(), std::optional<DWORD>(1));
  }
}

TEST_F(GuiApp, StatusBarShowsTheHighlightedMenuItemsHint) {
  Start();
  EXPECT_EQ(app().Text(ids::kStatusBar), L"");
  auto hintAfter = [&](UINT key, const char* hint) {
    if (key != 0) app().PressKey(key);
    return U8(app().WaitForText(ids::kStatusBar, W(hint)));
  };
  app().OpenMenu(L'f');  // the File menu opens with "開く(&O)..." highlighted
  EXPECT_EQ(hintAfter(0, "セーブデータファイルを開きます"), "セーブデータファイルを開きます");
  EXPECT_EQ(hintAfter(VK_DOWN, "ゲームのセーブ一覧からセーブを選びます"), "ゲームのセーブ一覧からセーブを選びます");
  // 上書き保存(&V), disabled with nothing open, is highlighted all the same.
  EXPECT_EQ(hintAfter(VK_DOWN, "現在のデータを開いたファイルに保存します"), "現在のデータを開いたファイルに保存します");
  EXPECT_EQ(hintAfter(VK_DOWN, "現在のデータに名前を付けて保存します"), "現在のデータに名前を付けて保存します");
  // Back on the menu bar, on "ファイル(&F)", which has no hint.
  EXPECT_EQ(hintAfter(VK_ESCAPE, ""), "");
  EXPECT_EQ(hintAfter(VK_RIGHT, ""), "") << "編集(&E) has no hint";
  EXPECT_EQ(hintAfter(VK_DOWN, "直前の変更を取り消します"), "直前の変更を取り消します") << "元に戻す, disabled";
  EXPECT_EQ(hintAfter(VK_ESCAPE, ""), "");
  EXPECT_EQ(hintAfter(VK_RIGHT, "画面プロパティでのフォントサイズを指定します"), "画面プロパティでのフォントサイズを指定します");
  EXPECT_EQ(hintAfter(VK_RIGHT, "ＣＧもーどの指定をします"), "ＣＧもーどの指定をします");
  EXPECT_EQ(hintAfter(VK_RIGHT, "使い方ガイドを開きます"), "使い方ガイドを開きます");
  EXPECT_EQ(hintAfter(VK_RIGHT, ""), "") << "バージョン情報(&A)... has no hint";
  EXPECT_EQ(hintAfter(VK_LEFT, "使い方ガイドを開きます"), "使い方ガイドを開きます");
  EXPECT_EQ(hintAfter(VK_ESCAPE, ""), "") << "out of the menu";
  EXPECT_FALSE(app().FileDialogShown());
  EXPECT_FALSE(app().MessageBoxShown());
}

TEST_F(GuiApp, VersionBox) {
  Start();
  app().ChooseMenu(L'a');
  const MessageBoxSeen box = DismissMessage();
  EXPECT_EQ(U8(box.title), "ふゆ・ｂａｒｄ");
  EXPECT_EQ(ButtonNames(box.buttons), "OK");
  const std::string text = U8(box.text);
  const std::string head = "   ふゆ・ｂａｒｄ エディタ\n\n     Version 0.16a\n\n";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_GT(text.size(), head.size()) << "a last line names the maker";
  EXPECT_EQ(text.find('\n', head.size()), std::string::npos) << "five lines";
}

// The guide page is looked for beside the exe; the build keeps it elsewhere, so here it is
// missing, and F1 (from inside a box) and 使い方(&H) both say where it was looked for.
TEST_F(GuiApp, AMissingGuidePageIsNamedByF1AndTheMenu) {
  Start();
  const std::wstring exe = FbEditPath();
  wchar_t full[MAX_PATH * 2] = {};
  ASSERT_GT(GetFullPathNameW(exe.c_str(), MAX_PATH * 2, full, nullptr), 0u);
  const std::wstring expectedPage = std::wstring(full).substr(0, std::wstring(full).find_last_of(L'\\') + 1) + L"使い方.html";
  ASSERT_EQ(GetFileAttributesW(expectedPage.c_str()), INVALID_FILE_ATTRIBUTES) << "a page beside the built exe";

  app().TypeInto(ids::MaskEdit(3), L"12");  // the focus in a box
  for (int round = 0; round < 2; ++round) {
    if (round == 0)
      app().PressFunctionKey(1);
    else
      app().ChooseMenu(L'h');
    const MessageBoxSeen box = DismissMessage();
    EXPECT_EQ(U8(box.title), "エラー");
    EXPECT_EQ(ButtonNames(box.buttons), "OK");
    const std::wstring head = L"使い方ガイドが見つかりません\n";
    ASSERT_EQ(box.text.substr(0, head.size()), head) << U8(box.text);
    const std::wstring path = box.text.substr(head.size(), box.text.find(L'\n', head.size()) - head.size());
    EXPECT_EQ(_wcsicmp(path.c_str(), expectedPage.c_str()), 0) << U8(path);
  }
  EXPECT_EQ(app().Text(ids::MaskEdit(3)), L"12");
}

// What Windows shows of the file itself: the version in its properties, the icon, and the
// manifest that asks for visual styles and per-monitor DPI awareness.
TEST(GuiProgramFile, CarriesItsVersionIconAndManifest) {
  const std::wstring exe = FbEditPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translations), &length));
  ASSERT_GE(length, sizeof(Translation));
  wchar_t key[64];
  swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translations[0].language,
           translations[0].codePage);
  wchar_t* version = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&version), &length));
  EXPECT_EQ(std::wstring(version), L"Version 0.16a");

  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(manifest, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
  const std::string text(bytes, SizeofResource(module, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
  FreeLibrary(module);
}

}  // namespace
}  // namespace gui::testing
