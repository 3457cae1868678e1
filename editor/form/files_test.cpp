// Open and Save As, driven through the menu and the file dialogs, with the bytes on disk
// checked against the expected image.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "datafiles/file_access.h"
#include "datafiles/slot_list.h"
#include "datafiles/world_block.h"
#include "editor/form/form_test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace editor::testing {
namespace {

namespace fs = std::filesystem;
using datafiles::CharacterRef;
using base::Path;
using base::PathString;
using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

PathString Folder(const Path& path) {
  PathString s = path.native();
  s.push_back(base::kPathSeparator);
  return s;
}

// The local time of the file's last write, as the slot line must show it.
datafiles::LocalDateTime SavedAt(const Path& path) {
#ifdef _WIN32
  std::optional<datafiles::GameFile> file = datafiles::GameFile::OpenExisting(path);
  const std::optional<datafiles::FileTime> time = file ? file->LastWriteTime() : std::nullopt;
  EXPECT_TRUE(time);
  return time ? datafiles::ToLocalDateTime(*time) : datafiles::LocalDateTime{};
#else
  // The tests fix the zone at UTC, so the calendar form comes straight from the seconds.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  struct tm utc {};
  gmtime_r(&st.st_mtime, &utc);
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
#endif
}

// The list with line n replaced by the entry for `name` saved at `savedFile`'s time.
std::string ListWithEntry(int lines, int n, const char* name, int year, int month, int day,
                          const Path& savedFile) {
  const std::string original = testsupport::PlayListText(lines);
  return datafiles::ReplaceLine(original, n,
                                datafiles::SlotEntryLine(name, year, month, day, SavedAt(savedFile)));
}

class FileCommands : public FormTest {
 protected:
  void SetUp() override {
#ifndef _WIN32
    setenv("TZ", "UTC0", 1);
    tzset();
#endif
    FormTest::SetUp();
  }

  // A sample save with its slot list beside it.
  Path WriteSaveWithList(const Path& folder, const std::string& name, const SampleSave& save,
                         int listLines = 5) {
    fs::create_directories(folder);
    const Path path = folder / name;
    testsupport::WriteBytes(path, SaveBytes(save));
    testsupport::WriteText(folder / "PlayList.dat", testsupport::PlayListText(listLines));
    return path;
  }

  std::string CaptionFor(const Path& path) {
    return Sjis("ふゆ・ｂａｒｄ ｴﾃﾞｨﾀ ") + base::SjisFromPath(path.native());
  }
};

TEST_F(FileCommands, OpenFillsTheWindowFromTheFile) {
  const Path path = WriteSave("Data001.dat");
  Open(path);
  EXPECT_EQ(NextMessage(), "(none)");

  const SampleSave sample = DefaultSampleSave();
  for (int k = 1; k <= 10; ++k)
    EXPECT_EQ(form->SpeedButton(k).Caption(), Sjis(sample.characters[size_t(k - 1)].nameUtf8.c_str()));
  EXPECT_TRUE(form->SpeedButton1.Down());
  EXPECT_EQ(form->MaskEdit2.Text(), "100");
  EXPECT_EQ(form->MaskEdit1.Text(), "90");
  EXPECT_EQ(form->ComboBox.Text(), Sjis("賢者の石"));

  // The world block: the year is shown one more than stored.
  const char* const world[22] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, "3",     "5",     "14",    "123456", "7890",
                                 "11",    "12",    "13",    "14",    "15",    "16",    "17"};
  for (int n = 10; n <= 21; ++n) {
    EXPECT_EQ(form->MaskEdit(n).Text(), world[n]) << n;
    if (n != 13 && n != 14) { EXPECT_EQ(std::to_string(form->UpDown(n).Position()), world[n]) << n; }
  }
  EXPECT_TRUE(form->KS1.Enabled());
  EXPECT_EQ(form->Caption(), CaptionFor(path));
  EXPECT_EQ(form->Session().currentFolder, dir.folder());
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data001.dat"));
  EXPECT_TRUE(form->Session().dataLoaded);
  EXPECT_TRUE(form->Session().firstSelectDone);

