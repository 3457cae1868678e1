// The writers' lock between the window under wine and fbedit on Linux, as real processes:
// this test program (under wine) and writer_lock_probe of the native build, started from here.
// ctest names the probe in FB_NATIVE_LOCK_PROBE; without it (no native build, or Windows
// itself) the test is skipped and says so.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "datafiles/writer_lock.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::TempDir;

// The Unix path of a Windows path, through wine's own call; empty outside wine.
std::string UnixPathOf(const base::Path& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return {};
  char* unix = toUnix(path.c_str());
  if (unix == nullptr) return {};
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

std::wstring NativeProbe() {
  wchar_t probe[MAX_PATH] = L"";
  const DWORD n = GetEnvironmentVariableW(L"FB_NATIVE_LOCK_PROBE", probe, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(probe, n) : std::wstring();
}

// Starts the native probe (a Unix program: wine runs it as it is) with `arguments`.
bool StartProbe(const std::wstring& probe, const std::string& arguments) {
  std::wstring program = L"Z:" + probe;
  for (wchar_t& c : program)
    if (c == L'/') c = L'\\';
  std::wstring command = L"\"" + program + L"\" " + std::wstring(arguments.begin(), arguments.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

bool AppearsWithin(const base::Path& path, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(20);
  }
  return false;
}

std::string Text(const base::Path& path) {
  std::ifstream in(path);
  std::string text;
  in >> text;
  return text;
}

class WriterLockWithNative : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = NativeProbe();
    if (probe_.empty()) GTEST_SKIP() << "FB_NATIVE_LOCK_PROBE names no native writer_lock_probe to race with";
    unixFolder_ = UnixPathOf(dir_.path());
    if (unixFolder_.empty()) GTEST_SKIP() << "not under wine: no native program to start";
    std::wstring program = L"Z:" + probe_;
    for (wchar_t& c : program)
      if (c == L'/') c = L'\\';
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the native build has no writer_lock_probe yet (build the native preset first)";
  }
  TempDir dir_;
  std::wstring probe_;
  std::string unixFolder_;
};

TEST_F(WriterLockWithNative, EachWaitsForTheOther) {
  // fbedit on Linux holds the lock: the window waits, then is told another writer is busy.
  ASSERT_TRUE(StartProbe(probe_, "hold \"" + unixFolder_ + "\""));
  ASSERT_TRUE(AppearsWithin(dir_ / "native-held", 20000));
  EXPECT_EQ(WriterLock::Acquire(dir_.path().native(), std::chrono::milliseconds(300)).status(),
            WriterLock::Status::Busy);
  testsupport::WriteText(dir_ / "native-release", "y");
  EXPECT_TRUE(WriterLock::Acquire(dir_.path().native(), std::chrono::milliseconds(10000)).held());

  // The window holds it: fbedit waits.
  {
    const WriterLock lock = WriterLock::Acquire(dir_.path().native());
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(StartProbe(probe_, "try \"" + unixFolder_ + "\""));
    ASSERT_TRUE(AppearsWithin(dir_ / "native-result", 20000));
    EXPECT_EQ(Text(dir_ / "native-result"), "busy");
  }
  DeleteFileW((dir_ / "native-result").c_str());
  ASSERT_TRUE(StartProbe(probe_, "try \"" + unixFolder_ + "\""));
  ASSERT_TRUE(AppearsWithin(dir_ / "native-result", 20000));
  EXPECT_EQ(Text(dir_ / "native-result"), "held");
}

// Both count under the lock at once: a count lost means both were inside together.
TEST_F(WriterLockWithNative, CountsOfBothSurviveTheRace) {
  constexpr int kRounds = 150;
  testsupport::WriteText(dir_ / "count", "0");
  ASSERT_TRUE(StartProbe(probe_, "count \"" + unixFolder_ + "\" " + std::to_string(kRounds)));
  for (int i = 0; i < kRounds; ++i) {
    const WriterLock lock = WriterLock::Acquire(dir_.path().native());
    ASSERT_TRUE(lock.held());
    long n = 0;
    std::ifstream(dir_ / "count") >> n;
    Sleep(1);
    std::ofstream(dir_ / "count", std::ios::trunc) << n + 1;
  }
  ASSERT_TRUE(AppearsWithin(dir_ / "native-done", 60000));
  EXPECT_EQ(Text(dir_ / "count"), std::to_string(2 * kRounds));
}

}  // namespace
}  // namespace datafiles
