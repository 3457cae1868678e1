#include "editor/path_split.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace editor {
namespace {

base::PathString P(const char* utf8) { return std::filesystem::u8path(utf8).native(); }

TEST(SplitAtLastSeparator, FolderUpToTheLastSeparatorAndTheNameAfterIt) {
  struct Case {
    const char* path;
    bool found;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"/games/fb/DATA/SAVE/Data001.dat", true, "/games/fb/DATA/SAVE/", "Data001.dat"},
      {"/x", true, "/", "x"},
      // A separator in the last place is not looked at.
      {"/games/dir/", true, "/games/", "dir/"},
      {"//", true, "/", "/"},
      {"Data001.dat", false, "", ""},
      {"/", false, "", ""},
      {"", false, "", ""},
      // Folders and names in Japanese: "ソ" and "表" end in 0x5C in Shift-JIS, never here.
      {"/ソフト/表/Data001.dat", true, "/ソフト/表/", "Data001.dat"},
      {"/ゲーム/ソ", true, "/ゲーム/", "ソ"},
#ifdef _WIN32
      {"C:\\ソフト\\DATA\\SAVE\\Data001.dat", true, "C:\\ソフト\\DATA\\SAVE\\", "Data001.dat"},
      {"C:\\a/b\\c/Data002.dat", true, "C:\\a/b\\c/", "Data002.dat"},
      {"C:Data001.dat", false, "", ""},
      {"\\\\server\\share\\表", true, "\\\\server\\share\\", "表"},
#else
      // Elsewhere the backslash is an ordinary character of a name.
      {"/games/a\\b.dat", true, "/games/", "a\\b.dat"},
      {"C:\\fb\\Data001.dat", false, "", ""},
#endif
  };
  for (const Case& c : cases) {
    const std::optional<SplitPath> split = SplitAtLastSeparator(P(c.path));
    ASSERT_EQ(split.has_value(), c.found) << c.path;
    if (!split) continue;
    EXPECT_EQ(split->folder, P(c.folder)) << c.path;
    EXPECT_EQ(split->fileName, P(c.name)) << c.path;
  }
}

}  // namespace
}  // namespace editor
