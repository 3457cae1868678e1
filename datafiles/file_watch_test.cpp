// Following a file another program writes, on real temporary files: a change is reported at
// once and taken only once it held still; rewrites that keep the size and the time are seen;
// reads and looks stay out of a writer's way.
#include "datafiles/file_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

namespace stdfs = std::filesystem;
using Kind = FileChange::Kind;
using testsupport::TempDir;
using testsupport::WriteText;

constexpr uint64_t kMax = 64 * 1024;

// Looks until something other than None comes, at most `looks` times.
FileChange LookFor(FileWatch& watch, int looks) {
  FileChange change;
  for (int i = 0; i < looks && change.kind == Kind::None; ++i) change = watch.Look();
  return change;
}

TEST(FileWatch, AChangeIsTakenOnlyOnceItHeldStillForALook) {
  TempDir dir;
  const base::Path file = dir / "Data001.dat";
  WriteText(file, "first");
  FileWatch watch(file.native(), kMax, std::string("first"));
  EXPECT_EQ(watch.Look().kind, Kind::None);

  WriteText(file, "second, longer");
  FileChange change = watch.Look();
  EXPECT_EQ(change.kind, Kind::Changing) << "seen at once, not yet taken";
  EXPECT_EQ(change.bytes, "second, longer");
  // Still being written: every look finds other bytes, none is taken.
  for (const char* text : {"second, longer!", "second, longer!!", "third"}) {
    WriteText(file, text);
    change = watch.Look();
    EXPECT_EQ(change.kind, Kind::Changing) << text;
  }
  change = watch.Look();
  EXPECT_EQ(change.kind, Kind::Settled);
  EXPECT_EQ(change.bytes, "third");
  EXPECT_EQ(LookFor(watch, FileWatch::kContentLooks + 2).kind, Kind::None) << "taken once";

  // Written back to what is known before it held still: nothing to take.
  WriteText(file, "fourth");
  EXPECT_EQ(watch.Look().kind, Kind::Changing);
  WriteText(file, "third");
  EXPECT_EQ(LookFor(watch, FileWatch::kContentLooks + 2).kind, Kind::None);
}

TEST(FileWatch, TheKnownBytesAreComparedAtTheFirstLookAndTheSameBytesAreNoChange) {
  TempDir dir;
  const base::Path file = dir / "Data001.dat";
  WriteText(file, "on disk");
  FileWatch differs(file.native(), kMax, std::string("in the window"));
  EXPECT_EQ(differs.Look().kind, Kind::Changing);
  EXPECT_EQ(differs.Look().kind, Kind::Settled);

  FileWatch same(file.native(), kMax, std::string("on disk"));
  WriteText(file, "on disk");  // written again, the same bytes
  EXPECT_EQ(LookFor(same, FileWatch::kContentLooks + 2).kind, Kind::None);

  // Without known bytes the first ones read are the known ones, unless the file moved since.
  FileWatch unknown(file.native(), kMax);
  EXPECT_EQ(LookFor(unknown, FileWatch::kContentLooks + 2).kind, Kind::None);
  FileWatch moved(file.native(), kMax);
  WriteText(file, "moved meanwhile");
  EXPECT_EQ(moved.Look().kind, Kind::Changing);
  EXPECT_EQ(moved.Look().kind, Kind::Settled);
}

TEST(FileWatch, RewritesThatKeepTheSizeAndTheTimeAreSeen) {
  const std::string before(2000, 'a');
  std::string after = before;
  after[1500] = 'b';
  const struct {
    const char* way;
    std::function<void(const base::Path&)> write;
    int looks;  // at most this many looks until the change is seen
  } cases[] = {
      {"in place", [&](const base::Path& f) { WriteText(f, after); }, FileWatch::kContentLooks},
      {"a new file renamed over it",
       [&](const base::Path& f) {
         const base::Path temp = f.parent_path() / "Data001.tmp";
         WriteText(temp, after);
         stdfs::last_write_time(temp, stdfs::last_write_time(f));
         stdfs::rename(temp, f);
       },
       FileWatch::kContentLooks},
      {"deleted and made again",
       [&](const base::Path& f) {
         stdfs::remove(f);
         WriteText(f, after);
       },
       FileWatch::kContentLooks},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const base::Path file = dir / "Data001.dat";
    WriteText(file, before);
    const auto time = stdfs::last_write_time(file);
    FileWatch watch(file.native(), kMax, before);
    EXPECT_EQ(watch.Look().kind, Kind::None) << c.way;
    c.write(file);
    stdfs::last_write_time(file, time);
    const FileChange seen = LookFor(watch, c.looks);
    EXPECT_EQ(seen.kind, Kind::Changing) << c.way;
    const FileChange taken = watch.Look();
    EXPECT_EQ(taken.kind, Kind::Settled) << c.way;
    EXPECT_EQ(taken.bytes, after) << c.way;
  }
}

