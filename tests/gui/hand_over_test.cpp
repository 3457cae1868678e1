// Saves handed to the program from outside, end to end: relative names on the command line of
// the first copy and of a second start in another folder, the running copy found among other
// windows of its class, a copy still starting waited for, and the person brought to what is
// open in the running copy.
#include <chrono>
#include <thread>

#include "datafiles/character_fields.h"
#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::SampleSave;
using testsupport::SaveBytes;

// Holds the single-copy mutex as a running copy does, before its window is there.
class CopyStarting {
 public:
  CopyStarting() : mutex_(CreateMutexW(nullptr, FALSE, L"AppMutex")) {
    if (mutex_ == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) throw DriverError("AppMutex is held already");
  }
  ~CopyStarting() { CloseHandle(mutex_); }
  CopyStarting(const CopyStarting&) = delete;
  CopyStarting& operator=(const CopyStarting&) = delete;

 private:
  HANDLE mutex_;
};

// Polls until `done` holds, up to a generous deadline; whether it held.
template <typename Done>
bool Eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

using GuiHandOver = GuiTest;

// A bare name means the file in the folder the program was started in: the first copy's, and
// a second start's own even when the running copy sits elsewhere. Ctrl+S then writes that
// file and the slot list beside it.
TEST_F(GuiHandOver, RelativeNamesAreTakenInTheFolderTheyWereGivenIn) {
  const Path a = dir / "a";
  const Path b = dir / "b";
  const Path firstA = WriteSave(a, "Data001.dat");
  const Path secondA = WriteSave(a, "Data002.dat");
  SampleSave other = DefaultSampleSave();
  other.world.land = 42;
  const Path secondB = WriteSave(b, "Data002.dat", other);

  Start(L"Data001.dat", a.wstring());
  EXPECT_EQ(app().Caption(), CaptionFor(firstA));
  app().TypeInto(ids::MaskEdit(15), L"7");
  app().PressShortCut(L'S');
  EXPECT_FALSE(app().MessageBoxShown());
  SampleSave expectedA = DefaultSampleSave();
  expectedA.characters[0].itemBonus = datafiles::ItemBonusTable[size_t(expectedA.characters[0].itemIndex)];
  expectedA.world.land = 7;
  EXPECT_EQ(ReadBytes(firstA), SaveBytes(expectedA));
  const std::string listA = datafiles::ReplaceLine(testsupport::PlayListText(5), 1,
                                                   datafiles::SlotEntryLine("Data001.dat", 3, 5, 14, LocalWriteTime(firstA)));
  EXPECT_EQ(ReadText(a / "PlayList.dat"), listA);

  // A second start in b: b's Data002.dat, not the one beside the running copy's folder.
  EXPECT_EQ(RunSecondCopy(L"Data002.dat", b.wstring()), 0u);
  app().Flush();
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(secondB));
  EXPECT_EQ(app().Text(ids::MaskEdit(15)), L"42");
  app().TypeInto(ids::MaskEdit(15), L"9");
  app().PressShortCut(L'S');
  EXPECT_FALSE(app().MessageBoxShown());
  SampleSave expectedB = other;
  expectedB.characters[0].itemBonus = datafiles::ItemBonusTable[size_t(expectedB.characters[0].itemIndex)];
  expectedB.world.land = 9;
  EXPECT_EQ(ReadBytes(secondB), SaveBytes(expectedB));
  EXPECT_EQ(ReadText(b / "PlayList.dat"),
            datafiles::ReplaceLine(testsupport::PlayListText(5), 2,
                                   datafiles::SlotEntryLine("Data002.dat", 3, 5, 14, LocalWriteTime(secondB))));
  // Nothing of a's changed but what its own Ctrl+S wrote.
  EXPECT_EQ(ReadBytes(secondA), SaveBytes(DefaultSampleSave()));
  EXPECT_EQ(ReadText(a / "PlayList.dat"), listA);
}

