// The data layer's file-system calls, on real temporary files.
#include "datafiles/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

namespace stdfs = std::filesystem;
using testsupport::ReadText;
using testsupport::TempDir;
using testsupport::WriteText;

// Hands the path's native string to the fs calls, which take a base::PathString rather than a
// base::Path.
base::PathString P(const base::Path& path) { return path.native(); }

// The sorted names of one folder's entries. Tests compare them with an exact list, so any
// temporary file a call leaves behind shows up, whatever order the directory lists them in.
std::vector<std::string> Names(const base::Path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileSystem, ReplaceWritesTheWholeFileAndLeavesNothingBeside) {
  TempDir dir;
  const base::Path list = dir / "PlayList.dat";
  WriteText(list, std::string(5000, 'a'));
  // Each pass replaces the previous contents with something shorter than the 5000 bytes first
  // written, then longer, then empty, so a leftover tail or a missing part would show in ReadText.
  for (const std::string& text : {std::string("short\r\n"), std::string(9000, 'b'), std::string()}) {
    ASSERT_EQ(fs::ReplaceWholeFile(P(list), text, fs::Target::MustExist), fs::ReplaceResult::Replaced);
    EXPECT_EQ(ReadText(list), text);
  }

  // MustExist creates nothing; MayCreate does. A folder is no file either way.
  EXPECT_EQ(fs::ReplaceWholeFile(P(dir / "missing.dat"), "x", fs::Target::MustExist), fs::ReplaceResult::Failed);
  // The refused MustExist call must not create the file on its way to failing.
  EXPECT_FALSE(stdfs::exists(dir / "missing.dat"));
  EXPECT_EQ(fs::ReplaceWholeFile(P(dir / "new.dat"), "new", fs::Target::MayCreate), fs::ReplaceResult::Replaced);
  EXPECT_EQ(ReadText(dir / "new.dat"), "new");
  stdfs::create_directory(dir / "folder");
  // Both targets refuse a folder. In the Win32 CheckTarget, an existing path with the directory
  // attribute fails before the target kind matters.
  for (fs::Target target : {fs::Target::MustExist, fs::Target::MayCreate})
    EXPECT_EQ(fs::ReplaceWholeFile(P(dir / "folder"), "x", target), fs::ReplaceResult::Failed);
  EXPECT_TRUE(stdfs::is_directory(dir / "folder"));
  // A missing parent folder is not made: MayCreate creates only the file itself.
  EXPECT_EQ(fs::ReplaceWholeFile(P(dir / "no folder" / "new.dat"), "x", fs::Target::MayCreate),
            fs::ReplaceResult::Failed);

  // Exactly three entries remain, so none of the replaces above, successful or failed, left a
  // temporary file.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"PlayList.dat", "folder", "new.dat"}));
}

TEST(FileSystem, ReplaceRefusesAReadOnlyFile) {
  TempDir dir;
  const base::Path file = dir / "Memory.dat";
  WriteText(file, "flags");
  // Clears every write bit. On Windows this is the read-only attribute, which CheckTarget reports
  // as ReadOnly before any temporary file is written.
  stdfs::permissions(file, stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read);
#ifndef _WIN32
  // A process that may write whatever the mode bits say would not be refused, so the check is
  // meaningless there.
  if (::access(file.c_str(), W_OK) == 0) GTEST_SKIP() << "this process may write read-only files";
#endif
  for (fs::Target target : {fs::Target::MustExist, fs::Target::MayCreate})
    EXPECT_EQ(fs::ReplaceWholeFile(P(file), "x", target), fs::ReplaceResult::ReadOnly);
  EXPECT_EQ(ReadText(file), "flags");
  // A refused replace writes no temporary file.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"Memory.dat"});
}

