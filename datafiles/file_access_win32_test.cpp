// What only Windows shows: share modes, the read-only attribute, byte-range locks and the
// system's time zone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "datafiles/file_time.h"
#include "datafiles/save_image.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::TempDir;

// A handle held by "another program" for the length of a test.
class OtherHandle {
 public:
  OtherHandle(const base::Path& path, DWORD access, DWORD share)
      : h_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OtherHandle() { Close(); }
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void Close() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

class Win32SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = testsupport::SaveBytes(testsupport::DefaultSampleSave());
    testsupport::WriteBytes(path_, bytes_);
  }
  SaveImage Image() const { return SaveImage{bytes_, uint32_t(bytes_.size())}; }
  TempDir dir_;
  const base::Path path_ = dir_ / "Data001.dat";
  std::vector<uint8_t> bytes_;
};

TEST_F(Win32SaveFile, FileHeldWithoutWriteSharingCannotBeOpened) {
  OtherHandle other(path_, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(other.valid());
  EXPECT_FALSE(GameFile::OpenExisting(path_));
  EXPECT_FALSE(OpenSaveForReading(path_));  // the window's open, for reading and writing
  EXPECT_FALSE(OpenSaveTarget(path_));
  EXPECT_TRUE(ReadSaveImage(path_)) << "looking only needs the file readable";
  other.Close();
  EXPECT_TRUE(OpenSaveForReading(path_));
}

TEST_F(Win32SaveFile, FileTheGameHoldsSharedCanBeReadAndWritten) {
  OtherHandle game(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(game.valid());
  const std::optional<SaveImage> image = ReadSaveImage(path_);
  ASSERT_TRUE(image);
  EXPECT_TRUE(HasSaveData(*image));
  std::optional<GameFile> target = OpenSaveTarget(path_);
  ASSERT_TRUE(target);
  EXPECT_TRUE(WriteSaveImage(*image, std::move(*target)));
}

TEST_F(Win32SaveFile, AFileOnlyLookedAtMayBeWrittenAndRenamedByTheGameMeanwhile) {
  std::optional<GameFile> looking = GameFile::OpenExistingForReading(path_);
  ASSERT_TRUE(looking);
  OtherHandle game(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_TRUE(game.valid()) << "the game saves in place";
  game.Close();
  const base::Path renamed = dir_ / "Data009.dat";
  EXPECT_TRUE(MoveFileExW(path_.c_str(), renamed.c_str(), 0)) << "error " << GetLastError();
}

TEST_F(Win32SaveFile, ReadWholeFileUnsharedWaitsForNoOtherHandle) {
  {
    OtherHandle other(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(other.valid());
    EXPECT_FALSE(ReadWholeFileUnshared(path_));
  }
  const std::optional<std::string> text = ReadWholeFileUnshared(path_);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(bytes_.begin(), bytes_.end()), *text);
}

TEST_F(Win32SaveFile, ReplaceFailsWhileTheFileIsHeldAndLeavesIt) {
  {
    OtherHandle other(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(other.valid());
    EXPECT_EQ(datafiles::fs::ReplaceWholeFile(path_.native(), "new", datafiles::fs::Target::MustExist),
              datafiles::fs::ReplaceResult::Failed);
  }
  EXPECT_EQ(bytes_, testsupport::ReadBytes(path_));
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename().native());
  EXPECT_EQ(std::vector<std::wstring>{L"Data001.dat"}, names);  // no new file left behind
}

// Wine does not hold writes to a locked range back; the failure is seen only where it does.
TEST_F(Win32SaveFile, WriteBlockedByALockIsReported) {
  OtherHandle game(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(game.valid());
  OVERLAPPED at{};
  at.Offset = 1000;
  ASSERT_TRUE(LockFileEx(game.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 100, 0, &at));
  {
    OtherHandle probe(path_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(probe.valid());
    OVERLAPPED probeAt{};
    probeAt.Offset = 1000;
    DWORD written = 0;
    if (WriteFile(probe.get(), &bytes_[1000], 1, &written, &probeAt) && written == 1) {
      UnlockFileEx(game.get(), 0, 100, 0, &at);
      GTEST_SKIP() << "locked ranges do not hold writes back here";
    }
  }
  std::optional<GameFile> target = OpenSaveTarget(path_);
  ASSERT_TRUE(target);
  EXPECT_FALSE(WriteSaveImage(Image(), std::move(*target)));
  UnlockFileEx(game.get(), 0, 100, 0, &at);
}

// Root under wine may write a read-only file; the refusal is seen only where it may not.
TEST_F(Win32SaveFile, ReadOnlyFileCannotBeOpened) {
  ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    OtherHandle probe(path_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (probe.valid()) GTEST_SKIP() << "this process may write read-only files";
  }
  EXPECT_FALSE(GameFile::OpenExisting(path_));
  EXPECT_FALSE(OpenSaveForReading(path_));
  EXPECT_FALSE(OpenSaveTarget(path_));
  EXPECT_TRUE(ReadSaveImage(path_)) << "looking only needs the file readable";
}

TEST_F(Win32SaveFile, LastWriteTimeIsTheFilesOwn) {
  FILETIME set;
  const uint64_t ticks = FileTimeFromUnixSeconds(1700000000).ticks + 1234567;  // odd ticks
  set.dwLowDateTime = DWORD(ticks);
  set.dwHighDateTime = DWORD(ticks >> 32);
  {
    OtherHandle other(path_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(other.valid());
    ASSERT_TRUE(SetFileTime(other.get(), nullptr, nullptr, &set));
  }
  std::optional<GameFile> file = GameFile::OpenExisting(path_);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->LastWriteTime());
  EXPECT_EQ(ticks, file->LastWriteTime()->ticks);
  EXPECT_EQ(uint64_t(bytes_.size()), file->Size());
}

// The zone's bias now, in minutes (UTC = local + bias), as the system reports it.
long CurrentBias() {
  TIME_ZONE_INFORMATION zone;
  const DWORD id = GetTimeZoneInformation(&zone);
  long bias = zone.Bias;
  if (id == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (id == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  return bias;
}

LocalDateTime CalendarOf(uint64_t ticks) {
  FILETIME ft;
  ft.dwLowDateTime = DWORD(ticks);
  ft.dwHighDateTime = DWORD(ticks >> 32);
  SYSTEMTIME st;
  EXPECT_TRUE(FileTimeToSystemTime(&ft, &st));
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

void ExpectSame(const LocalDateTime& expected, const LocalDateTime& actual) {
  EXPECT_EQ(expected.year, actual.year);
  EXPECT_EQ(expected.month, actual.month);
  EXPECT_EQ(expected.day, actual.day);
  EXPECT_EQ(expected.hour, actual.hour);
  EXPECT_EQ(expected.minute, actual.minute);
  EXPECT_EQ(expected.second, actual.second);
}

TEST(Win32LocalTime, AppliesTheZonesCurrentBias) {
  for (const int64_t seconds : {int64_t(1700000000), int64_t(915148799), int64_t(4102444800)}) {
    const FileTime utc = FileTimeFromUnixSeconds(seconds);
    const int64_t localTicks = int64_t(utc.ticks) - int64_t(CurrentBias()) * 60 * 10000000;
    ExpectSame(CalendarOf(uint64_t(localTicks)), ToLocalDateTime(utc));
  }
}

// A fixed zone: ctest runs these tests once more with TZ=JST-9 in the environment. Wine takes
// each process's zone from its TZ (as it was when the process started); Windows takes the
// system's, and then the check is skipped.
TEST(Win32LocalTime, FixedZoneFromTz) {
  wchar_t tz[32] = L"";
  GetEnvironmentVariableW(L"TZ", tz, 32);
  if (std::wstring(tz) != L"JST-9") GTEST_SKIP() << "TZ is not JST-9";
  if (CurrentBias() != -540) GTEST_SKIP() << "the zone does not come from TZ here";
  // 2023-11-14 22:13:20 UTC
  ExpectSame(LocalDateTime{2023, 11, 15, 7, 13, 20}, ToLocalDateTime(FileTimeFromUnixSeconds(1700000000)));
  ExpectSame(LocalDateTime{2000, 1, 1, 8, 59, 59}, ToLocalDateTime(FileTimeFromUnixSeconds(946684799)));
}

}  // namespace
}  // namespace datafiles
