/*
 * Exercises RestorePointStore against real folders in a temporary directory: each test writes game
 * files under `game`, makes points through Make or MakeFromBytes with a clock it picks, then
 * checks the folders, the manifests and what List, ListAll, Find and WriteBack report.
 * WriteFakePoint forges complete points of an earlier time, so a test can fill the store to
 * kRestorePointsKept and watch which ones pruning removes. Several stores on one root play
 * separate copies of the program, and the fixture's own `store` reads what they made. Cases that
 * need symbolic links, POSIX permissions or particular environment folders run only on the
 * platforms that have them.
 */
#include "datafiles/restore_point.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "datafiles/file_system.h"
#include "datafiles/kept_save_summary.h"
#include "datafiles/writer_lock.h"
#include "base/text_encoding.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::ReadText;
using testsupport::TempDir;
using testsupport::WriteText;

// Gives the path in the store's own string type, the form RestoreFile::path, BackupFailure::path
// and Root() are compared in.
base::PathString P(const base::Path& path) { return path.native(); }

// Sets a variable for this process, or removes it when `value` is null; on Windows the name and
// value go from UTF-8 to wide strings first.
void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  SetEnvironmentVariableW(fs::PathFromUtf8(name).c_str(),
                          value != nullptr ? fs::PathFromUtf8(value).c_str() : nullptr);
#else
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

// Restore point number `i` (0-3599) of 2020-01-01: names and times one second apart.
std::string OldId(int i) {
  // i / 60 is the minute and i % 60 the second: OldId(61) is "20200101-000101-000", and 3599 is
  // the last that still fits two minute digits.
  char id[32];
  std::snprintf(id, sizeof id, "20200101-00%02d%02d-000", i / 60, i % 60);
  return id;
}
std::string OldCreated(int i) {
  // Every forged point has the offset +09:00, so its instant rises with i just as its name does.
  char created[40];
  std::snprintf(created, sizeof created, "2020-01-01T00:%02d:%02d+09:00", i / 60, i % 60);
  return created;
}

// The manifest of a point holding one copy, "Data001.dat" of `gameFile`, of 4 bytes.
nlohmann::json FakeManifest(const base::Path& gameFile, const std::string& created = OldCreated(0),
                            const std::string& action = "save") {
  // The size 4 matches the four bytes "copy" that WriteFakePoint puts in Data001.dat, so ReadCopy
  // finds the copy of its recorded size.
  return {{"created", created},
          {"action", action},
          {"version", "0.16a"},
          {"files", {{{"path", gameFile.u8string()}, {"size", 4}, {"copy", "Data001.dat"}}}}};
}

// A complete restore point written by hand, under a chosen (old) name.
void WriteFakePoint(const base::Path& root, const std::string& id, const std::string& created = OldCreated(0),
                    const std::string& action = "save") {
  std::filesystem::create_directories(root / id);
  WriteText(root / id / "Data001.dat", "copy");
  // The recorded path is root's parent plus "game", the same folder as the fixture's `game`, and
  // the manifest goes in after the copy, as the store writes it.
  WriteText(root / id / kManifestName, FakeManifest(root.parent_path() / "game" / "Data001.dat", created, action).dump());
}

// A clock that shows the UTC time `unixSeconds` (zone offset 0).
RestorePointStore::Clock UtcClock(int64_t unixSeconds) {
  // Each call gives the same fixed time, so every point of such a store has one name and one
  // instant.
  return [unixSeconds] {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    // gmtime's result is copied at once, since the library may reuse that storage on the next
    // call.
    const std::tm utc = *std::gmtime(&t);
    // tm_year counts from 1900 and tm_mon from 0; milliseconds and the offset in minutes are both
    // 0, so an id ends in "-000" and `created` in "+00:00".
    return fs::LocalNow{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, 0, 0};
  };
}

