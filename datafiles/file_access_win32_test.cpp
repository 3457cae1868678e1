// What only Windows shows: share modes, the read-only attribute, byte-range locks and the
// system's time zone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/file_access.h"
#include "datafiles/file_ref.h"
#include "datafiles/file_system.h"
#include "datafiles/file_time.h"
#include "datafiles/guarded_write.h"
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

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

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

// The read-only opens of the program (its open of a save, its once-a-second look, the slot
// list; ReadWholeFileBounded opens as OpenExistingForReading does) and the window's open.
struct ReadingOpen {
  const char* name;
  std::optional<GameFile> (*hold)(const base::PathString&);
};
const ReadingOpen kReadingOpens[] = {
    {"OpenExistingForReading", [](const base::PathString& p) { return GameFile::OpenExistingForReading(p); }},
    {"OpenExisting", [](const base::PathString& p) { return GameFile::OpenExisting(p); }},
};

// While the window reads the save, the game saving by deleting the save or renaming it away
// (to write a new one) must succeed.
TEST_F(Win32SaveFile, OurReadsLetTheGameDeleteAndRenameTheFile) {
  const base::Path away = dir_ / "Data001.old";
  for (const ReadingOpen& open : kReadingOpens) {
    SCOPED_TRACE(open.name);
    testsupport::WriteBytes(path_, bytes_);
    {
      std::optional<GameFile> ours = open.hold(path_.native());
      ASSERT_TRUE(ours);
      EXPECT_TRUE(DeleteFileW(path_.c_str())) << "error " << GetLastError();
    }
    testsupport::WriteBytes(path_, bytes_);
    {
      std::optional<GameFile> ours = open.hold(path_.native());
      ASSERT_TRUE(ours);
      EXPECT_TRUE(MoveFileExW(path_.c_str(), away.c_str(), 0)) << "error " << GetLastError();
      EXPECT_TRUE(ours->ReadAll(1 << 20)) << "ours still reads the file it opened";
    }
    DeleteFileW(away.c_str());
  }
}