  const std::vector<ui::HeadlessBackend::DialogShown>& shown = backend.DialogsShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, "OpenDialog");
  // No INI file: the game's usual install folder, C:\fuyubard.
  const PathString usualInstall = PathOf("C:").native() + PathString(1, base::kPathSeparator) + PathOf("fuyubard").native();
  EXPECT_EQ(shown[0].initialDir, Folder(usualInstall) + base::PathFromAscii("DATA") + base::kPathSeparator +
                                     base::PathFromAscii("SAVE") + base::kPathSeparator);
  EXPECT_EQ(shown[0].filter, Sjis("セーブデータ|Data*.dat"));
  EXPECT_EQ(shown[0].fileName, PathString());
  EXPECT_EQ(shown[0].defaultExt, "dat");
}

TEST_F(FileCommands, CancellingEitherDialogChangesNothing) {
  backend.CancelFileDialog();
  ASSERT_TRUE(backend.ChooseMenu(form->KO1));
  EXPECT_FALSE(form->Session().dataLoaded);
  EXPECT_FALSE(form->KS1.Enabled());

  const Path path = WriteSave("Data001.dat");
  Open(path);
  const datafiles::SaveImage* image = form->Image();
  const std::vector<uint8_t> onDisk = ReadBytes(path);
  PasteOver(form->MaskEdit3, "99");

  backend.AnswerMessageBox(ui::kIdNo);  // the edit is not to be saved first
  backend.CancelFileDialog();
  ASSERT_TRUE(backend.ChooseMenu(form->KO1));
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  backend.CancelFileDialog();
  ASSERT_TRUE(backend.ChooseMenu(form->KS1));
  EXPECT_EQ(backend.DialogsShown().back().name, "SaveDialog");
  EXPECT_EQ(backend.DialogsShown().back().initialDir, dir.folder());
  EXPECT_EQ(backend.DialogsShown().back().fileName, base::PathFromAscii("Data001.dat"));

  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->Image(), image);
  EXPECT_EQ(form->MaskEdit3.Text(), "99");
  EXPECT_EQ(ImageField(*form, 0, CharacterRef::combat), 30);
  EXPECT_EQ(form->Session().currentFolder, dir.folder());
  EXPECT_EQ(ReadBytes(path), onDisk);
}

TEST_F(FileCommands, WorldValuesOutsideTheirRangesAreShownAndSavedInRange) {
  SampleSave save = DefaultSampleSave();
  save.world.funds = INT32_MAX;
  save.world.population = -5;
  save.world.year = 255;  // shown as 256, held at 5
  save.world.month = 0;
  save.world.day = 3;
  save.world.land = 255;
  const Path path = WriteSaveWithList(dir.path(), "Data001.dat", save);
  Open(path);
  EXPECT_EQ(form->MaskEdit13.Text(), "2147483647");
  EXPECT_EQ(form->MaskEdit14.Text(), "0");
  EXPECT_EQ(form->MaskEdit10.Text(), "5");
  EXPECT_EQ(form->MaskEdit11.Text(), "1");
  EXPECT_EQ(form->MaskEdit12.Text(), "7");
  EXPECT_EQ(form->MaskEdit15.Text(), "255");

  SaveAs(path);
  EXPECT_EQ(NextMessage(), "(none)");
  SampleSave expected = save;
  ApplyItemRules(expected.characters[0]);
  expected.world.population = 0;
  expected.world.year = 4;
  expected.world.month = 1;
  expected.world.day = 7;
  EXPECT_EQ(ReadBytes(path), SaveBytes(expected));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), ListWithEntry(5, 1, "Data001.dat", 5, 1, 7, path));
}

TEST_F(FileCommands, OpenThatCannotOpenTheFileKeepsEverything) {
  const Path path = WriteSave("Data001.dat");
  Open(path);
  const datafiles::SaveImage* image = form->Image();

  fs::create_directories(dir / "elsewhere");
  Open(dir / "elsewhere" / "Data002.dat");  // does not exist
  EXPECT_EQ(NextMessage(), "エラー|ファイルが開けません|48");
  EXPECT_EQ(form->Image(), image);
  EXPECT_TRUE(form->KS1.Enabled());
  EXPECT_TRUE(form->Session().dataLoaded);
  EXPECT_EQ(form->Session().currentFolder, dir.folder());
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data001.dat"));
  EXPECT_EQ(form->Caption(), CaptionFor(path));
}