// symlink_status does not follow a link, so a link counts as existing even when its target is
// gone, and a dangling one is not missed.
bool Exists(const base::Path& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// Each test gets a fresh temporary folder; `root` is not created beforehand, so the tests see
// whether Make creates it and when.
class RestorePointTest : public ::testing::Test {
 protected:
  TempDir dir;
  base::Path root = dir / "backups";
  base::Path game = dir / "game";
  RestorePointStore store{P(root)};

  void SetUp() override { std::filesystem::create_directories(game); }
};

// Gone.dat is named on purpose: a path with nothing behind it is skipped, not a failure.
TEST_F(RestorePointTest, CopiesEachExistingFileByteForByteWithAManifest) {
  const std::string save(2000, '\x5A');
  const std::string list = "Data003.dat 1 2 3\r\n\x83\x5C\x82\xA0\r\n";  // Shift-JIS bytes kept as they are
  WriteText(game / "Data003.dat", save);
  WriteText(game / "PlayList.dat", list);

  const MadeRestorePoint made =
      store.Make(RestoreAction::SaveAs, {P(game / "Data003.dat"), P(game / "PlayList.dat"), P(game / "Gone.dat")});
  ASSERT_EQ(made.outcome, MadeRestorePoint::Outcome::Made) << made.failure.reasonUtf8;
  const std::optional<RestorePoint>& point = made.point;
  ASSERT_TRUE(point);
  // A clock with no collision gives the plain name, without a "-01" suffix.
  EXPECT_TRUE(std::regex_match(point->id, std::regex(R"(\d{8}-\d{6}-\d{3})"))) << point->id;
  EXPECT_TRUE(std::regex_match(point->created, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << point->created;
  ASSERT_EQ(point->files.size(), 2u);  // a file that is not there has nothing to keep
  EXPECT_EQ(ReadText(root / point->id / "Data003.dat"), save);
  EXPECT_EQ(ReadText(root / point->id / "PlayList.dat"), list);

  const auto manifest = nlohmann::json::parse(ReadText(root / point->id / kManifestName));
  EXPECT_EQ(manifest["action"], "save-as");
  EXPECT_EQ(manifest["version"], "0.16a");
  EXPECT_EQ(manifest["created"], point->created);
  ASSERT_EQ(manifest["files"].size(), 2u);
  // The manifest keeps the path as UTF-8; converted back it must equal the native path that was
  // given.
  EXPECT_EQ(fs::PathFromUtf8(manifest["files"][0]["path"].get<std::string>()), P(game / "Data003.dat"));
  EXPECT_EQ(manifest["files"][0]["size"], 2000);
  // Each copy is named after its original's file name inside the point's folder.
  EXPECT_EQ(manifest["files"][0]["copy"], "Data003.dat");
  EXPECT_EQ(manifest["files"][1]["copy"], "PlayList.dat");

  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, point->id);
  EXPECT_EQ(listed[0].action, RestoreAction::SaveAs);
  // The listed size is the number of bytes kept, here the list's length including its raw bytes.
  EXPECT_EQ(listed[0].files[1].size, list.size());
}

// A scan takes a point it found complete before from memory while the point's folder has not
// changed since; any change of the folder is read again: a manifest put in its place (by hand),
// a manifest removed (a removal cut short), a folder removed.
TEST_F(RestorePointTest, APointSeenBeforeIsReadAgainOnceItsFolderChanged) {
  namespace sfs = std::filesystem;
  WriteFakePoint(root, OldId(1), OldCreated(1), "save");
  WriteFakePoint(root, OldId(2), OldCreated(2), "save");
  // Sets the folder's last-write time that many seconds back from now; 60 before the first scans
  // and 30 after the change give each changed folder a time the earlier scan did not see.
  const auto age = [&](const std::string& id, int seconds) {  // the folder last changed that long ago
#ifdef _WIN32
    // The library's own call opens no folder on Windows: the folder's handle sets its time.
    HANDLE folder = CreateFileW((root / id).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    // A FILETIME counts 100-nanosecond steps, so seconds times 10,000,000 moves it back by that
    // many seconds.
    t.QuadPart -= uint64_t(seconds) * 10000000u;
    const FILETIME then{t.LowPart, t.HighPart};
    // Only the last-write time (the fourth argument) is set; creation and access times stay as
    // they are.
    EXPECT_TRUE(SetFileTime(folder, nullptr, nullptr, &then));
    CloseHandle(folder);
#else
    sfs::last_write_time(root / id, sfs::file_time_type::clock::now() - std::chrono::seconds(seconds));
#endif
  };
  age(OldId(1), 60);
  age(OldId(2), 60);
  ASSERT_EQ(store.List().size(), 2u);
  ASSERT_EQ(store.List().size(), 2u);  // from memory now

  // Same folder, new manifest with another action: only a re-read can show CgOn.
  WriteText(root / OldId(1) / kManifestName,
            FakeManifest(game / "Data001.dat", OldCreated(1), "cg-on").dump());
  age(OldId(1), 30);
  // Without its manifest the second point counts as unfinished and drops out of the list.
  sfs::remove(root / OldId(2) / kManifestName);
  age(OldId(2), 30);
  std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].action, RestoreAction::CgOn);

  sfs::remove_all(root / OldId(1));
  // A folder that is gone must also leave the remembered points.
  EXPECT_TRUE(store.List().empty());
  // A store of the same folder made anew knows no more than a scan shows.
  WriteFakePoint(root, OldId(1), OldCreated(1), "save");
  age(OldId(1), 30);
  // The fresh store has no memory, so it reads the rewritten manifest whatever the folder's time.
  listed = RestorePointStore(P(root)).List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].action, RestoreAction::Save);
}

TEST(RestoreActionNames, EachActionHasItsManifestNameAndBack) {
  const std::pair<RestoreAction, const char*> names[] = {
      {RestoreAction::SaveAs, "save-as"}, {RestoreAction::Save, "save"},       {RestoreAction::CgOn, "cg-on"},
      {RestoreAction::CgOff, "cg-off"},   {RestoreAction::Restore, "restore"}, {RestoreAction::Edit, "edit"},
      {RestoreAction::GameWrite, "game-write"}, {RestoreAction::CopyCharacter, "copy-character"}};
  for (const auto& [action, name] : names) {
    EXPECT_STREQ(RestoreActionName(action), name);
    EXPECT_EQ(RestoreActionFromName(name), action) << name;
  }
  // Names match exactly: a capitalised "Edit" is not "edit", and an empty name is no action.
  EXPECT_FALSE(RestoreActionFromName("Edit"));
  EXPECT_FALSE(RestoreActionFromName(""));
}

TEST_F(RestorePointTest, CommandsInOneMillisecondNeverShareAFolderAndTheListIsNewestFirst) {
  WriteText(game / "Memory.dat", "flags");
  // 123 milliseconds at UTC-03:30 (-210 minutes), giving the name suffix "-123" and the created
  // text "-03:30".
  const fs::LocalNow stopped{2025, 1, 2, 10, 15, 22, 123, -(3 * 60 + 30)};
  // Two stores on one root stand for two copies of the program: the name collision must be seen on
  // disk, not in a store's memory.
  RestorePointStore sameTime(P(root), [&] { return stopped; });
  RestorePointStore other(P(root), [&] { return stopped; });  // another copy of the program
  std::vector<std::string> made;
  // Alternating stores shows the suffix follows what the folder holds, not a count kept in one
  // store.
  for (RestorePointStore* s : {&sameTime, &other, &sameTime}) {
    const std::optional<RestorePoint> point = s->Make(RestoreAction::CgOn, {P(game / "Memory.dat")}).point;
    ASSERT_TRUE(point);
    EXPECT_EQ(point->created, "2025-01-02T10:15:22-03:30");
    made.push_back(point->id);
  }
  // The first takes the plain name, the next ones the first free suffix, "-01" then "-02".
  EXPECT_EQ(made, (std::vector<std::string>{"20250102-101522-123", "20250102-101522-123-01", "20250102-101522-123-02"}));
  // The fixture's store runs on the real clock, so its point is made at a later instant than the
  // fixed ones.
  const std::optional<RestorePoint> later = store.Make(RestoreAction::CgOff, {P(game / "Memory.dat")}).point;
  ASSERT_TRUE(later);
  made.push_back(later->id);
  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), made.size());
  // The first three share one instant, yet the list gives them in the reverse of the order they
  // were made.
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(listed[i].id, made[made.size() - 1 - i]);
}

