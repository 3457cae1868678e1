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

}  // namespace
}  // namespace base