TEST_F(FileCommands, RefusedFileAfterAValidOneReleasesTheImage) {
  Open(WriteSave("Data001.dat"));
  PasteOver(form->MaskEdit3, "99");
  const std::string caption = form->Caption();

  SampleSave empty = DefaultSampleSave();
  empty.hasData = false;
  for (auto& c : empty.characters) c.nameUtf8 = "ナナシ";
  const Path refused = WriteSaveWithList(dir / "other", "Data002.dat", empty);
  backend.AnswerMessageBox(ui::kIdNo);  // the edit is not to be saved first
  Open(refused);
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(NextMessage(), "エラー|データの入ったセーブファイルではありません|48");
  EXPECT_EQ(form->Image(), nullptr);
  EXPECT_FALSE(form->Session().dataLoaded);
  EXPECT_FALSE(form->KS1.Enabled());
  // The window keeps what it showed; the folder and name follow the refused file.
  EXPECT_EQ(form->SpeedButton1.Caption(), Sjis("ユキノ"));
  EXPECT_EQ(form->MaskEdit3.Text(), "99");
  EXPECT_EQ(form->Caption(), caption);
  EXPECT_EQ(form->Session().currentFolder, Folder(dir / "other"));
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data002.dat"));

  // The buttons do nothing now but go down.
  backend.Press(form->SpeedButton3);
  EXPECT_TRUE(form->SpeedButton3.Down());
  EXPECT_EQ(form->MaskEdit3.Text(), "99");
  EXPECT_EQ(form->Session().currentCharacter, 0);
  // Save As cannot be chosen.
  EXPECT_FALSE(backend.ChooseMenu(form->KS1));

  // A file too short for the fields is refused the same way, and the next dialog opens in
  // the refused file's folder.
  testsupport::WriteBytes(dir / "other" / "Data003.dat", std::vector<uint8_t>(1451, 0xFF));
  Open(dir / "other" / "Data003.dat");
  EXPECT_EQ(NextMessage(), "エラー|データの入ったセーブファイルではありません|48");
  EXPECT_EQ(backend.DialogsShown().back().initialDir, Folder(dir / "other"));
  EXPECT_EQ(ReadBytes(refused), SaveBytes(empty));
}

TEST_F(FileCommands, ValidFileAfterAValidOneReplacesEverything) {
  const Path first = WriteSaveWithList(dir.path(), "Data001.dat", DefaultSampleSave());
  Open(first);
  backend.Press(form->SpeedButton4);
  PasteOver(form->MaskEdit3, "99");  // character 3, never stored
  PasteOver(form->MaskEdit15, "98");

  SampleSave other = DefaultSampleSave();
  static const char* const kNames[10] = {"イチ", "ニ", "サン", "ヨン", "ゴ",
                                         "ロク", "ナナ", "ハチ", "キュウ", "ジュウ"};
  for (int k = 0; k < 10; ++k) {
    other.characters[size_t(k)].nameUtf8 = kNames[k];
    other.characters[size_t(k)].combat = 50 + k;
  }
  other.world.land = 40;
  const Path second = WriteSaveWithList(dir / "b", "Data002.dat", other);
  backend.AnswerMessageBox(ui::kIdNo);  // the edits are not to be saved first
  Open(second);
  EXPECT_EQ(NextMessage(), kSaveChangesQuestion);
  EXPECT_EQ(NextMessage(), "(none)");
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(form->SpeedButton(k).Caption(), Sjis(kNames[k - 1]));
  EXPECT_TRUE(form->SpeedButton1.Down());
  EXPECT_FALSE(form->SpeedButton4.Down());
  EXPECT_EQ(form->Session().currentCharacter, 0);
  EXPECT_EQ(form->MaskEdit3.Text(), "50");
  EXPECT_EQ(form->MaskEdit15.Text(), "40");
  EXPECT_EQ(form->Caption(), CaptionFor(second));

  // The unstored edits reached neither image: saving the second file changes only what
  // the item rules recompute for the shown character.
  SaveAs(second);
  EXPECT_EQ(NextMessage(), "(none)");
  SampleSave expected = other;
  ApplyItemRules(expected.characters[0]);
  EXPECT_EQ(ReadBytes(second), SaveBytes(expected));
  EXPECT_EQ(ReadBytes(first), SaveBytes(DefaultSampleSave()));
}