TEST_F(RestorePointTest, AFileWhereTheFolderShouldBeFailsAndSaysWhere) {
  // A plain file stands where the store's folder would be created.
  WriteText(root, "not a folder");
  WriteText(game / "Data001.dat", "save");
  const MadeRestorePoint made = store.Make(RestoreAction::Save, {P(game / "Data001.dat")});
  EXPECT_FALSE(made);
  // The failure names the store's root, where the trouble is, and not the game file.
  EXPECT_EQ(made.failure.path, P(root));
  EXPECT_FALSE(made.failure.reasonUtf8.empty());
  // A failed Make leaves the file it was to keep untouched.
  EXPECT_EQ(ReadText(game / "Data001.dat"), "save");
}

TEST_F(RestorePointTest, KeepsTheNewest200) {
  // 205 forged points plus the one made are 206 complete points; keeping 200 removes the six
  // oldest, OldId(0) to OldId(5).
  for (int i = 0; i < 205; ++i) WriteFakePoint(root, OldId(i), OldCreated(i));
  // A folder whose name is no restore point id is neither counted nor removed.
  std::filesystem::create_directories(root / "not-a-restore-point");
  WriteText(game / "Memory.dat", "flags");
  const std::optional<RestorePoint> point = store.Make(RestoreAction::CgOff, {P(game / "Memory.dat")}).point;
  ASSERT_TRUE(point);

  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), kRestorePointsKept);
  EXPECT_EQ(listed.front().id, point->id);
  EXPECT_EQ(listed.back().id, OldId(6));  // 0..5 went, the oldest
  EXPECT_FALSE(Exists(root / OldId(5)));
  EXPECT_TRUE(Exists(root / "not-a-restore-point"));
}

// A command that makes its point and prunes afterwards prunes from what it found before,
// when it has held the writers' lock all along; otherwise it looks again, and finds what
// another program added meanwhile.
TEST_F(RestorePointTest, PruningAfterwardsCountsWhatCameMeanwhileUnlessTheLockWasHeld) {
  // 199 forged points plus the one made come to exactly kRestorePointsKept, so a prune from the
  // earlier scan removes nothing.
  for (int i = 0; i < 199; ++i) WriteFakePoint(root, OldId(i), OldCreated(i));
  WriteText(game / "Memory.dat", "flags");
  const std::vector<RestorePointStore::KeptFile> memory{{P(game / "Memory.dat"), std::nullopt}};
  {
    // Make takes the writers' lock nested inside this one, so its scan and PruneAfter fall in the
    // same hold and PruneAfter reuses that scan.
    const WriterLock lock = WriterLock::Acquire(P(root));
    ASSERT_TRUE(lock.held());
    // prune false: the point is made but the older ones stay until PruneAfter.
    const std::optional<RestorePoint> point = store.Make(RestoreAction::CgOff, memory, false).point;
    ASSERT_TRUE(point);
    store.PruneAfter(*point);
    EXPECT_EQ(store.List().size(), kRestorePointsKept);
    EXPECT_TRUE(Exists(root / OldId(0)));
  }
  // Not held between the two: five points came meanwhile (from another program).
  const std::optional<RestorePoint> point = store.Make(RestoreAction::CgOn, memory, false).point;
  ASSERT_TRUE(point);
  // OldId(300) to OldId(304) carry 2020 times, later than the other forged points but older than
  // the points made today.
  for (int i = 300; i < 305; ++i) WriteFakePoint(root, OldId(i), OldCreated(i));
  store.PruneAfter(*point);
  EXPECT_EQ(store.List().size(), kRestorePointsKept);
  EXPECT_FALSE(Exists(root / OldId(5)));
  EXPECT_TRUE(Exists(root / OldId(6)));
}

TEST_F(RestorePointTest, PointsAreRankedByTheInstantTheyWereMadeNotByTheirName) {
  // Made at 11:00 in UTC+09:00 (02:00 UTC); the zone then moved west to UTC-05:00, where
  // 10:00 is 15:00 UTC: the new name sorts before all the others, yet it is the newest.
  for (int i = 0; i < 200; ++i) {
    char id[32], created[40];
    std::snprintf(id, sizeof id, "20261213-11%02d%02d-000", i / 60, i % 60);
    std::snprintf(created, sizeof created, "2026-12-13T11:%02d:%02d+09:00", i / 60, i % 60);
    WriteFakePoint(root, id, created);
  }
  WriteText(game / "Memory.dat", "flags");
  // 10:00 at -05:00 is 15:00 UTC, hours after all of them, though its name "20261213-100000-000"
  // sorts first.
  RestorePointStore west(P(root), [] { return fs::LocalNow{2026, 12, 13, 10, 0, 0, 0, -5 * 60}; });
  const MadeRestorePoint made = west.Make(RestoreAction::CgOn, {P(game / "Memory.dat")});
  ASSERT_EQ(made.outcome, MadeRestorePoint::Outcome::Made);
  EXPECT_EQ(made.point->id, "20261213-100000-000");
  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), kRestorePointsKept);
  EXPECT_EQ(listed.front().id, made.point->id);
  // 201 points: the one at the earliest instant, 02:00:00 UTC, goes, not the one whose name sorts
  // lowest.
  EXPECT_FALSE(Exists(root / "20261213-110000-000")) << "the oldest instant went";
  EXPECT_TRUE(Exists(root / "20261213-110001-000"));
}

