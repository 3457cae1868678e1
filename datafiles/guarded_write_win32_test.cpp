// What only Windows shows of the guarded write: the target's share mode while it is held,
// and the writers' lock between two processes (this test program started a second time).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "datafiles/app_error.h"
#include "datafiles/guarded_write.h"
#include "datafiles/slot_list.h"
#include "datafiles/writer_lock.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::TempDir;

constexpr wchar_t kHoldEnv[] = L"FB_TEST_HOLD_WRITER_LOCK";
constexpr wchar_t kGameEnv[] = L"FB_TEST_SLOT_LIST_GAME";

TEST(HeldTarget, OthersMayReadButNeitherWriteNorDeleteWhileItIsHeld) {
  TempDir dir;
  testsupport::WriteText(dir / "Data001.dat", std::string(1600, 'o'));
  std::optional<GameFile> held = GameFile::OpenHeldTarget((dir / "Data001.dat").native());
  ASSERT_TRUE(held);
  const auto open = [&](DWORD access) {
    HANDLE h = CreateFileW((dir / "Data001.dat").c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return error;
  };
  EXPECT_EQ(open(GENERIC_READ), 0u);
  EXPECT_EQ(open(GENERIC_WRITE), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "the game's write fails, not lost";
  EXPECT_FALSE(DeleteFileW((dir / "Data001.dat").c_str()));
  held.reset();
  EXPECT_EQ(open(GENERIC_WRITE), 0u);
}

// The target is held only from the comparison through its handle to the read-back: while the
// restore point is made (however full the store), the game may still write its save, and its
// write then refuses ours instead of failing itself.
TEST(HeldTarget, IsNotHeldWhileTheRestorePointIsMade) {
  TempDir dir;
  const base::Path save = dir / "Data001.dat";
  testsupport::WriteText(save, std::string(1600, 'o'));
  OverwriteRequest request;
  request.path = save.native();
  request.expected = std::string(1600, 'o');
  request.bytes = std::string(1600, 'e');
  request.store = RestorePointStore((dir / "backups").native());
  DWORD gameError = ~0u;
  request.store->SetMeanwhile([&](RestorePointStore::Moment m) {
    if (m != RestorePointStore::Moment::MakingPoint) return;
    HANDLE h = CreateFileW(save.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    gameError = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(h, "g", 1, &written, nullptr);
      CloseHandle(h);
    }
  });
  const OverwriteOutcome outcome = OverwriteGameFile(std::move(request));
  EXPECT_EQ(gameError, 0u) << "the game's write succeeds while the point is made";
  EXPECT_EQ(outcome.status, OverwriteStatus::Changed);
  EXPECT_EQ(testsupport::ReadText(save), "g" + std::string(1599, 'o'));
}

// A save with the read-only attribute is one Windows does not let anyone write, an
// administrator included; wine lets a privileged process write it. The guarded write refuses
// it itself, before anything is kept or written, so the player sees what Windows shows.
TEST(HeldTarget, ASaveMarkedReadOnlyIsNotWritten) {
  TempDir dir;
  const base::Path save = dir / "Data001.dat";
  testsupport::WriteText(save, std::string(1600, 'o'));
  ASSERT_TRUE(SetFileAttributesW(save.c_str(), FILE_ATTRIBUTE_READONLY));
  OverwriteRequest request;
  request.path = save.native();
  request.expected = std::string(1600, 'o');
  request.bytes = std::string(1600, 'e');
  request.store = RestorePointStore((dir / "backups").native());
  const OverwriteOutcome outcome = OverwriteGameFile(std::move(request));
  SetFileAttributesW(save.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(outcome.status, OverwriteStatus::CannotOpen);
  EXPECT_FALSE(outcome.point);
  EXPECT_EQ(testsupport::ReadText(save), std::string(1600, 'o'));
  EXPECT_TRUE(RestorePointStore((dir / "backups").native()).List().empty());
}

// Line `n` of a list with CR LF breaks ("" when there is none).
std::string LineOf(const std::string& text, int n) {
  size_t start = 0;
  for (int i = 0; i < n && start != std::string::npos; ++i) {
    start = text.find("\r\n", start);
    if (start != std::string::npos) start += 2;
  }
  return start == std::string::npos ? std::string() : text.substr(start, text.find("\r\n", start) - start);
}

// Started by the test below in a second process, as the game: rewrites PlayList.dat in the
// folder again and again, in place (sharing reading only, as games open their files) and by
// moving a new file over it, each time with its own line 0 counted up and the rest as found,
// until the file "stop" appears. Its exit code counts the versions it found lost.
TEST(SlotListGame, RewritesTheListUntilTold) {
  wchar_t folder[MAX_PATH];
  if (GetEnvironmentVariableW(kGameEnv, folder, MAX_PATH) == 0) GTEST_SKIP() << "only run by the test below";
  const std::wstring list = fs::Join(folder, L"PlayList.dat"), temp = fs::Join(folder, L"game.tmp");
  int lost = 0;
  std::string last;
  for (int version = 1;; ++version) {
    const bool stopping = fs::FileExists(fs::Join(folder, L"stop"));
    // A read in the moment of a replace may be refused (wine's ReplaceFileW): read again.
    std::optional<std::string> now = fs::ReadWholeFile(list);
    for (int retry = 0; retry < 100 && !now; ++retry) {
      Sleep(1);
      now = fs::ReadWholeFile(list);
    }
    if (!now) ExitProcess(250);
    if (!last.empty() && LineOf(*now, 0) != last) {
      Sleep(200);  // lost, unless the writer that replaced it puts it back within moments
      now = fs::ReadWholeFile(list);
      if (now && LineOf(*now, 0) != last) ++lost;
    }
    if (stopping) ExitProcess(static_cast<UINT>(std::min(lost, 200)));
    const size_t rest = now->find("\r\n");
    if (rest == std::string::npos) ExitProcess(251);  // a list cut short was put in place
    const std::string line = "Data000 : game version " + std::to_string(version);
    const std::string text = line + now->substr(rest);
    DWORD written = 0;
    if (version % 2 == 0) {
      HANDLE h = CreateFileW(list.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) continue;  // held: this save of the game's fails, it is not lost
      const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      CloseHandle(h);
      if (!ok) ExitProcess(252);
    } else {
      DeleteFileW(temp.c_str());
      if (!fs::WriteNewFile(temp, text)) ExitProcess(253);
      if (!MoveFileExW(temp.c_str(), list.c_str(), MOVEFILE_REPLACE_EXISTING)) continue;
    }
    last = line;
    Sleep(version % 5);
  }
}

// The game's rewrites of PlayList.dat while our line is written again and again: none of its
// versions is lost, and our line is in the final list (the native build races the same with
// Linux's calls).
TEST(SlotListRace, AGameRewritingTheListMeanwhileLosesNoVersion) {
  TempDir dir;
  testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(4));
  SetEnvironmentVariableW(kGameEnv, dir.path().c_str());
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=SlotListGame.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(kGameEnv, nullptr);
  ASSERT_TRUE(started);
  const FileTime savedAt = FileTimeFromUnixSeconds(1797000000);
  const std::string ours = SlotEntryLine("Data002.dat", 4, 5, 6, ToLocalDateTime(savedAt));
  int failures = 0;
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    try {
      WriteSlotListEntry("Data002.dat", dir.folder(), 4, 5, 6, savedAt);
    } catch (const AppError&) {
      ++failures;  // the game kept rewriting it: nothing written, which loses nothing either
    }
  }
  ASSERT_TRUE(fs::WriteNewFile((dir / "stop").native(), "y"));
  DWORD exitCode = 255;
  WaitForSingleObject(process.hProcess, 60000);
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(exitCode, 0u) << "versions of the game's list lost (or no list: 250; a list cut short: 251; failed: 252-253)";
  EXPECT_LT(failures, kRounds);
  EXPECT_EQ(LineOf(testsupport::ReadText(dir / "PlayList.dat"), 2), ours);
}

// Started by the test below in a second process: holds the lock until the file "release"
// appears in the folder (at most 20 s).
TEST(WriterLockHolder, HoldsTheLockForAnotherProcess) {
  wchar_t folder[MAX_PATH];
  if (GetEnvironmentVariableW(kHoldEnv, folder, MAX_PATH) == 0) GTEST_SKIP() << "only run by the test below";
  const WriterLock lock = WriterLock::Acquire(folder);
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(fs::WriteNewFile(fs::Join(folder, L"held"), "y"));
  for (int i = 0; i < 400 && !fs::FileExists(fs::Join(folder, L"release")); ++i) Sleep(50);
}

TEST(WriterLock, IsHeldAgainstAnotherProcessAndFreedWhenItEnds) {
  TempDir dir;
  SetEnvironmentVariableW(kHoldEnv, dir.path().c_str());
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WriterLockHolder.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(kHoldEnv, nullptr);
  ASSERT_TRUE(started);
  for (int i = 0; i < 400 && !fs::FileExists((dir / "held").native()); ++i) Sleep(50);
  ASSERT_TRUE(fs::FileExists((dir / "held").native()));
  EXPECT_EQ(WriterLock::Acquire(dir.path().native(), std::chrono::milliseconds(200)).status(),
            WriterLock::Status::Busy);
  ASSERT_TRUE(fs::WriteNewFile((dir / "release").native(), "y"));
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_TRUE(WriterLock::Acquire(dir.path().native(), std::chrono::milliseconds(2000)).held());
}

}  // namespace
}  // namespace datafiles