TEST_F(FileCommands, SaveAsOverTheOpenedFileWritesTheEditsAndTheSlotLine) {
  const Path path = WriteSaveWithList(dir.path(), "Data001.dat", DefaultSampleSave());
  Open(path);
  PasteOver(form->MaskEdit1, "50");                         // hp of character 0
  backend.ChooseComboItem(form->ComboBox, 3);               // 結界石
  backend.Press(form->SpeedButton4);                        // stores character 0
  PasteOver(form->MaskEdit9, "200");                        // speed of character 3
  PasteOver(form->MaskEdit15, "99");                        // land
  backend.ClickSpin(form->UpDown10, ui::TUDBtnType::btNext);  // year 3 -> 4
  PasteOver(form->MaskEdit13, "5");                         // funds
  SaveAs(path);
  EXPECT_EQ(NextMessage(), "(none)");

  SampleSave expected = DefaultSampleSave();
  expected.characters[0].hp = 50;
  expected.characters[0].itemIndex = 9;
  ApplyItemRules(expected.characters[0]);
  expected.characters[3].speed = 200;  // the shown character is stored by the save
  ApplyItemRules(expected.characters[3]);
  expected.world.land = 99;
  expected.world.year = 3;
  expected.world.funds = 5;
  EXPECT_EQ(ReadBytes(path), SaveBytes(expected));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), ListWithEntry(5, 1, "Data001.dat", 4, 5, 14, path));

  const ui::HeadlessBackend::DialogShown& shown = backend.DialogsShown().back();
  EXPECT_EQ(shown.name, "SaveDialog");
  EXPECT_TRUE(shown.save);
  EXPECT_EQ(shown.initialDir, dir.folder());
  EXPECT_EQ(shown.fileName, base::PathFromAscii("Data001.dat"));
  EXPECT_EQ(shown.filter, Sjis("セーブデータ|Data*.dat"));
}

TEST_F(FileCommands, SaveAsOverAnotherExistingFile) {
  const Path source = WriteSaveWithList(dir.path(), "Data001.dat", DefaultSampleSave());
  SampleSave longer = DefaultSampleSave();
  longer.size = 2000;
  longer.world.land = 1;
  const Path target = WriteSaveWithList(dir / "slot", "Data002.dat", longer);
  Open(source);
  PasteOver(form->MaskEdit16, "66");
  SaveAs(target);
  EXPECT_EQ(NextMessage(), "(none)");

  // The image goes over the start of the other file; its tail stays.
  SampleSave written = DefaultSampleSave();
  ApplyItemRules(written.characters[0]);
  written.world.development = 66;
  std::vector<uint8_t> expected = SaveBytes(written);
  const std::vector<uint8_t> before = SaveBytes(longer);
  expected.insert(expected.end(), before.begin() + 1600, before.end());
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_EQ(ReadText(dir / "slot" / "PlayList.dat"), ListWithEntry(5, 2, "Data002.dat", 3, 5, 14, target));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), testsupport::PlayListText(5));
  EXPECT_EQ(ReadBytes(source), SaveBytes(DefaultSampleSave()));

  // The caption keeps the opened file; the next Save As proposes the other file.
  EXPECT_EQ(form->Caption(), CaptionFor(source));
  EXPECT_EQ(form->Session().currentFolder, Folder(dir / "slot"));
  backend.CancelFileDialog();
  ASSERT_TRUE(backend.ChooseMenu(form->KS1));
  EXPECT_EQ(backend.DialogsShown().back().initialDir, Folder(dir / "slot"));
  EXPECT_EQ(backend.DialogsShown().back().fileName, base::PathFromAscii("Data002.dat"));
}

TEST_F(FileCommands, SaveAsANewNameCreatesNothing) {
  const Path path = WriteSaveWithList(dir.path(), "Data001.dat", DefaultSampleSave());
  Open(path);
  fs::create_directories(dir / "new");
  SaveAs(dir / "new" / "Data009.dat");
  EXPECT_EQ(NextMessage(), "エラー|ファイルが開けません|48");
  EXPECT_FALSE(fs::exists(dir / "new" / "Data009.dat"));
  EXPECT_EQ(form->Session().currentFolder, dir.folder());
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data001.dat"));
  EXPECT_EQ(ReadBytes(path), SaveBytes(DefaultSampleSave()));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), testsupport::PlayListText(5));
}