TEST_F(RestorePointTest, WithinOneSecondTheMillisecondsRankPointsWhateverTheZone) {
  // Two points of one UTC second, made 300 ms apart in zones 26 hours apart: the later one's
  // name sorts first by date, but it is the older one only by its milliseconds.
  WriteText(game / "Memory.dat", "flags");
  // 00:23:45.100 at +14:00 is 10:23:45.100 UTC on 13 December.
  RestorePointStore east(P(root), [] { return fs::LocalNow{2026, 12, 14, 0, 23, 45, 100, 14 * 60}; });
  // 22:23:45.400 on the 12th at -12:00 is 10:23:45.400 UTC on the 13th: the same UTC second, 300
  // ms later, with a name that sorts before the east one.
  RestorePointStore west(P(root), [] { return fs::LocalNow{2026, 12, 12, 22, 23, 45, 400, -12 * 60}; });
  const MadeRestorePoint first = east.Make(RestoreAction::CgOn, {P(game / "Memory.dat")});
  const MadeRestorePoint second = west.Make(RestoreAction::CgOff, {P(game / "Memory.dat")});
  ASSERT_TRUE(first.point && second.point);
  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), 2u);
  // The west point is newer by its milliseconds and comes first.
  EXPECT_EQ(listed[0].id, second.point->id);
  EXPECT_EQ(listed[1].id, first.point->id);
}

TEST_F(RestorePointTest, ThePointJustMadeIsKeptWhenAllOthersSeemNewer) {
  // The clock was set back: every point in the store comes from a later time.
  for (int i = 0; i < 200; ++i) WriteFakePoint(root, OldId(i), OldCreated(i));
  WriteText(game / "Memory.dat", "flags");
  // 2019 is before every forged point's 2020 instant, so by time alone the new point would be the
  // oldest.
  RestorePointStore earlier(P(root), [] { return fs::LocalNow{2019, 6, 1, 12, 0, 0, 0, 9 * 60}; });
  const MadeRestorePoint made = earlier.Make(RestoreAction::CgOff, {P(game / "Memory.dat")});
  ASSERT_EQ(made.outcome, MadeRestorePoint::Outcome::Made);
  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), kRestorePointsKept);
  // Forged manifests carry no sequence, so they rank before every point this version numbered,
  // whatever their instants.
  EXPECT_EQ(listed.front().id, made.point->id) << "made last, so the newest, whatever its clock said";
  // With 201 points the oldest forged one made room.
  EXPECT_FALSE(Exists(root / OldId(0)));
}

TEST_F(RestorePointTest, AClockSetBackNeverMakesANewPointRemoveTheOneBefore) {
  // 200 points of today, then three commands with the clock at 2020 (a flat battery).
  WriteText(game / "Memory.dat", "flags");
  const int64_t today = static_cast<int64_t>(std::time(nullptr));
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(RestorePointStore(P(root), UtcClock(today + i)).Make(RestoreAction::CgOn, {P(game / "Memory.dat")}));
  std::vector<std::string> late;
  for (int i = 0; i < 3; ++i) {
    const MadeRestorePoint made =
        RestorePointStore(P(root), UtcClock(1577836800 + i)).Make(RestoreAction::CgOff, {P(game / "Memory.dat")});
    ASSERT_TRUE(made.point);
    late.push_back(made.point->id);
  }
  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), kRestorePointsKept);
  // Sequence, not the clock, ranks numbered points: the last of the three late ones comes first,
  // and each later Make removed one of today's points rather than the late one before it.
  EXPECT_EQ(listed[0].id, late[2]);
  EXPECT_EQ(listed[1].id, late[1]);
  EXPECT_EQ(listed[2].id, late[0]);
  // The sequence numbers were handed out one after the other.
  EXPECT_EQ(*listed[0].sequence, *listed[1].sequence + 1);
}

TEST_F(RestorePointTest, AZoneADayOrMoreFromUtcStillMakesARestorablePoint) {
  // glibc takes TZ='ABC-24:30'; the manifest's form has no place for such an offset.
  WriteText(game / "Memory.dat", "flags");
  // The offset is 1470 minutes (+24:30), outside the two-digit hour form the created text allows.
  RestorePointStore farZone(P(root), [] { return fs::LocalNow{2026, 12, 14, 10, 0, 0, 0, 24 * 60 + 30}; });
  const MadeRestorePoint made = farZone.Make(RestoreAction::CgOn, {P(game / "Memory.dat")});
  ASSERT_EQ(made.outcome, MadeRestorePoint::Outcome::Made) << made.failure.reasonUtf8;
  // 10:00 on the 14th minus 24 h 30 min is 09:30 on the 13th, written as UTC so that the manifest
  // parses again.
  EXPECT_EQ(made.point->created, "2026-12-13T09:30:00+00:00");
  const RestorePointListing listing = store.ListAll();
  EXPECT_TRUE(listing.unreadable.empty());
  ASSERT_EQ(listing.points.size(), 1u);
  EXPECT_TRUE(store.Find(made.point->id));
}

TEST_F(RestorePointTest, ARestoreKeepsThePointItRestoresAndItsOwnInAFullStore) {
  // A full store: any further complete point makes Make remove the oldest one it may remove.
  for (int i = 0; i < 200; ++i) WriteFakePoint(root, OldId(i), OldCreated(i));
  WriteText(game / "Data001.dat", "now!");
  std::vector<std::string> made;
  {
    // OldId(0) is the oldest point and would be the first removed were it not named here.
    const RestorePointCommand restore({OldId(0)});
    for (int i = 0; i < 2; ++i) {
      // Each point made while `restore` lives is added to its protected ids, so a later Make
      // cannot remove it; each Make removes the next oldest forged point instead.
      const MadeRestorePoint own = store.Make(RestoreAction::Restore, {P(game / "Data001.dat")});
      ASSERT_EQ(own.outcome, MadeRestorePoint::Outcome::Made);
      made.push_back(own.point->id);
    }
    {
      // A nested command's point is protected by the outer one too, since a made point goes to
      // every live command.
      const RestorePointCommand nested;
      EXPECT_TRUE(store.Make(RestoreAction::Save, {P(game / "Data001.dat")}));
    }
    for (const std::string& id : made) EXPECT_TRUE(Exists(root / id)) << id;
    const std::optional<RestorePoint> chosen = store.Find(OldId(0));
    ASSERT_TRUE(chosen) << "the chosen point outlived the restore's own points";
    // WriteBack without expectations reads the current "now!" as expected, finds it unchanged and
    // writes the four bytes "copy" back.
    EXPECT_EQ(store.WriteBack(*chosen).restored.size(), 1u);
    EXPECT_EQ(ReadText(game / "Data001.dat"), "copy");
  }
  // The two own points, the nested one and OldId(0) are among the 200, not beyond them.
  EXPECT_EQ(store.List().size(), kRestorePointsKept) << "protected points count among the kept";
  // Once the command is over, its points are ranked like any other.
  ASSERT_TRUE(store.Make(RestoreAction::Save, {P(game / "Data001.dat")}));
  EXPECT_EQ(store.List().size(), kRestorePointsKept);
  EXPECT_FALSE(Exists(root / OldId(0)));
  for (const std::string& id : made) EXPECT_TRUE(Exists(root / id)) << id;
}