// The game renaming a new file over the save while the window reads it.
TEST_F(Win32SaveFile, OurReadsLetTheGameRenameANewFileOverTheSave) {
  const base::Path fresh = dir_ / "Data001.new";
  for (const ReadingOpen& open : kReadingOpens) {
    SCOPED_TRACE(open.name);
    testsupport::WriteBytes(path_, bytes_);
    testsupport::WriteText(fresh, "new save");
    std::optional<GameFile> ours = open.hold(path_.native());
    ASSERT_TRUE(ours);
    if (!MoveFileExW(fresh.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      const DWORD error = GetLastError();
      EXPECT_NE(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      DeleteFileW(fresh.c_str());
      if (error == ERROR_ACCESS_DENIED)
        GTEST_SKIP() << "this system refuses a rename over any open file, whatever it shares (wine does; "
                        "Windows 10 1809 and later allow it when every open shares delete)";
      FAIL() << "rename over the file: error " << error;
    }
    ours.reset();
    EXPECT_EQ(testsupport::ReadText(path_), "new save");
  }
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

// Another program holding the file without sharing its deletion refuses the replace (as it
// refuses any open for deleting), whatever else it shares; nothing is left beside the file.
TEST_F(Win32SaveFile, ReplaceFailsWhileTheFileIsHeldAndLeavesIt) {
  for (const DWORD share : {DWORD(0), DWORD(FILE_SHARE_READ), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE)}) {
    SCOPED_TRACE(share);
    {
      OtherHandle other(path_, GENERIC_READ, share);
      ASSERT_TRUE(other.valid());
      EXPECT_EQ(datafiles::fs::ReplaceWholeFile(path_.native(), "new", datafiles::fs::Target::MustExist),
                datafiles::fs::ReplaceResult::Failed);
    }
    EXPECT_EQ(bytes_, testsupport::ReadBytes(path_));
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::wstring name = entry.path().filename().native();
      if (testsupport::IsWineReplaceLeftover(entry.path())) continue;
      names.push_back(name);
    }
    EXPECT_EQ(std::vector<std::wstring>{L"Data001.dat"}, names);  // no new file left behind
  }
}

// A replaced PlayList.dat or restored save stays the file it was: its attributes, creation
// time and file id (and with them its rights and streams, which ReplaceFileW keeps alike).
TEST_F(Win32SaveFile, ReplaceKeepsTheFilesAttributesAndIdentity) {
  FILETIME created;
  created.dwLowDateTime = DWORD(FileTimeFromUnixSeconds(1500000000).ticks);
  created.dwHighDateTime = DWORD(FileTimeFromUnixSeconds(1500000000).ticks >> 32);
  {
    OtherHandle other(path_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(other.valid());
    ASSERT_TRUE(SetFileTime(other.get(), &created, nullptr, nullptr));
  }
  ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const std::optional<GameFile::Identity> before = FileIdentityOf(path_.native());
  ASSERT_TRUE(before);
  ASSERT_EQ(fs::ReplaceWholeFile(path_.native(), "new", fs::Target::MustExist), fs::ReplaceResult::Replaced);
  EXPECT_EQ(testsupport::ReadText(path_), "new");
  if (UnderWine())
    GTEST_SKIP() << "wine's ReplaceFileW renames the new file over the old: it keeps neither the attributes, "
                    "nor the creation time, nor the file id (Windows' keeps them all)";
  EXPECT_TRUE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(FileIdentityOf(path_.native()), before);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftCreationTime.dwLowDateTime, created.dwLowDateTime);
  EXPECT_EQ(data.ftCreationTime.dwHighDateTime, created.dwHighDateTime);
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

// A save folder deeper than MAX_PATH: the save opens by its plain path, and its reference
// names it by the final path with its "\\\\?\\" prefix (the only spelling that reaches it on
// a system without the long-path setting), or, where the system cannot name the open file
// (wine cannot, for a path this long), by the path as given.
TEST(Win32LongPath, ASaveDeeperThanMaxPathOpensAndIsNamed) {
  TempDir dir;
  std::wstring folder = L"\\\\?\\" + dir.path().native();
  while (folder.size() < MAX_PATH + 40) {
    folder += L"\\" + std::wstring(40, L'f');
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  }
  const std::wstring plain = folder.substr(4) + L"\\Data001.dat";  // as a person names it
  ASSERT_GT(plain.size(), size_t(MAX_PATH));
  {
    HANDLE h = CreateFileW((folder + L"\\Data001.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, "old save", 8, &written, nullptr));
    CloseHandle(h);
  }
  const std::optional<GameFile> opened = GameFile::OpenExisting(plain);
  if (!opened)
    GTEST_SKIP() << "this system does not reach a path longer than MAX_PATH without the \\\\?\\ prefix "
                    "(Windows without LongPathsEnabled); error " << GetLastError();
  const std::optional<FileRef> ref = RefOf(*opened, plain);
  ASSERT_TRUE(ref);
  if (ref->finalPath != plain) EXPECT_EQ(ref->finalPath, folder + L"\\Data001.dat");
  EXPECT_TRUE(NamesFile(plain, *ref));
  EXPECT_TRUE(NamesFile(folder + L"\\Data001.dat", *ref));
}

// A save in such a folder is written through the guard with its line of PlayList.dat, kept in a
// restore point and restored (the list was refused as no file where wine cannot name it).
TEST(Win32LongPath, ASaveDeeperThanMaxPathIsWrittenKeptAndRestored) {
  TempDir dir;
  std::wstring folder = L"\\\\?\\" + dir.path().native();
  while (folder.size() < MAX_PATH + 40) {
    folder += L"\\" + std::wstring(40, L'f');
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_TRUE(fs::WriteNewFile(folder + L"\\Data001.dat", "old save"));
  ASSERT_TRUE(fs::WriteNewFile(folder + L"\\PlayList.dat", testsupport::PlayListText(3)));
  const std::wstring plain = folder.substr(4) + L"\\Data001.dat";
  if (!GameFile::OpenExisting(plain))
    GTEST_SKIP() << "this system does not reach a path longer than MAX_PATH without the \\\\?\\ prefix";
  OverwriteRequest request;
  request.path = plain;
  request.expected = "old save";
  request.bytes = "new save";
  request.store = RestorePointStore((dir / "backups").native());
  request.slotList = OverwriteRequest::SlotList::IfThere;
  request.year = 4, request.month = 5, request.day = 6;
  const OverwriteOutcome outcome = OverwriteGameFile(request);
  ASSERT_EQ(outcome.status, OverwriteStatus::Written) << outcome.backupFailure.reasonUtf8;
  EXPECT_EQ(fs::ReadWholeFile(plain), "new save");
  const std::optional<std::string> list = fs::ReadWholeFile(folder + L"\\PlayList.dat");
  ASSERT_TRUE(list);
  EXPECT_NE(list->find(base::SjisFromUtf8("Data001 : 04年05月06日")), std::string::npos);
  ASSERT_TRUE(outcome.point);
  RestorePointStore store((dir / "backups").native());
  const GuardedRestoreOutcome restored = RestoreGuarded(store, *outcome.point, true, nullptr);
  EXPECT_EQ(restored.status, GuardedRestoreOutcome::Status::Done);
  EXPECT_EQ(restored.writeBack.restored.size(), 2u);  // the save and its PlayList.dat
  EXPECT_EQ(fs::ReadWholeFile(plain), "old save");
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