TEST_F(FileCommands, SaveAsThatCannotWriteReportsItAndLeavesTheListAlone) {
  const Path path = WriteSaveWithList(dir.path(), "Data001.dat", DefaultSampleSave());
  Open(path);
  PasteOver(form->MaskEdit15, "99");
#ifdef _WIN32
  // A save that opens for writing and refuses the write itself is what this needs; wine has
  // none (its /proc files read back other bytes than their size says, so the write is refused
  // before it happens, and locked ranges do not hold writes back there).
  GTEST_SKIP() << "no file under wine opens for writing, reads back its own bytes and refuses the write";
#else
  {
    WriteBlocker blocker;
    ASSERT_TRUE(blocker.active());
    backend.AnswerMessageBox(ui::kIdYes);  // no file can be written: go on without a restore point
    SaveAs(path);
  }
  EXPECT_EQ(NextMessage(), kNoRestorePointQuestion);
#endif
  EXPECT_EQ(NextMessage(), "エラー|ファイルに書き込めません\nバックアップは作成されていません。|48");
  EXPECT_EQ(NextMessage(), "(none)");  // no slot-list step followed
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), testsupport::PlayListText(5));
  EXPECT_EQ(ReadBytes(path), SaveBytes(DefaultSampleSave()));

  // Where nothing is in the way the same command succeeds.
  SaveAs(path);
  EXPECT_EQ(NextMessage(), "(none)");
  SampleSave expected = DefaultSampleSave();
  ApplyItemRules(expected.characters[0]);
  expected.world.land = 99;
  EXPECT_EQ(ReadBytes(path), SaveBytes(expected));
  EXPECT_EQ(ReadText(dir / "PlayList.dat"), ListWithEntry(5, 1, "Data001.dat", 3, 5, 14, path));
}

TEST_F(FileCommands, SlotListFailureIsShownByTheApplicationAfterTheSave) {
  const Path path = WriteSave("Data001.dat");  // no PlayList.dat beside it
  Open(path);
  PasteOver(form->MaskEdit15, "99");
  SaveAs(path);
  const PathString list = dir.folder() + base::PathFromAscii("PlayList.dat");
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ エディタ|「Data001.dat」は保存しましたが、PlayList.dat は書き換えられませんでした。\n"
                           "ﾌｧｲﾙ " + base::Utf8FromSjis(base::SjisFromPath(list)) + " は開けません.|16");
  SampleSave expected = DefaultSampleSave();
  ApplyItemRules(expected.characters[0]);
  expected.world.land = 99;
  EXPECT_EQ(ReadBytes(path), SaveBytes(expected));
  EXPECT_FALSE(fs::exists(dir / "PlayList.dat"));

  // A name without a slot number.
  const Path odd = WriteSaveWithList(dir / "odd", "Dataxyz.dat", DefaultSampleSave());
  SaveAs(odd);
  EXPECT_EQ(NextMessage(), "ふゆ・ｂａｒｄ エディタ|「Dataxyz.dat」は保存しましたが、PlayList.dat は書き換えられませんでした。\n"
                           "'xyz' は整数ではありません.|16");
  EXPECT_EQ(ReadText(dir / "odd" / "PlayList.dat"), testsupport::PlayListText(5));
}

// A folder whose Shift-JIS name holds the byte 0x5C inside a character.
TEST_F(FileCommands, JapaneseFolderNamesWork) {
  const Path folder = dir.path() / PathOf("ソフト表");
  const Path path = WriteSaveWithList(folder, "Data003.dat", DefaultSampleSave());
  Open(path);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(form->Session().currentFolder, Folder(folder));
  EXPECT_EQ(form->Session().saveFileName, base::PathFromAscii("Data003.dat"));
  EXPECT_EQ(form->Caption(), CaptionFor(path));
  SaveAs(path);
  EXPECT_EQ(NextMessage(), "(none)");
  EXPECT_EQ(ReadText(folder / "PlayList.dat"), ListWithEntry(5, 3, "Data003.dat", 3, 5, 14, path));
}

}  // namespace
}  // namespace editor::testing