TEST_F(RestorePointTest, AnUnfinishedPointIsRemovedOnlyOnceOlderThanTheGracePeriod) {
  // Another process is still writing this one: copies, no manifest yet.
  const std::string writing = "20261213-101522-123";
  std::filesystem::create_directories(root / writing);
  WriteText(root / writing / "Data001.dat", "copy");
  // Names that only start like a point's are never the program's.
  const std::vector<std::string> foreign = {"20200101-000000 old saves", "20240101-120000-photos",
                                            "20261213-101522-123-00", "20261313-101522-123", "20261213-101522-12"};
  for (const std::string& name : foreign) std::filesystem::create_directories(root / name);
  WriteText(game / "Memory.dat", "flags");
  const int64_t now = static_cast<int64_t>(std::time(nullptr));

  // A copy of the program may take a few minutes over its copies (a slow or busy disk): its
  // folder is left alone for 10 minutes. The times are fixed here, not taken from the
  // constant, so that a shorter grace period fails this test.
  EXPECT_EQ(kUnfinishedGraceSeconds, 10 * 60);
  // Each store's clock runs ahead of the real time, so the unfinished folder looks 1, 5 and 9
  // minutes old.
  for (const int64_t minutes : {1, 5, 9}) {
    ASSERT_TRUE(RestorePointStore(P(root), UtcClock(now + minutes * 60))
                    .Make(RestoreAction::CgOn, {P(game / "Memory.dat")}));
    EXPECT_TRUE(Exists(root / writing / "Data001.dat")) << minutes << " minutes: younger than the grace period";
  }
  // A clock a day behind makes the folder look from the future, and that never counts as old.
  ASSERT_TRUE(RestorePointStore(P(root), UtcClock(now - 24 * 3600)).Make(RestoreAction::CgOn, {P(game / "Memory.dat")}));
  EXPECT_TRUE(Exists(root / writing / "Data001.dat")) << "a clock gone back makes nothing old";
  ASSERT_TRUE(RestorePointStore(P(root), UtcClock(now + 11 * 60)).Make(RestoreAction::CgOn, {P(game / "Memory.dat")}));
  EXPECT_FALSE(Exists(root / writing)) << "older than the grace period: a crash";
  for (const std::string& name : foreign) EXPECT_TRUE(Exists(root / name)) << name;
  // The five points made here: three in the grace period, the one a day back, the one after it.
  EXPECT_EQ(store.List().size(), 5u);
}

TEST_F(RestorePointTest, AManifestThisVersionCannotReadIsKeptUncountedAndListedAsUnreadable) {
  // A valid manifest in every way but an action this version does not know.
  WriteFakePoint(root, OldId(0), OldCreated(0), "future-action");
  for (int i = 1; i <= 200; ++i) WriteFakePoint(root, OldId(i), OldCreated(i));
  WriteText(game / "Memory.dat", "flags");
  // The clock a day ahead keeps the new point clear of the grace period of any folder made just
  // now.
  RestorePointStore late(P(root), UtcClock(static_cast<int64_t>(std::time(nullptr)) + 24 * 3600));
  ASSERT_TRUE(late.Make(RestoreAction::CgOn, {P(game / "Memory.dat")}));

  const RestorePointListing listing = store.ListAll();
  EXPECT_TRUE(listing.readable);
  // 200 readable forged points plus the new one are 201, so one readable point went, while the
  // unreadable one was not counted.
  EXPECT_EQ(listing.points.size(), kRestorePointsKept);
  EXPECT_EQ(listing.unreadable, std::vector<std::string>{OldId(0)});
  EXPECT_TRUE(Exists(root / OldId(0) / "Data001.dat"));
  // The oldest readable point, OldId(1), went rather than OldId(0) before it.
  EXPECT_FALSE(Exists(root / OldId(1))) << "the oldest readable point made room";
  // A point ListAll names as unreadable cannot be found for restoring either.
  EXPECT_FALSE(store.Find(OldId(0)));
}

