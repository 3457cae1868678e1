// The guide's pictures of dialogs against the dialogs this build shows: each picture has a
// record beside it (docs/images/NAME.record.txt, written with it by
// scripts/guide-screenshots.sh) of the dialog's size and fixed texts. A dialog whose size,
// title, buttons or column titles changed fails here until its pictures are taken again; a
// picture whose size is not its record's fails too.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/gui/gui_test_support.h"

namespace gui::testing {
namespace {

// The guide's pictures, in the source tree.
std::wstring ImagesFolder() { return WinePath(W(FB_GUIDE_IMAGES_DIR)); }

std::string ReadAll(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

// Width and height from a PNG's header (IHDR), or "" when the file is no PNG.
std::string PngSize(const std::wstring& path) {
  const std::string bytes = ReadAll(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return "";
  const auto number = [&](size_t at) {
    uint32_t n = 0;
    for (size_t i = 0; i < 4; ++i) n = n << 8 | uint8_t(bytes[at + i]);
    return n;
  };
  return std::to_string(number(16)) + "x" + std::to_string(number(20));
}

class GuidePictures : public GuiTest {
 protected:
  // NAME or NAME@1.5x: the pictures taken at the display's DPI. Empty at another DPI.
  static std::wstring Suffix() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi == 96 ? L"" : dpi == 144 ? L"@1.5x" : L"?";
  }
  // The live dialog's record against the picture's, and the picture against its record.
  void Compare(HWND dialog, const wchar_t* name) {
    SCOPED_TRACE(U8(name));
    const std::wstring base = ImagesFolder() + L"\\" + name + Suffix();
    const std::string recorded = ReadAll(base + L".record.txt");
    ASSERT_FALSE(recorded.empty()) << "no record " << U8(base) << ".record.txt: take the pictures "
                                   << "(scripts/guide-screenshots.sh)";
    EXPECT_EQ(app().DialogRecord(dialog), recorded)
        << "the dialog no longer looks as its picture in the guide: take the pictures again "
        << "(scripts/guide-screenshots.sh) and look at them";
    const std::string size = recorded.substr(5, recorded.find('\n') - 5);
    EXPECT_EQ(PngSize(base + L".png"), size) << "the picture is not the one its record was taken with";
  }
};

TEST_F(GuidePictures, DialogsLookAsTheirPicturesInTheGuide) {
  if (Suffix() == L"?") GTEST_SKIP() << "the pictures are taken at 96 and 144 DPI only";
  const Path save = WriteSave(dir.path(), "Data001.dat");
  Start(save.wstring());
  // A restore point, so that the restore dialog shows its list as in its picture.
  app().ChooseMenu(L'f', L'v');
  app().Flush();

  app().ChooseMenu(L'e', L'l');
  HWND dialog = app().WaitForDialog(1201);
  Compare(dialog, L"changes-dialog");
  app().PressDialogButton(dialog, IDCANCEL);

  app().ChooseMenu(L'f', L'r');
  dialog = app().WaitForDialog(1101);
  Compare(dialog, L"restore-dialog");
  app().PressDialogButton(dialog, IDCANCEL);

  app().ChooseMenu(L'f', L'l');
  dialog = app().WaitForDialog(1301);
  Compare(dialog, L"slot-dialog");
  app().PressDialogButton(dialog, IDCANCEL);

  // The dialog of bringing a character, as its picture shows it: another save chosen, whose
  // shown character differs (so that its button offers to bring her).
  testsupport::SampleSave other = testsupport::DefaultSampleSave();
  for (testsupport::SampleCharacter& c : other.characters) c.combat = c.combat > 50 ? 10 : 90;
  WriteSave(dir.path(), "Data002.dat", other);
  app().ChooseMenu(L'e', L'b');
  dialog = app().WaitForDialog(1401);
  app().SelectListRow(GetDlgItem(dialog, 1401), 2);  // Data002
  app().Flush();
  Compare(dialog, L"copy-dialog");
  app().PressDialogButton(dialog, IDCANCEL);
}

}  // namespace
}  // namespace gui::testing
