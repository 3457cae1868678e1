// Files known by identity: the same file under another spelling is the same file, another
// file under the same spelling is told apart by its identity where it is open.
#include "datafiles/file_ref.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

namespace stdfs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteText;

TEST(FileRef, KnowsAFileUnderEverySpellingAndNoOtherFile) {
  TempDir dir;
  stdfs::create_directories(dir / "saves");
  const base::Path save = dir / "saves" / "Data001.dat";
  WriteText(save, "save");
  WriteText(dir / "saves" / "Data002.dat", "other");
  std::vector<base::PathString> spellings{save.native()};
#ifdef _WIN32
  std::wstring upper = save.native();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  spellings.push_back(upper);
  wchar_t shortName[MAX_PATH];
  const DWORD n = GetShortPathNameW(save.c_str(), shortName, MAX_PATH);
  if (n > 0 && n < MAX_PATH && std::wstring(shortName) != save.native()) spellings.push_back(shortName);
#else
  stdfs::create_directory_symlink(dir / "saves", dir / "linked");  // a linked folder
  spellings.push_back((dir / "linked" / "Data001.dat").native());
  spellings.push_back((dir / "saves" / "." / "Data001.dat").native());
#endif
  for (const base::PathString& given : spellings) {
    const std::optional<FileRef> ref = FileRefOf(given);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->given, given);
#ifndef _WIN32
    EXPECT_EQ(ref->finalPath, stdfs::canonical(save).native());
#endif
    for (const base::PathString& other : spellings) EXPECT_TRUE(NamesFile(other, *ref));
    EXPECT_FALSE(NamesFile((dir / "saves" / "Data002.dat").native(), *ref));
    EXPECT_FALSE(NamesFile((dir / "saves" / "Data003.dat").native(), *ref));
  }
  EXPECT_FALSE(FileRefOf((dir / "saves" / "Data003.dat").native()));
}

// The file held keeps its reference when the game deletes it and writes a new one in its place:
// that spelling still names where the save is.
TEST(FileRef, ASaveWrittenAnewUnderItsNameIsStillNamedByIt) {
  TempDir dir;
  const base::Path save = dir / "Data001.dat";
  WriteText(save, "save");
  const std::optional<FileRef> ref = FileRefOf(save.native());
  ASSERT_TRUE(ref);
  stdfs::remove(save);
  WriteText(save, "new");
  EXPECT_TRUE(NamesFile(save.native(), *ref));
}

}  // namespace
}  // namespace datafiles