// A replace killed midway leaves its temporary file; the next replace of the same file
// removes it, and leaves those of other files and of replaces that may still be running.
TEST(FileSystem, ReplaceRemovesWhatAKilledReplaceOfTheSameFileLeft) {
  TempDir dir;
  const base::Path file = dir / "Memory.dat";
  WriteText(file, "flags");
#ifdef _WIN32
  // Names follow the Win32 pattern "~NAME.<process>-<count>.fbedit.tmp". stale and running belong
  // to Memory.dat, other to PlayList.dat.
  const base::Path stale = dir / "~Memory.dat.4242-7.fbedit.tmp";
  const base::Path running = dir / "~Memory.dat.4243-0.fbedit.tmp";
  const base::Path other = dir / "~PlayList.dat.4242-8.fbedit.tmp";
  WriteText(stale, "half");
  WriteText(other, "half");
  // Older than the grace period: no replace of another process is still between its write
  // and its move.
  const auto longAgo = stdfs::file_time_type::clock::now() - std::chrono::seconds(fs::kStaleTempSeconds + 3600);
  stdfs::last_write_time(stale, longAgo);
  stdfs::last_write_time(other, longAgo);
  // Left at the current time, so it is younger than kStaleTempSeconds and must stay although its
  // name matches.
  std::ofstream held(running);  // open: its replace is still running
  ASSERT_TRUE(held.is_open());
#else
  const base::Path stale = dir / ".Memory.dat.fbedit-Ab12Cd";
  const base::Path running = dir / ".Memory.dat.fbedit-Ef34Gh";
  const base::Path other = dir / ".PlayList.dat.fbedit-Ab12Cd";
  for (const base::Path& path : {stale, running, other}) WriteText(path, "half");
  // An hour past the grace period, so age alone does not keep these two.
  const auto longAgo = stdfs::file_time_type::clock::now() - std::chrono::seconds(fs::kStaleTempSeconds + 3600);
  stdfs::last_write_time(stale, longAgo);
  stdfs::last_write_time(other, longAgo);
#endif
  // Before writing its own temporary file, the replace removes the stale ones of Memory.dat.
  ASSERT_EQ(fs::ReplaceWholeFile(P(file), "new", fs::Target::MustExist), fs::ReplaceResult::Replaced);
  EXPECT_EQ(ReadText(file), "new");
  EXPECT_FALSE(stdfs::exists(stale));
  // Kept because it is too young.
  EXPECT_TRUE(stdfs::exists(running));
  // Kept because it belongs to another file's replaces.
  EXPECT_TRUE(stdfs::exists(other));
}

#ifndef _WIN32
TEST(FileSystem, ReplaceWritesThroughASymbolicLinkAndKeepsPermissions) {
  TempDir dir;
  stdfs::create_directories(dir / "real");
  const base::Path target = dir / "real" / "Memory.dat";
  WriteText(target, "flags");
  // A mode unlike a new file's default, so the check below shows the replaced file kept the
  // target's permissions.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  stdfs::create_directories(dir / "game");
  const base::Path link = dir / "game" / "Memory.dat";
  // A relative link, so read_symlink afterwards proves the link itself was not replaced by a
  // regular file.
  stdfs::create_symlink("../real/Memory.dat", link);

  ASSERT_EQ(fs::ReplaceWholeFile(P(link), "new", fs::Target::MustExist), fs::ReplaceResult::Replaced);
  EXPECT_TRUE(stdfs::is_symlink(link));
  EXPECT_EQ(stdfs::read_symlink(link), base::Path("../real/Memory.dat"));
  EXPECT_EQ(ReadText(target), "new");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The temporary file was written beside the real file and moved over it; neither folder keeps
  // one.
  EXPECT_EQ(Names(dir / "real"), std::vector<std::string>{"Memory.dat"});
  EXPECT_EQ(Names(dir / "game"), std::vector<std::string>{"Memory.dat"});

  // A link to nothing is not followed into a new file.
  stdfs::create_symlink(dir / "real" / "Gone.dat", dir / "game" / "Gone.dat");
  EXPECT_EQ(fs::ReplaceWholeFile(P(dir / "game" / "Gone.dat"), "x", fs::Target::MayCreate),
            fs::ReplaceResult::Failed);
  // MayCreate would make a missing file, but not at the place a dangling link names.
  EXPECT_FALSE(stdfs::exists(dir / "real" / "Gone.dat"));
}
#endif

