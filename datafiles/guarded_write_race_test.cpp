// Two writers at once, as real processes: two commands on one save, two commands on two saves
// of one folder (one PlayList.dat), and the lock between processes. POSIX only (fork); the
// Windows build tests the lock and the share mode between processes in its own file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/text_encoding.h"
#include "datafiles/app_error.h"
#include "datafiles/guarded_write.h"
#include "datafiles/file_system.h"
#include "datafiles/slot_list.h"
#include "datafiles/writer_lock.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::ReadText;
using testsupport::TempDir;
using testsupport::WriteText;

constexpr int kRounds = 40;
constexpr int kListRounds = 200;

// Runs `body` in a child process; its exit code is what `body` returns (0-255).
pid_t Spawn(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}
int ExitCodeOf(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// One command: reads the save, sets its own byte to `round`, writes it through the guard.
OverwriteStatus EditOnce(const base::Path& save, const base::Path& root, size_t offset, int round, bool slotLine) {
  const std::string before = ReadText(save);
  std::string after = before;
  after[offset] = static_cast<char>(round);
  OverwriteRequest request;
  request.path = save.native();
  request.expected = before;
  request.bytes = after;
  request.action = RestoreAction::Edit;
  request.store = RestorePointStore(root.native());
  request.slotList = slotLine ? OverwriteRequest::SlotList::IfThere : OverwriteRequest::SlotList::Leave;
  request.year = round % 5 + 1, request.month = round % 12 + 1, request.day = 7;
  return OverwriteGameFile(std::move(request)).status;
}

// Every round that a command reports written must stay written: the other command, which read
// the file before it, may not put its stale bytes back.
TEST(GuardedWriteRace, TwoCommandsOnOneSaveLoseNoChange) {
  TempDir dir;
  const base::Path save = dir / "Data001.dat", root = dir / "backups";
  WriteText(save, std::string(1600, '\0'));
  const auto command = [&](size_t offset) {
    return [&, offset] {
      int lastWritten = 0;
      for (int round = 1; round <= kRounds; ++round) {
        if (EditOnce(save, root, offset, round, false) == OverwriteStatus::Written) lastWritten = round;
      }
      return lastWritten;
    };
  };
  const pid_t a = Spawn(command(10)), b = Spawn(command(20));
  const int lastA = ExitCodeOf(a), lastB = ExitCodeOf(b);
  ASSERT_GT(lastA, 0);
  ASSERT_GT(lastB, 0);
  const std::string final = ReadText(save);
  EXPECT_EQ(final[10], static_cast<char>(lastA));
  EXPECT_EQ(final[20], static_cast<char>(lastB));
}

// Two commands on two saves of one folder: each slot line tells the last save its command
// reported (the list's read-change-replace is never interleaved).
TEST(GuardedWriteRace, TwoCommandsOnTwoSavesOfOneFolderKeepBothSlotLines) {
  TempDir dir;
  const base::Path root = dir / "backups";
  WriteText(dir / "PlayList.dat", testsupport::PlayListText(3));
  WriteText(dir / "Data001.dat", std::string(1600, '\0'));
  WriteText(dir / "Data002.dat", std::string(1600, '\0'));
  const auto command = [&](const char* name) {
    return [&, name] {
      int lastWritten = 0;
      for (int round = 1; round <= kRounds; ++round) {
        if (EditOnce(dir / name, root, 10, round, true) == OverwriteStatus::Written) lastWritten = round;
      }
      return lastWritten;
    };
  };
  const pid_t a = Spawn(command("Data001.dat")), b = Spawn(command("Data002.dat"));
  const int lastA = ExitCodeOf(a), lastB = ExitCodeOf(b);
  ASSERT_EQ(lastA, kRounds) << "nobody else wrote this save";
  ASSERT_EQ(lastB, kRounds);
  const std::string list = ReadText(dir / "PlayList.dat");
  const auto date = [](int round) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d年%02d月07日", round % 5 + 1, round % 12 + 1);
    return base::SjisFromUtf8(text);
  };
  EXPECT_NE(list.find("Data001 : " + date(lastA)), std::string::npos) << list;
  EXPECT_NE(list.find("Data002 : " + date(lastB)), std::string::npos) << list;
}

// The game, as a process of its own, saves the moment the older restore points are being
// pruned: that happens only once our write and its read-back are done, so the game's save
// comes after ours and stays (before, the prune came between the last comparison and the
// write, and the game's save ended in neither the file nor a point).
TEST(GuardedWriteRace, AGameThatSavesWhileTheStoreIsPrunedLosesNothing) {
  TempDir dir;
  const base::Path save = dir / "Data001.dat", root = dir / "backups";
  const std::string original(1600, 'o'), game(1600, 'g');
  WriteText(save, original);
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t gameProcess = Spawn([&] {
    char c = 0;
    if (::read(go[0], &c, 1) != 1) return 1;
    WriteText(save, game);  // in place, as the game saves
    return ::write(done[1], "y", 1) == 1 ? 0 : 1;
  });
  OverwriteRequest request;
  request.path = save.native();
  request.expected = original;
  request.bytes = std::string(1600, 'e');
  request.store = RestorePointStore(root.native());
  bool signalled = false;
  request.store->SetMeanwhile([&](RestorePointStore::Moment m) {
    if (m != RestorePointStore::Moment::Pruning || signalled) return;
    signalled = true;
    char c = 0;
    (void)!::write(go[1], "y", 1);
    (void)!::read(done[0], &c, 1);
  });
  const OverwriteOutcome outcome = OverwriteGameFile(std::move(request));
  ASSERT_TRUE(signalled);
  EXPECT_EQ(ExitCodeOf(gameProcess), 0);
  EXPECT_EQ(outcome.status, OverwriteStatus::Written);
  // The game's save is in the file or in a restore point.
  bool kept = ReadText(save) == game;
  RestorePointStore store(root.native());
  for (const RestorePoint& p : store.List())
    for (const RestoreFile& f : p.files) kept = kept || store.ReadCopy(p, f) == game;
  EXPECT_TRUE(kept) << "the game's save is lost";
  for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
}