TEST_F(RestorePointTest, ForgedManifestsAreNeitherOfferedNorRemoved) {
  const base::Path file = game / "Data001.dat";
  const nlohmann::json good = FakeManifest(file);
  // Each case is the good manifest with one key replaced, so one change must be enough to refuse
  // it.
  const auto with = [&](const char* key, const nlohmann::json& value) {
    nlohmann::json m = good;
    m[key] = value;
    return m.dump();
  };
  const auto withFile = [&](const char* key, const nlohmann::json& value) {
    nlohmann::json m = good;
    m["files"][0][key] = value;
    return m.dump();
  };
  nlohmann::json twice = good;
  // The same file listed twice, under the same copy name.
  twice["files"].push_back(good["files"][0]);
  nlohmann::json sameCopy = good;
  sameCopy["files"].push_back(good["files"][0]);
  // Two paths sharing one copy name.
  sameCopy["files"][1]["path"] = (game / "Data002.dat").u8string();
  // 100,000 nested arrays, to be refused without recursing through all of them.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"files null", with("files", nullptr)},
      {"files object", with("files", nlohmann::json::object())},
      {"files empty", with("files", nlohmann::json::array())},
      {"same path twice", twice.dump()},
      {"same copy twice", sameCopy.dump()},
      {"negative size", withFile("size", -1)},
      {"fractional size", withFile("size", 12.9)},
      {"huge float size", R"({"created":"2020-01-01T00:00:00+09:00","action":"save","version":"0.16a",)"
                          R"("files":[{"path":")" + file.generic_u8string() + R"(","size":1e300,"copy":"Data001.dat"}]})"},
      {"size past int64", withFile("size", 9223372036854775808ULL)},
      {"size as text", withFile("size", "4")},
      {"relative path", withFile("path", "Data001.dat")},
      {"copy outside", withFile("copy", "../Data001.dat")},
      {"copy is the manifest", withFile("copy", kManifestName)},
      {"unknown action", with("action", "save-all")},
      {"no real date", with("created", "2020-02-30T00:00:00+09:00")},
      {"no offset", with("created", "2020-01-01T00:00:00")},
      {"version a number", with("version", 16)},
      {"an array", "[" + good.dump() + "]"},
      {"deep nesting", deep},
      {"oversized", good.dump() + std::string(kMaxManifestBytes, ' ')},
  };
  ASSERT_TRUE(ParseManifest(OldId(0), good.dump())) << "the cases differ from a good manifest in one way";
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    // Every case gets its own folder with a copy of 4 bytes, so only its manifest differs.
    const std::string id = OldId(int(i));
    std::filesystem::create_directories(root / id);
    WriteText(root / id / "Data001.dat", "copy");
    WriteText(root / id / kManifestName, cases[i].second);
    EXPECT_FALSE(ParseManifest(id, cases[i].second));
    EXPECT_FALSE(store.Find(id));
  }
  WriteText(file, "save");
  RestorePointStore late(P(root), UtcClock(static_cast<int64_t>(std::time(nullptr)) + 24 * 3600));
  // A Make whose pruning and grace pass have run over all the forged folders.
  ASSERT_TRUE(late.Make(RestoreAction::Save, {P(file)}));
  const RestorePointListing listing = store.ListAll();
  EXPECT_EQ(listing.points.size(), 1u);
  // Each forged case is reported as unreadable, and only the new point is complete.
  EXPECT_EQ(listing.unreadable.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(Exists(root / OldId(int(i)) / "Data001.dat")) << cases[i].first;
}

TEST_F(RestorePointTest, MakeWantsFullPathsAndMakesNoPointOfNothing) {
  // A relative path is refused, and the failure names it as given.
  const MadeRestorePoint relative = store.Make(RestoreAction::CgOn, {base::PathFromAscii("Memory.dat")});
  EXPECT_EQ(relative.outcome, MadeRestorePoint::Outcome::Failed);
  EXPECT_EQ(relative.failure.path, base::PathFromAscii("Memory.dat"));
  // Gone.dat does not exist and `game` is a folder, so there is nothing to keep: no failure, the
  // outcome converts to true.
  const MadeRestorePoint nothing = store.Make(RestoreAction::Restore, {P(game / "Gone.dat"), P(game)});
  EXPECT_EQ(nothing.outcome, MadeRestorePoint::Outcome::NothingToKeep);
  EXPECT_TRUE(nothing);
  EXPECT_FALSE(nothing.point);
  EXPECT_FALSE(Exists(root)) << "not even the folder";
#ifndef _WIN32
  // A byte sequence that is no UTF-8, so it cannot go into the manifest as UTF-8.
  const std::string notUtf8 = P(game) + "/\xff.dat";
  WriteText(notUtf8, "save");
  EXPECT_EQ(store.Make(RestoreAction::Save, {notUtf8}).outcome, MadeRestorePoint::Outcome::Failed);
  // The refusal came before the store's folder was created.
  EXPECT_FALSE(Exists(root)) << "nothing half made";
#endif
}

TEST_F(RestorePointTest, BytesNoLongerOnDiskAreKeptAsTheirFilesCopy) {
  // The game has overwritten the save; the window still has the bytes it showed.
  WriteText(game / "Data001.dat", "new!");
  // The disk holds "new!"; the point keeps the three bytes the caller hands in, under the file's
  // real path.
  const MadeRestorePoint made = store.MakeFromBytes(RestoreAction::GameWrite, {{P(game / "Data001.dat"), "old"}});
  ASSERT_EQ(made.outcome, MadeRestorePoint::Outcome::Made) << made.failure.reasonUtf8;
  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].action, RestoreAction::GameWrite);
  ASSERT_EQ(listed[0].files.size(), 1u);
  EXPECT_EQ(listed[0].files[0].path, P(game / "Data001.dat"));
  EXPECT_EQ(store.ReadCopy(listed[0], listed[0].files[0]), "old");
  EXPECT_EQ(ReadText(game / "Data001.dat"), "new!");

  // A relative path is refused here as in Make.
  EXPECT_EQ(store.MakeFromBytes(RestoreAction::GameWrite, {{base::PathFromAscii("Data001.dat"), "x"}}).outcome,
            MadeRestorePoint::Outcome::Failed);
  // Two byte strings for one path would need one copy name for both, so the point is refused.
  EXPECT_EQ(store.MakeFromBytes(RestoreAction::GameWrite, {{P(game / "a"), "x"}, {P(game / "a"), "y"}}).outcome,
            MadeRestorePoint::Outcome::Failed);
  // An empty list makes no point, like Make with nothing to keep.
  EXPECT_EQ(store.MakeFromBytes(RestoreAction::GameWrite, {}).outcome, MadeRestorePoint::Outcome::NothingToKeep);
  // None of the refused calls left a point behind.
  EXPECT_EQ(store.List().size(), 1u);
}