TEST(FileSystem, BoundedReadStopsAtItsBound) {
  TempDir dir;
  const base::Path file = dir / "restore-point.json";
  WriteText(file, std::string(100000, 'x'));
  // A bound equal to the size is accepted; only a size above maxBytes is refused.
  EXPECT_EQ(fs::ReadWholeFileBounded(P(file), 100000), std::string(100000, 'x'));
  // One byte under the size gives nullopt, never a truncated string.
  EXPECT_FALSE(fs::ReadWholeFileBounded(P(file), 99999));
  // ReadWholeFile is the bounded read with UINT64_MAX as the bound.
  EXPECT_EQ(fs::ReadWholeFile(P(file))->size(), 100000u);
  EXPECT_FALSE(fs::ReadWholeFileBounded(P(dir / "missing"), 10));
  // A folder is not read as a file.
  EXPECT_FALSE(fs::ReadWholeFileBounded(P(dir.path()), 10));
}

TEST(FileSystem, StampChangesWithAnInPlaceWriteOfTheSameSize) {
  TempDir dir;
  const base::Path file = dir / "Data001.dat";
  WriteText(file, "aaaa");
  // A stamp holds the size and the last write time; two stamps of an unchanged file compare equal.
  const std::optional<fs::FileStamp> before = fs::StampOf(P(file));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->size, 4u);
  EXPECT_EQ(fs::StampOf(P(file)), before);
  // An in-place write of the same length, as the game saves, a moment later.
  stdfs::last_write_time(file, stdfs::last_write_time(file) - std::chrono::seconds(5));
  const std::optional<fs::FileStamp> older = fs::StampOf(P(file));
  { std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << "bbbb"; }
  EXPECT_NE(fs::StampOf(P(file)), older);
  EXPECT_FALSE(fs::StampOf(P(dir / "missing.dat")));
  EXPECT_FALSE(fs::StampOf(P(dir.path())));
}

TEST(FileSystem, ListingTellsMissingFromUnreadableAndSkipsLinks) {
  TempDir dir;
  // A missing path is Missing. A file in the folder's place is Unreadable, as the Win32 code
  // reports when the directory attribute is absent.
  EXPECT_EQ(fs::ListSubFolders(P(dir / "missing")).status, fs::FolderListing::Status::Missing);
  WriteText(dir / "file", "x");
  EXPECT_EQ(fs::ListSubFolders(P(dir / "file")).status, fs::FolderListing::Status::Unreadable);

  stdfs::create_directories(dir / "root" / "a");
  WriteText(dir / "root" / "b", "not a folder");
  stdfs::create_directories(dir / "elsewhere");
#ifndef _WIN32
  // A link to a folder, which must not be listed. Together with the plain file b, only "a" counts.
  stdfs::create_directory_symlink(dir / "elsewhere", dir / "root" / "c");
#endif
  const fs::FolderListing listing = fs::ListSubFolders(P(dir / "root"));
  EXPECT_EQ(listing.status, fs::FolderListing::Status::Listed);
  ASSERT_EQ(listing.folders.size(), 1u);
  EXPECT_EQ(listing.folders[0].name, base::PathFromAscii("a"));
  // The folder was just created, so its modification time, given in UTC seconds, lies within an
  // hour of the system clock.
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                       .count() -
                   listing.folders[0].modifiedUtcSeconds;
  EXPECT_LT(std::abs(age), 3600) << "the folder's own time, in UTC";
}

}  // namespace
}  // namespace datafiles