// Another program's window of the class TForm1, above ours, is passed by: the file goes to
// the window that carries the mark.
TEST_F(GuiHandOver, AnotherProgramsWindowOfTheSameClassIsPassedBy) {
  const Path first = WriteSave(dir.path(), "Data001.dat");
  const Path second = WriteSave(dir.path(), "Data002.dat");
  Start(first.wstring());
  StandInWindow other(false);
  EXPECT_EQ(FindWindowW(L"TForm1", nullptr), other.Window()) << "the other window comes first";

  EXPECT_EQ(RunSecondCopy(second.wstring()), 0u);
  app().Flush();
  EXPECT_EQ(app().Caption(), CaptionFor(second));
  EXPECT_TRUE(other.Received().empty());
}

// Explorer starts one copy per save opened together: a second start that finds the first
// copy's mark but not yet its window waits for the window, and hands it the absolute path.
TEST_F(GuiHandOver, ASecondStartWaitsForTheWindowOfACopyStillStarting) {
  const Path b = dir / "b";
  const Path save = WriteSave(b, "Data002.dat");
  CopyStarting starting;
  Program second(L"Data002.dat", b.wstring());
  // Long enough for the second start to have looked and found nothing; the outcome does not
  // depend on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  StandInWindow copy(true);
  EXPECT_EQ(second.WaitForExit(), 0u);
  const std::vector<StandInWindow::CopyData> received = copy.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].tag, kOpenFileTag);
  EXPECT_EQ(received[0].text, save.wstring());
  EXPECT_TRUE(Eventually([&] { return GetForegroundWindow() == copy.Window(); })) << "the window comes to the front";
}

// The copy ended before a window of its came (it was closing as the person opened a save):
// the second start runs in its place and opens the file itself.
TEST_F(GuiHandOver, ASecondStartRunsInThePlaceOfACopyThatEndedMeanwhile) {
  const Path save = WriteSave(dir.path(), "Data001.dat");
  auto ending = std::make_unique<CopyStarting>();
  program = std::make_unique<Program>(L"Data001.dat", dir.path().wstring());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // as above: looking, in vain
  ending.reset();
  app().WaitForMainWindow();
  EXPECT_FALSE(app().MessageBoxShown());
  EXPECT_EQ(app().Caption(), CaptionFor(save));
}

// A window that never comes: the second start says so instead of dropping the file.
TEST_F(GuiHandOver, ASecondStartThatFindsNoWindowSaysSo) {
  const Path save = WriteSave(dir.path(), "Data001.dat");
  CopyStarting starting;
  StandInWindow other(false);  // not ours: not waited for either
  Program second(L"Data001.dat", dir.path().wstring());
  const MessageBoxSeen box = second.WaitForMessageBox();
  EXPECT_EQ(Describe(box), "エラー | 起動中のエディタにファイルを渡せませんでした。\n" + U8(save.wstring()) + " | OK");
  EXPECT_EQ(box.owner, nullptr);
  second.PressMessageButton(box, IDOK);
  EXPECT_EQ(second.WaitForExit(), 0u);
  EXPECT_TRUE(other.Received().empty());
}

// The running copy shows a message box: the hand-over brings the box to the front, not the
// window it blocks, and the file opens once the box is answered.
TEST_F(GuiHandOver, TheRunningCopysOpenBoxComesToTheFront) {
  const Path first = WriteSave(dir.path(), "Data001.dat");
  const Path second = WriteSave(dir.path(), "Data002.dat");
  Start(first.wstring());
  app().ChooseMenu(L'a');  // the version box
  const MessageBoxSeen box = app().WaitForMessageBox();
  StandInWindow elsewhere(false);  // where the person was meanwhile
  SetForegroundWindow(elsewhere.Window());
  ASSERT_TRUE(Eventually([&] { return GetForegroundWindow() == elsewhere.Window(); }));

  EXPECT_EQ(RunSecondCopy(second.wstring()), 0u);
  EXPECT_TRUE(Eventually([&] { return GetForegroundWindow() == box.window; }))
      << "in front: " << GetForegroundWindow() << ", the box " << box.window << ", the window " << app().Main();
  EXPECT_EQ(app().Caption(), CaptionFor(first)) << "the file waits for the box";
  app().PressMessageButton(box, IDOK);
  EXPECT_EQ(app().Caption(), CaptionFor(second));
}

}  // namespace
}  // namespace gui::testing