TEST_F(RestorePointTest, WriteBackRefusesAReadOnlyFile) {
  WriteText(game / "Data001.dat", "save");
  const std::optional<RestorePoint> point = store.Make(RestoreAction::Save, {P(game / "Data001.dat")}).point;
  ASSERT_TRUE(point);
  WriteText(game / "Data001.dat", "new!");
  // The owner may now only read the file.
  std::filesystem::permissions(game / "Data001.dat", std::filesystem::perms::owner_read);
#ifndef _WIN32
  // A process that may write it anyway (one run with full rights) cannot show the refusal.
  if (::access((game / "Data001.dat").c_str(), W_OK) == 0) GTEST_SKIP() << "this process may write read-only files";
#endif
  const RestorePointStore::WriteBackOutcome outcome = store.WriteBack(*point);
  EXPECT_TRUE(outcome.restored.empty());
  ASSERT_EQ(outcome.failed.size(), 1u);
  EXPECT_EQ(outcome.failed[0].kind, BackupFailure::Kind::ReadOnly);
  EXPECT_EQ(outcome.failed[0].path, P(game / "Data001.dat"));
  // The refused file keeps its current bytes.
  EXPECT_EQ(ReadText(game / "Data001.dat"), "new!");
}

#ifndef _WIN32
TEST_F(RestorePointTest, WriteBackGoesThroughASymbolicLink) {
  std::filesystem::create_directories(dir / "real");
  WriteText(dir / "real" / "Data001.dat", "save");
  // The game path is a symbolic link to the real file; Make reads through it.
  std::filesystem::create_symlink(dir / "real" / "Data001.dat", game / "Data001.dat");
  const std::optional<RestorePoint> point = store.Make(RestoreAction::Save, {P(game / "Data001.dat")}).point;
  ASSERT_TRUE(point);
  WriteText(dir / "real" / "Data001.dat", "new!");
  // The restore writes through the link into its target.
  EXPECT_EQ(store.WriteBack(*point).restored.size(), 1u);
  // The link itself stays a link and is not replaced by a plain file.
  EXPECT_TRUE(std::filesystem::is_symlink(game / "Data001.dat"));
  EXPECT_EQ(ReadText(dir / "real" / "Data001.dat"), "save");
}

TEST_F(RestorePointTest, AFolderThatIsALinkIsNeitherListedNorFoundNorRemoved) {
  // A complete point outside the store that a link will make look like one of its own.
  WriteFakePoint(dir / "elsewhere", OldId(0));
  std::filesystem::create_directories(dir / "elsewhere" / OldId(1));  // would look unfinished
  WriteText(dir / "elsewhere" / OldId(1) / "keep.txt", "mine");
  std::filesystem::create_directories(root);
  for (int i = 0; i < 2; ++i)
    std::filesystem::create_directory_symlink(dir / "elsewhere" / OldId(i), root / OldId(i));
  EXPECT_FALSE(store.Find(OldId(0)));
  const RestorePointListing before = store.ListAll();
  EXPECT_TRUE(before.points.empty());
  EXPECT_TRUE(before.unreadable.empty());

  WriteText(game / "Memory.dat", "flags");
  RestorePointStore late(P(root), UtcClock(static_cast<int64_t>(std::time(nullptr)) + 24 * 3600));
  // A day ahead, OldId(1) would be past the grace period were it a real unfinished folder.
  ASSERT_TRUE(late.Make(RestoreAction::CgOn, {P(game / "Memory.dat")}));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::filesystem::is_symlink(root / OldId(i)));
  // Neither the linked complete point nor the linked unfinished one lost anything.
  EXPECT_TRUE(Exists(dir / "elsewhere" / OldId(0) / kManifestName));
  EXPECT_TRUE(Exists(dir / "elsewhere" / OldId(1) / "keep.txt"));
}
#endif

TEST_F(RestorePointTest, UnfinishedOrForgedRestorePointsAreNeverOffered) {
  // Folders with valid names: one without a manifest, then a cut-off manifest, then one whose
  // `created` is no time and whose copy lies outside its folder.
  std::filesystem::create_directories(root / "20261213-101522-123");  // no manifest: a crash
  std::filesystem::create_directories(root / "20261213-101522-124");
  WriteText(root / "20261213-101522-124" / kManifestName, R"({"created":"x","action":"save",)");
  std::filesystem::create_directories(root / "20261213-101522-125");
  WriteText(root / "20261213-101522-125" / kManifestName,
            R"({"created":"x","action":"save","version":"0.16a","files":[{"path":"a","size":1,"copy":"../x"}]})");
  EXPECT_TRUE(store.List().empty());
  EXPECT_FALSE(store.Find("20261213-101522-123"));
  // A name with a leading "../" is no id, so nothing outside the store is looked for.
  EXPECT_FALSE(store.Find("../20261213-101522-123"));
}

TEST_F(RestorePointTest, WriteBackBringsEveryByteBackAndRecreatesAGoneFile) {
  // 14 bytes with a NUL inside, which a text-based copy would cut short.
  WriteText(game / "Data002.dat", std::string("original\0bytes", 14));
  WriteText(game / "PlayList.dat", "list");
  const std::optional<RestorePoint> point =
      store.Make(RestoreAction::SaveAs, {P(game / "Data002.dat"), P(game / "PlayList.dat")}).point;
  ASSERT_TRUE(point);
  WriteText(game / "Data002.dat", "overwritten by mistake");
  // The removed file must be created anew from its copy.
  std::filesystem::remove(game / "PlayList.dat");

  const RestorePointStore::WriteBackOutcome outcome = store.WriteBack(*point);
  EXPECT_TRUE(outcome.failed.empty());
  EXPECT_EQ(outcome.restored.size(), 2u);
  // All 14 bytes are back, the NUL included.
  EXPECT_EQ(ReadText(game / "Data002.dat"), std::string("original\0bytes", 14));
  EXPECT_EQ(ReadText(game / "PlayList.dat"), "list");
}

