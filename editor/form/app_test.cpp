// The frame: settings at start and close, the window modes, the exit command, the version
// box and the hint line.
#include <string>

#include "base/paths.h"
#include "editor/form/form_test_support.h"

namespace editor::testing {
namespace {

using base::PathString;

PathString SaveFolderUnder(const PathString& install) {
  PathString s = install;
  for (const char* part : {"DATA", "SAVE"}) {
    s.push_back(base::kPathSeparator);
    s += base::PathFromAscii(part);
  }
  s.push_back(base::kPathSeparator);
  return s;
}

const std::string kIniKey = "fuyubard_.ini|Work|HDPath";

class Startup : public ::testing::Test, public FormHarness {
 protected:
  std::string Mode() const {
    EXPECT_NE(form->SmallFont.Checked(), form->LargeFont.Checked());
    // Large Font draws the same layout larger, by the ratio of the mode widths.
    EXPECT_EQ(form->ContentScale(), form->SmallFont.Checked() ? 1.0 : 445.0 / 360.0);
    return (form->SmallFont.Checked() ? "small " : "large ") + std::to_string(form->Width()) + "x" +
           std::to_string(form->Height());
  }
};

TEST_F(Startup, FirstRunTakesSmallFontAndTheFolderFromTheGamesIni) {
  struct Case {
    const char* hdPath;  // nullptr: no INI value
    PathString expected;
  };
  const PathString sep(1, base::kPathSeparator);
  // Without the INI value the folder is the game's usual one, C:\fuyubard, a full path (not
  // "C:fuyubard", which is relative to drive C's current folder).
  const PathString usualInstall = PathOf("C:").native() + sep + PathOf("fuyubard").native();
  const Case cases[] = {
      {nullptr, usualInstall},
      {"D:games", PathOf("D:games").native()},
      {"", PathString()},
      {"ゲーム", PathOf("ゲーム").native()},
  };
  for (const Case& c : cases) {
    FormHarness h;
    if (c.hdPath) h.settings.ini[kIniKey] = PathOf(c.hdPath).native();
    h.Start();
    EXPECT_TRUE(h.form->SmallFont.Checked());
    EXPECT_FALSE(h.form->LargeFont.Checked());
    EXPECT_EQ(h.form->Width(), 360);
    EXPECT_EQ(h.form->Height(), 305);
    EXPECT_EQ(h.form->Session().currentFolder, SaveFolderUnder(c.expected)) << (c.hdPath ? c.hdPath : "(none)");
  }
  // A trailing separator in the INI value is kept, so the result holds it twice.
  FormHarness h;
  h.settings.ini[kIniKey] = PathOf("D:games").native() + sep;
  h.Start();
  EXPECT_EQ(h.form->Session().currentFolder, SaveFolderUnder(PathOf("D:games").native() + sep));
  EXPECT_EQ(h.form->Session().currentFolder.find(sep + sep), PathOf("D:games").native().size());
}

TEST_F(Startup, StoredValuesChooseTheModeAndTheFolder) {
  struct Case {
    std::optional<uint32_t> fontSize;
    std::optional<const char*> folder;
    const char* mode;
    const char* expectedFolder;  // nullptr: the first-run folder
  };
  const Case cases[] = {
      {1, "/games/fb/DATA/SAVE/", "small 360x305", "/games/fb/DATA/SAVE/"},
      {0, "/x/", "large 445x380", "/x/"},
      {2, "/x/", "large 445x380", "/x/"},
      {0xFFFFFFFFu, "", "large 445x380", ""},  // an empty folder is taken as it is
      // Missing or unreadable values count as on a first run.
      {std::nullopt, "/x/", "small 360x305", "/x/"},
      {0, std::nullopt, "large 445x380", nullptr},
  };
  for (const Case& c : cases) {
    settings.key = StoredSettings{c.fontSize, c.folder ? std::optional<PathString>(PathOf(*c.folder).native())
                                                       : std::nullopt,
                                  {}};
    settings.ini[kIniKey] = PathOf("/install").native();
    Start();
    EXPECT_EQ(Mode(), c.mode);
    const PathString expected =
        c.expectedFolder ? PathOf(c.expectedFolder).native() : SaveFolderUnder(PathOf("/install").native());
    EXPECT_EQ(form->Session().currentFolder, expected);
    form.reset();
  }
}

TEST_F(Startup, EveryCloseSavesTheModeAndTheFolder) {
  // Closing with the window's close button, without any command.
  Start();
  backend.CloseWindow();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(app.Terminated());
  ASSERT_TRUE(settings.key);
  EXPECT_EQ(settings.key->fontSize, 1u);
  EXPECT_EQ(settings.key->folder, SaveFolderUnder(PathOf("C:").native() + PathString(1, base::kPathSeparator) +
                                                  PathOf("fuyubard").native()));
  form.reset();

  // Large Font, then the exit command: the next start comes up in Large Font.
  Start();
  ASSERT_TRUE(backend.ChooseMenu(form->LargeFont));
  ASSERT_TRUE(backend.ChooseMenu(form->KX1));
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(settings.key->fontSize, 0u);
  EXPECT_EQ(settings.saveCalls, 2);
  form.reset();
  Start();
  EXPECT_EQ(Mode(), "large 445x380");

  // A key that cannot be written is not reported; the window closes all the same.
  settings.keyCanBeCreated = false;
  ASSERT_TRUE(backend.ChooseMenu(form->SmallFont));
  backend.CloseWindow();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(settings.key->fontSize, 0u);
  EXPECT_TRUE(backend.Messages().empty());
}

TEST_F(Startup, ExitReleasesAHeldImage) {
  Start();
  testsupport::TempDir dir;
  const base::Path path = dir / "Data001.dat";
  testsupport::WriteBytes(path, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  Open(path);
  ASSERT_NE(form->Image(), nullptr);
  ASSERT_TRUE(backend.ChooseMenu(form->KX1));
  EXPECT_EQ(form->Image(), nullptr);
  EXPECT_FALSE(form->Session().dataLoaded);
  EXPECT_FALSE(form->KS1.Enabled());
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(settings.key->folder, dir.folder());
}

TEST_F(Startup, TheWindowKeepsTheSizeOfItsMode) {
  Start();
  backend.DragBorder(500, 200);
  EXPECT_EQ(Mode(), "small 360x305");
  ASSERT_TRUE(backend.ChooseMenu(form->LargeFont));
  EXPECT_EQ(Mode(), "large 445x380");
  backend.DragBorder(445, 100);
  EXPECT_EQ(Mode(), "large 445x380");
  ASSERT_TRUE(backend.ChooseMenu(form->LargeFont));  // choosing the mode in force again
  EXPECT_EQ(Mode(), "large 445x380");
  ASSERT_TRUE(backend.ChooseMenu(form->SmallFont));
  EXPECT_EQ(Mode(), "small 360x305");
}

TEST_F(Startup, TheNativeWindowIsToldTheContentScaleOfEachMode) {
  Start();
  EXPECT_EQ(form->ContentScale(), 1.0);
  const size_t told = backend.CountChanges(*form, ui::Property::Bounds);
  ASSERT_TRUE(backend.ChooseMenu(form->LargeFont));
  EXPECT_EQ(form->ContentScale(), 445.0 / 360.0);
  EXPECT_EQ(backend.CountChanges(*form, ui::Property::Bounds), told + 2) << "the scale, then the size";
  ASSERT_TRUE(backend.ChooseMenu(form->LargeFont));  // the mode in force: nothing to tell
  EXPECT_EQ(backend.CountChanges(*form, ui::Property::Bounds), told + 2);
  ASSERT_TRUE(backend.ChooseMenu(form->SmallFont));
  EXPECT_EQ(form->ContentScale(), 1.0);
  EXPECT_EQ(backend.CountChanges(*form, ui::Property::Bounds), told + 4);
}

TEST_F(Startup, StatusBarShowsTheHighlightedMenuItemsHint) {
  Start();
  backend.HighlightMenu(form->KO1);
  EXPECT_EQ(base::Utf8FromSjis(form->StatusBar.SimpleText()), "セーブデータファイルを開きます");
  backend.HighlightMenu(form->SmallFont);
  EXPECT_EQ(base::Utf8FromSjis(form->StatusBar.SimpleText()), "フォントサイズが小さいフォントの時に指定します");
  backend.HighlightMenu(form->KA1);  // has no hint
  EXPECT_EQ(form->StatusBar.SimpleText(), "");
  backend.HighlightMenu(form->KC1);
  EXPECT_EQ(base::Utf8FromSjis(form->StatusBar.SimpleText()), "データをクリアします");
  backend.CloseMenu();
  EXPECT_EQ(form->StatusBar.SimpleText(), "");
}

TEST_F(Startup, VersionBox) {
  Start();
  ASSERT_TRUE(backend.ChooseMenu(form->KA1));
  EXPECT_EQ(NextMessage(),
            "ふゆ・ｂａｒｄ|   ふゆ・ｂａｒｄ エディタ\n\n     Version 0.16a\n\n  (C) Tarn|0");
}

// The guide page is looked for beside the exe, here in a folder with a Japanese name and a blank.
TEST_F(Startup, GuideOpensThePageBesideTheExeFromTheMenuAndF1) {
  testsupport::TempDir dir;
  const base::Path folder = dir.path() / PathOf("ゲーム ツール");
  std::filesystem::create_directories(folder);
  app.SetExeName((folder / "fb_edit.exe").native());
  const base::Path page = folder / PathOf("使い方.html");
  testsupport::WriteText(page, "<!DOCTYPE html>");
  Start();
  EXPECT_EQ(form->KH1.Id(), 1032);
  EXPECT_EQ(form->KH1.ShortCut().Text(), "F1");
  backend.HighlightMenu(form->KH1);
  EXPECT_EQ(base::Utf8FromSjis(form->StatusBar.SimpleText()), "使い方ガイドを開きます");
  backend.CloseMenu();

  ASSERT_TRUE(backend.ChooseMenu(form->KH1));
  ASSERT_TRUE(backend.PressShortCut(ui::TShortCut::Function(1)));
  EXPECT_FALSE(backend.PressShortCut(ui::TShortCut::Function(2)));  // no other function key
  EXPECT_EQ(backend.DocumentsOpened(), (std::vector<PathString>{page.native(), page.native()}));
  EXPECT_EQ(NextMessage(), "(none)");

  // F1 works with a save open too: nothing of the save changes.
  testsupport::WriteBytes(dir / "Data001.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  Open(dir / "Data001.dat");
  ASSERT_TRUE(backend.PressShortCut(ui::TShortCut::Function(1)));
  EXPECT_EQ(backend.DocumentsOpened().size(), 3u);
  EXPECT_FALSE(form->HasUnsavedChanges());

  // No program for the page: said so, with the page's path.
  backend.SetOpenDocumentResult(false);
  ASSERT_TRUE(backend.PressShortCut(ui::TShortCut::Function(1)));
  EXPECT_EQ(NextMessage(), "エラー|使い方ガイドを開けません\n" + base::Utf8FromSjis(base::SjisFromPath(page.native())) + "|48");
}

TEST_F(Startup, AMissingGuideNamesThePathItLookedFor) {
  testsupport::TempDir dir;
  app.SetExeName((dir / "fb_edit.exe").native());
  Start();
  ASSERT_TRUE(backend.PressShortCut(ui::TShortCut::Function(1)));
  EXPECT_TRUE(backend.DocumentsOpened().empty());
  EXPECT_EQ(NextMessage(), "エラー|使い方ガイドが見つかりません\n" +
                               base::Utf8FromSjis(base::SjisFromPath((dir.path() / PathOf("使い方.html")).native())) +
                               "\n\nzip の中の「使い方.html」と「images」フォルダを、"
                               "fb_edit.exe と同じフォルダに置いてください。|48");
  // A folder of that name is no page either.
  std::filesystem::create_directories(dir.path() / PathOf("使い方.html"));
  ASSERT_TRUE(backend.ChooseMenu(form->KH1));
  EXPECT_TRUE(backend.DocumentsOpened().empty());
  EXPECT_NE(NextMessage().find("使い方ガイドが見つかりません"), std::string::npos);
}

}  // namespace
}  // namespace editor::testing