// The game, as a process of its own, rewrites PlayList.dat again and again, in place
// (truncated, then written) and by renaming a new file over it, each time with its own line 0
// counted up and the other lines as it found them; meanwhile our line of slot 2 is written
// again and again. No version of the game's may be lost: before each rewrite, and once more at
// the end, the game finds its last version in the list (before, a version the game wrote
// between our read of the list and our replace was overwritten). Our line is in the final list.
TEST(GuardedWriteRace, AGameRewritingTheSlotListMeanwhileLosesNoVersion) {
  TempDir dir;
  const base::Path list = dir / "PlayList.dat", stop = dir / "stop";
  WriteText(list, testsupport::PlayListText(4));
  const auto lineOf = [](const std::string& text, int n) {
    size_t start = 0;
    for (int i = 0; i < n && start != std::string::npos; ++i) {
      start = text.find("\r\n", start);
      if (start != std::string::npos) start += 2;
    }
    return start == std::string::npos ? std::string() : text.substr(start, text.find("\r\n", start) - start);
  };
  const pid_t game = Spawn([&] {
    int lost = 0;
    std::string last;  // the game's line as it last wrote it
    for (int version = 1;; ++version) {
      const bool stopping = std::filesystem::exists(stop);
      std::optional<std::string> now = fs::ReadWholeFile(list.native());
      if (!now) return 254;
      if (!last.empty() && lineOf(*now, 0) != last) {
        // Lost, unless the writer that swapped it away puts it back within moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        now = fs::ReadWholeFile(list.native());
        if (!now) return 254;
        if (lineOf(*now, 0) != last) ++lost;
      }
      if (stopping) return std::min(lost, 200);
      last = "Data000 : game version " + std::to_string(version);
      const size_t rest = now->find("\r\n");
      if (rest == std::string::npos) return 251;  // a list cut short was put in place  // a list cut short was put in place
      const std::string text = last + now->substr(rest);
      if (version % 2 == 0) {
        const int fd = ::open(list.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 253;
        ::close(fd);
      } else {
        WriteText(dir / "game.tmp", text);
        if (::rename((dir / "game.tmp").c_str(), list.c_str()) != 0) return 252;
      }
      // A pause of 0 to 4 ms: a game that rewrote the list without any would leave no writer
      // that flushes before it compares a moment to write (ours fails then, writing nothing).
      std::this_thread::sleep_for(std::chrono::microseconds(version * 7919 % 5000));
    }
  });
  const FileTime savedAt = FileTimeFromUnixSeconds(1797000000);
  const std::string ours = SlotEntryLine("Data002.dat", 4, 5, 6, ToLocalDateTime(savedAt));
  int failures = 0;
  for (int round = 0; round < kListRounds; ++round) {
    try {
      WriteSlotListEntry("Data002.dat", dir.folder(), 4, 5, 6, savedAt);
    } catch (const AppError&) {
      ++failures;  // the game kept rewriting it: nothing written, which loses nothing either
    }
  }
  WriteText(stop, "y");
  EXPECT_EQ(ExitCodeOf(game), 0) << "versions of the game's list lost (or the game found a list cut short: 251, or failed: 252-254)";
  EXPECT_LT(failures, kListRounds);
  EXPECT_EQ(lineOf(ReadText(list), 2), ours);
}

TEST(GuardedWriteRace, ASecondWriterIsToldItIsBusyOrWaitsUntilTheLockIsFree) {
  TempDir dir;
  const base::Path root = dir / "backups";
  std::filesystem::create_directories(root);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = Spawn([&] {
    const WriterLock lock = WriterLock::Acquire(root.native());
    const char held = lock.held() ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    WriteText(dir / "released", "y");  // still held: the lock goes with the process
    return 0;
  });
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  EXPECT_EQ(WriterLock::Acquire(root.native(), std::chrono::milliseconds(100)).status(), WriterLock::Status::Busy);
  // A save meanwhile waits (the default wait outlasts the holder) and is written once the lock
  // is free: only after the holder let it go.
  WriteText(dir / "Data001.dat", std::string(1600, 'o'));
  OverwriteRequest request;
  request.path = (dir / "Data001.dat").native();
  request.expected = std::string(1600, 'o');
  request.bytes = "edited";
  request.store = RestorePointStore(root.native());
  EXPECT_EQ(OverwriteGameFile(request).status, OverwriteStatus::Written);
  EXPECT_TRUE(std::filesystem::exists(dir / "released")) << "written while the other writer held the lock";
  EXPECT_EQ(ExitCodeOf(holder), 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace datafiles