TEST_F(RestorePointTest, NothingLargerThanAGameFileIsReadIntoAPoint) {
  {
    std::FILE* f = std::fopen((game / "PlayList.dat").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Writing one byte at offset kMaxKeptFileBytes gives a file of kMaxKeptFileBytes + 1 bytes
    // without writing the bytes before it.
    std::fseek(f, static_cast<long>(kMaxKeptFileBytes), SEEK_SET);  // sparse: one byte past the bound
    std::fputc('x', f);
    std::fclose(f);
  }
  const MadeRestorePoint made = store.Make(RestoreAction::Save, {P(game / "PlayList.dat")});
  // The file is too big to keep, so the whole Make fails and no point appears.
  EXPECT_EQ(made.outcome, MadeRestorePoint::Outcome::Failed);
  EXPECT_TRUE(store.List().empty());
}

#ifndef _WIN32
TEST_F(RestorePointTest, APointThatNamesADeviceIsNeverWrittenBack) {
  // An older version recorded `fbedit set /dev/stdin < Data001.dat` by that name: restoring
  // it would write the save's bytes into whatever the restoring command's input is.
  std::filesystem::create_directories(root / OldId(1));
  WriteText(root / OldId(1) / "stdin", "save");
  nlohmann::json manifest = FakeManifest(game / "x");
  // The manifest names a device as the file's path.
  manifest["files"] = {{{"path", "/dev/stdin"}, {"size", 4}, {"copy", "stdin"}}};
  WriteText(root / OldId(1) / kManifestName, manifest.dump());
  const std::optional<RestorePoint> point = store.Find(OldId(1));
  ASSERT_TRUE(point);
  const RestorePointStore::WriteBackOutcome outcome = store.WriteBack(*point);
  EXPECT_TRUE(outcome.restored.empty());
  ASSERT_EQ(outcome.failed.size(), 1u);
  // The path is refused because it is no regular file, so no byte goes to it.
  EXPECT_EQ(outcome.failed[0].reasonUtf8, "it is not a regular file");
}
#endif

TEST_F(RestorePointTest, WriteBackNamesWhatItCouldNotRestore) {
  WriteText(game / "Data002.dat", "save");
  WriteText(game / "PlayList.dat", "list");
  const std::optional<RestorePoint> point =
      store.Make(RestoreAction::SaveAs, {P(game / "Data002.dat"), P(game / "PlayList.dat")}).point;
  ASSERT_TRUE(point);
  // The copy now holds 12 bytes where 4 were recorded.
  WriteText(root / point->id / "Data002.dat", "damaged copy");  // another size than recorded
  // The game file changed since it was kept; without `expected` WriteBack reads this state as the
  // one it expects.
  WriteText(game / "PlayList.dat", "changed");

  const RestorePointStore::WriteBackOutcome outcome = store.WriteBack(*point);
  ASSERT_EQ(outcome.failed.size(), 1u);
  // The damaged copy stops only its own file; the next file is still tried.
  EXPECT_EQ(outcome.failed[0].path, P(game / "Data002.dat"));  // the file that did not come back
  EXPECT_EQ(outcome.failed[0].kind, BackupFailure::Kind::CopyDamaged);
  ASSERT_EQ(outcome.restored.size(), 1u);
  EXPECT_EQ(outcome.restored[0], P(game / "PlayList.dat"));
  // The file whose copy was damaged keeps its bytes on disk.
  EXPECT_EQ(ReadText(game / "Data002.dat"), "save");
  // The second file was written back despite the first one's failure.
  EXPECT_EQ(ReadText(game / "PlayList.dat"), "list");
}

TEST_F(RestorePointTest, ASavesCopyTellsItsGameDateAndFirstCharacter) {
  testsupport::SampleSave sample = testsupport::DefaultSampleSave();
  sample.world.year = 2;  // shown as 3
  sample.world.month = 4;
  sample.world.day = 15;
  // A save built from a sample description, so its date and first name are known.
  testsupport::WriteBytes(game / "Data003.dat", testsupport::SaveBytes(sample));
  WriteText(game / "PlayList.dat", "list");
  const std::optional<RestorePoint> point =
      store.Make(RestoreAction::SaveAs, {P(game / "Data003.dat"), P(game / "PlayList.dat")}).point;
  ASSERT_TRUE(point);
  // The summary is read from the copy in the point, not from the game folder.
  const std::optional<SavedGameSummary> save = SummarizeCopy(store, *point, point->files[0]);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->year, 3);
  EXPECT_EQ(save->month, 4);
  EXPECT_EQ(save->day, 15);
  // The name is compared as Shift-JIS bytes, the form the summary keeps.
  EXPECT_EQ(save->firstNameSjis, base::SjisFromUtf8(sample.characters[0].nameUtf8));
  // PlayList.dat is no save, so it gives no summary.
  EXPECT_FALSE(SummarizeCopy(store, *point, point->files[1]));
}

TEST(RestorePointRoot, TheEnvironmentChoosesTheFolder) {
  TempDir dir;
  // The variable names the store's folder outright.
  SetEnv("FB_EDIT_BACKUP_DIR", (dir / "chosen").string().c_str());
  const std::optional<RestorePointStore> store = RestorePointStore::AtDefaultRoot();
  // Removed straight away so that later stores and tests see the default folders.
  SetEnv("FB_EDIT_BACKUP_DIR", nullptr);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Root(), P(dir / "chosen"));
#ifndef _WIN32
  SetEnv("XDG_STATE_HOME", "/state");
  // Without the first variable, XDG_STATE_HOME plus "fbedit/backups" is the root.
  EXPECT_EQ(RestorePointStore::AtDefaultRoot()->Root(), "/state/fbedit/backups");
  SetEnv("XDG_STATE_HOME", nullptr);
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    // Without either variable, the folder lies under HOME in ".local/state/fbedit/backups".
    EXPECT_EQ(RestorePointStore::AtDefaultRoot()->Root(), std::string(home) + "/.local/state/fbedit/backups");
  }
#else
  const std::optional<RestorePointStore> local = RestorePointStore::AtDefaultRoot();
  ASSERT_TRUE(local);
  // On Windows the root ends in a "FB_EDIT\backups" folder under a base the test does not fix.
  EXPECT_NE(local->Root().find(L"\\FB_EDIT\\backups"), std::wstring::npos);
#endif
}

}  // namespace
}  // namespace datafiles
