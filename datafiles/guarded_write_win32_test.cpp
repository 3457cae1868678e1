// What only Windows shows of the guarded write: the target's share mode while it is held,
// and the writers' lock between two processes (this test program started a second time).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "datafiles/guarded_write.h"
#include "datafiles/writer_lock.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::TempDir;

constexpr wchar_t kHoldEnv[] = L"FB_TEST_HOLD_WRITER_LOCK";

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