TEST(FileWatch, AFileThatGoesComesBackOrGrowsTooLargeIsReported) {
  TempDir dir;
  const base::Path file = dir / "Data001.dat";
  WriteText(file, "save");
  FileWatch watch(file.native(), 100, std::string("save"));
  stdfs::rename(file, dir / "elsewhere.dat");
  EXPECT_EQ(watch.Look().kind, Kind::Missing);
  EXPECT_EQ(watch.Look().kind, Kind::Missing);
  stdfs::rename(dir / "elsewhere.dat", file);
  EXPECT_EQ(LookFor(watch, 2).kind, Kind::None) << "back with the known bytes";

  WriteText(file, std::string(101, 'x'));
  FileChange change = watch.Look();
  EXPECT_EQ(change.kind, Kind::Changing);
  EXPECT_TRUE(change.tooLarge);
  change = watch.Look();
  EXPECT_EQ(change.kind, Kind::Settled);
  EXPECT_TRUE(change.tooLarge);
  EXPECT_EQ(change.bytes, "");

  EXPECT_EQ(ReadWholeFileShared((dir / "none.dat").native(), 100).status, SharedRead::Status::Missing);
  EXPECT_FALSE(LookAtFile(dir.path().native())) << "a folder is no file";
}

#ifdef _WIN32
// Another program's handle on the file, opened as the game opens its save.
struct Held {
  HANDLE h;
  Held(const base::Path& f, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING)
      : h(CreateFileW(f.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Held() { Close(); }
  void Write(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  }
  void Close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

TEST(FileWatch, AFileHeldForWritingIsReadButNotTakenUntilTheWriterLetsGo) {
  TempDir dir;
  const base::Path file = dir / "Data001.dat";
  WriteText(file, std::string(2000, 'a'));
  FileWatch watch(file.native(), kMax, std::string(2000, 'a'));
  EXPECT_FALSE(HeldForWriting(file.native()));

  // The game recreates the file, sharing only reading, writes it and keeps it a while.
  Held game(file, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(game.h, INVALID_HANDLE_VALUE);
  game.Write(std::string(1000, 'b'));
  EXPECT_TRUE(HeldForWriting(file.native()));
  const SharedRead read = ReadWholeFileShared(file.native(), kMax);
  EXPECT_EQ(read.status, SharedRead::Status::Read) << "read access alone, sharing everything";
  EXPECT_EQ(read.bytes, std::string(1000, 'b'));
  ASSERT_TRUE(LookAtFile(file.native()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(watch.Look().kind, Kind::Changing) << "a half-written file, look " << i;
  game.Write(std::string(1000, 'c'));
  EXPECT_EQ(watch.Look().kind, Kind::Changing);
  game.Close();
  EXPECT_FALSE(HeldForWriting(file.native()));
  const FileChange taken = LookFor(watch, 2);
  EXPECT_EQ(taken.kind, Kind::Settled);
  EXPECT_EQ(taken.bytes, std::string(1000, 'b') + std::string(1000, 'c'));

  // A game that keeps its save open is still followed, later.
  Held keeps(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  keeps.Write("d");
  EXPECT_EQ(watch.Look().kind, Kind::Changing);
  const FileChange late = LookFor(watch, FileWatch::kHeldLooks + 1);
  EXPECT_EQ(late.kind, Kind::Changing);
  int looks = 0;
  FileChange change;
  while (change.kind != Kind::Settled && looks++ < FileWatch::kHeldLooks + 2) change = watch.Look();
  EXPECT_EQ(change.kind, Kind::Settled);
}

TEST(FileWatch, ALookAndARunningWatchNeverStandInAWritersWay) {
  TempDir dir;
  const base::Path file = dir / "Data001.dat";
  WriteText(file, "save");
  // The game opens its save without sharing anything: the watch cannot read it meanwhile and
  // says so only for a change it knows of, trying again at every look.
  {
    FileWatch watch(file.native(), kMax, std::string("save"));
    Held exclusive(file, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(exclusive.h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(LookAtFile(file.native())) << "a look needs no data access";
    EXPECT_EQ(ReadWholeFileShared(file.native(), kMax).status, SharedRead::Status::Failed);
    EXPECT_EQ(watch.Look().kind, Kind::None) << "the slow look failed: nothing known to have changed";
    exclusive.Write("changed");
    exclusive.Close();
    Held again(file, GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_EQ(watch.Look().kind, Kind::Unreadable);
    EXPECT_EQ(watch.Look().kind, Kind::Unreadable);
    again.Close();
    EXPECT_EQ(watch.Look().kind, Kind::Changing);
    EXPECT_EQ(watch.Look().kind, Kind::Settled);
  }
  // A file renamed over and deleted while the watch follows it.
  FileWatch watch(file.native(), kMax, testsupport::ReadText(file));
  EXPECT_EQ(watch.Look().kind, Kind::None);
  WriteText(dir / "new.dat", "renamed over");
  ASSERT_TRUE(MoveFileExW((dir / "new.dat").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(watch.Look().kind, Kind::Changing);
  ASSERT_TRUE(DeleteFileW(file.c_str()));
  EXPECT_EQ(watch.Look().kind, Kind::Missing);
}
#endif

}  // namespace
}  // namespace datafiles
