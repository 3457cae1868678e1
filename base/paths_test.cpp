#include "base/paths.h"

#include <gtest/gtest.h>

namespace base {
namespace {

PathString P(const char* utf8) { return std::filesystem::u8path(utf8).native(); }

TEST(Paths, LastPathSeparatorGoesByTheCharactersOfThePlatform) {
  struct Case {
    const char* path;
    size_t cut;  // npos: no separator
  };
  const size_t none = PathStringView::npos;
  const Case cases[] = {
      {"", none},
      {"Data001.dat", none},
      {"/", 0},
      {"/games/fb/Data001.dat", 9},
      {"/games/dir/", 10},                     // the last place counts here
      // "ソ" and "表" end in 0x5C in Shift-JIS: never a separator in the platform's form.
      {"/ソフト表", 0},
#ifdef _WIN32
      {"C:\\fb\\Data001.dat", 5},
      {"C:\\a/b", 4},                          // either separator
      {"C:Data001.dat", none},                 // the drive's colon is none
      {"\\\\server\\share\\表", 14},
#else
      {"C:\\fb\\Data001.dat", none},           // the backslash is part of a name here
      {"/games/a\\b.dat", 6},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(LastPathSeparator(P(c.path)), c.cut) << c.path;
}

TEST(Paths, PathFromAsciiAndTheSeparator) {
  EXPECT_EQ(PathFromAscii("PlayList.dat"), P("PlayList.dat"));
  EXPECT_EQ(PathFromAscii(""), PathString());
  EXPECT_TRUE(IsPathSeparator(kPathSeparator));
  EXPECT_TRUE(IsPathSeparator('/'));
#ifdef _WIN32
  EXPECT_TRUE(IsPathSeparator(L'\\'));
#else
  EXPECT_FALSE(IsPathSeparator('\\'));
#endif
  EXPECT_FALSE(IsPathSeparator(':'));
}

TEST(Paths, SplitAtLastSeparatorGivesTheFolderUpToTheLastSeparatorAndTheNameAfterIt) {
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

TEST(Paths, AbsolutePathNamesTheSameFileFromAnyCurrentFolder) {
  const PathString cwd = std::filesystem::current_path().native();
  const PathString sep(1, kPathSeparator);
  const PathString inCwd = cwd.back() == kPathSeparator ? cwd : cwd + sep;
  EXPECT_EQ(AbsolutePath(P("Data001.dat")), inCwd + P("Data001.dat"));
  EXPECT_TRUE(IsAbsolutePath(AbsolutePath(P("sub/Memory.dat"))));
  EXPECT_EQ(AbsolutePath(PathString()), PathString());
#ifdef _WIN32
  EXPECT_EQ(AbsolutePath(P("C:\\fb\\Data001.dat")), P("C:\\fb\\Data001.dat"));
  EXPECT_EQ(AbsolutePath(P("\\\\server\\share\\x")), P("\\\\server\\share\\x"));
  EXPECT_FALSE(IsAbsolutePath(P("C:Data001.dat")));
  EXPECT_TRUE(IsAbsolutePath(AbsolutePath(P("C:Data001.dat"))));
  EXPECT_FALSE(IsAbsolutePath(P("\\fb\\Data001.dat")));
#else
  EXPECT_EQ(AbsolutePath(P("./Data001.dat")), inCwd + P("Data001.dat"));
  EXPECT_EQ(AbsolutePath(P("/games/fb/Data001.dat")), P("/games/fb/Data001.dat"));
  EXPECT_FALSE(IsAbsolutePath(P("games/Data001.dat")));
#endif
}

}  // namespace
}  // namespace base
