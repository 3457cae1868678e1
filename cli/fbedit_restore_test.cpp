// fbedit backups and restore (and cg keeping its restore point), run in-process on real temporary files.
#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/text_encoding.h"
#include "cli/fbedit_commands.h"
#include "cli/fbedit_test_support.h"
#include "datafiles/guarded_write.h"
#include "datafiles/character_fields.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

// Runs cg on, checks the listing in both forms, restores the point, and then restores the point
// that the restore itself made. Each step is compared byte for byte.
TEST(FbeditBackups, CgKeepsARestorePointThatRestoreBringsBackAndThatRestoreCanUndo) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  ASSERT_EQ(Fbedit("cg", "on", file).code, 0);
  // allOn keeps the bytes after cg on, which the restore of the restore must bring back at the
  // end.
  const std::vector<uint8_t> allOn = ReadBytes(file);

  const Result listed = Fbedit("backups", "--json");
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_TRUE(listed.json);
  const auto points = nlohmann::json::parse(listed.out);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]["action"], "cg-on");
  ASSERT_EQ(points[0]["files"].size(), 1u);
  EXPECT_EQ(Arg(points[0]["files"][0]["path"].get<std::string>()), file.native());
  // The size recorded is the file's size before cg wrote: 1300 bytes, as written above.
  EXPECT_EQ(points[0]["files"][0]["size"], 1300);
  const std::string id = points[0]["id"];

  const Result text = Fbedit("backups");
  EXPECT_EQ(text.code, 0);
  EXPECT_FALSE(text.json);
  // The text listing puts two spaces after each id, before its creation time and action.
  EXPECT_NE(text.out.find(id + "  "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("cg-on"), std::string::npos) << text.out;

  const Result restored = Fbedit("restore", id);
  ASSERT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(restored.out, "restored " + file.u8string() + "\n");
  EXPECT_EQ(ReadBytes(file), original);

  // The restore kept what it overwrote: restoring that brings the flags back.
  const auto after = nlohmann::json::parse(Fbedit("backups", "--json").out);
  // The restore made a point of its own, holding the bytes it overwrote. Being the newest, it is
  // listed first, with action "restore".
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["action"], "restore");
  ASSERT_EQ(Fbedit("restore", after[0]["id"].get<std::string>()).code, 0);
  EXPECT_EQ(ReadBytes(file), allOn);
}

TEST(FbeditBackups, WithoutARestorePointNothingIsWrittenUnlessAskedTo) {
  TempDir dir;
  // A plain file at the store's path keeps the store from being made, so no restore point can be.
  WriteBytes(dir / "backups", {1, 2, 3});  // a file where the folder should be
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);

  // Refused before writing: exit 1, nothing on standard output, and a message that names
  // --no-backup as the way past it.
  const Result refused = Fbedit("cg", "on", file);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("cannot make a restore point"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--no-backup"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(file), original);

  // The same command with --no-backup writes, though the store still cannot be made.
  const Result forced = Fbedit("cg", "--no-backup", "on", file);
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(ReadBytes(file), original);

  const Result unknown = Fbedit("restore", "20261213-101522-123");
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err, "fbedit: 20261213-101522-123: no such restore point\n");
}

// A folder named writer.lock in the store: the lock is named with why it cannot be taken (not
// "another FB_EDIT is writing"), and --no-backup writes with the lock beside the file.
TEST(FbeditBackups, ALockThatCannotBeTakenIsNamedAndNoBackupWritesBesideTheFile) {
  TempDir dir;
  // A folder, not a lock file, stands at writer.lock inside the store.
  std::filesystem::create_directories(dir / "backups" / "writer.lock");
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);

  const Result refused = Fbedit("cg", "on", file);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("writer.lock cannot be taken: a folder of that name stands in its place"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("is writing"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(file), original);

  const Result forced = Fbedit("cg", "--no-backup", "on", file);
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(ReadBytes(file), original);
  // With --no-backup, the lock is taken beside the file, and a regular file named writer.lock is
  // found in dir afterwards.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "writer.lock"));
}

// After a write that went wrong, the restore point that keeps the bytes before is named by its
// id, or said not to exist.
TEST(FbeditBackups, AFailedWriteNamesItsRestorePointOrSaysThereIsNone) {
  // One outcome is reused for each failing status. Its point is cleared first, so each status is
  // checked both with no point and with a point that has only an id.
  datafiles::OverwriteOutcome outcome;
  for (const datafiles::OverwriteStatus status :
       {datafiles::OverwriteStatus::WriteFailed, datafiles::OverwriteStatus::ChangedAfterWrite,
        datafiles::OverwriteStatus::ReplacedAfterWrite}) {
    SCOPED_TRACE(static_cast<int>(status));
    outcome.status = status;
    outcome.point.reset();
    std::ostringstream none;
    // Each of these statuses gives exit 1 when there is no point.
    EXPECT_EQ(fbedit::ReportWriteOutcome(outcome, base::PathFromAscii("/game/Data001.dat"), none), 1);
    EXPECT_NE(none.str().find("no restore point was made"), std::string::npos) << none.str();
    EXPECT_EQ(none.str().find("in the restore point"), std::string::npos) << none.str();
    outcome.point = datafiles::RestorePoint{};
    outcome.point->id = "20261213-101522-123";
    std::ostringstream named;
    fbedit::ReportWriteOutcome(outcome, base::PathFromAscii("/game/Data001.dat"), named);
    EXPECT_NE(named.str().find("restore point 20261213-101522-123"), std::string::npos) << named.str();
  }
}

// ---- Restore points written by hand: a full store, odd folders, forged manifests ---------

TEST(FbeditRestore, TheOldestOfAFullStoreIsRestoredAndKeptBesideTheRestoresOwnPoint) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WriteBytes(file, MemoryWithoutFlagValues(1300));
  std::vector<std::string> ids;
  // 200 points are written by hand, each holding a file whose text is "copy i". ids[0] is taken as
  // the oldest and is restored below.
  for (int i = 0; i < 200; ++i) {
    ids.push_back(PointId("20200101", i));
    WritePoint(dir / "backups", ids.back(), PointCreated("2020-01-01", i), file, "copy " + std::to_string(i));
  }

  const Result r = Fbedit("restore", ids[0]);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "restored " + file.u8string() + "\n");
  EXPECT_EQ(testsupport::ReadText(file), "copy 0");
  const Listed listed = ListPoints();
  // The count is still 200 after the restore added its own point, so one other point was removed.
  // That is ids[1], while the chosen ids[0] survives.
  EXPECT_EQ(listed.ids.size(), 200u);
  ASSERT_FALSE(listed.actions.empty());
  EXPECT_EQ(listed.actions.front(), "restore");
  EXPECT_TRUE(Contains(listed.ids, ids[0])) << "the chosen point survives its own restore";
  EXPECT_FALSE(Contains(listed.ids, ids[1])) << "the oldest of the others made room";
}

TEST(FbeditBackups, ACommandKeepsItsPointInAStoreOfLaterNames) {
  // The clock was corrected back: 200 points seem to come from the future.
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  // Every hand-made point is dated 2099, later than the point cg is about to make.
  for (int i = 0; i < 200; ++i)
    WritePoint(dir / "backups", PointId("20991231", i), PointCreated("2099-12-31", i), file, "future");

  const Result r = Fbedit("cg", "off", file);
  EXPECT_EQ(r.code, 0) << r.err;
  const Listed listed = ListPoints();
  // Still 200 after cg added one, yet the point removed is not cg's own. It is found by its action
  // "cg-off" and must hold the bytes from before cg.
  EXPECT_EQ(listed.ids.size(), 200u);
  const auto made = std::find(listed.actions.begin(), listed.actions.end(), "cg-off");
  ASSERT_NE(made, listed.actions.end()) << "the point cg made is gone";
  // ids and actions are parallel lists, so the action's position gives the point's id.
  const std::string id = listed.ids[size_t(made - listed.actions.begin())];
  EXPECT_EQ(ReadBytes(dir / "backups" / id / "Memory.dat"), original);
}

TEST(FbeditBackups, ARelativeFileIsKeptAndRestoredByItsFullPath) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  fsys::create_directories(dir / "game");
  const Path file = dir / "game" / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  {
    InFolder game(dir / "game");
    // Run from the game folder with a relative name. The point records the full path, as the
    // listing below shows.
    const Result r = Fbedit("cg", "on", "Memory.dat");
    EXPECT_EQ(r.code, 0) << r.err;
    const Result missing = Fbedit("cg", "on", "Other.dat");
    // A missing file is named in the error exactly as typed, not made absolute.
    EXPECT_EQ(missing.err, "fbedit: Other.dat: ファイルが開けません\n") << "named as given";
  }
  const auto points = nlohmann::json::parse(Fbedit("backups", "--json").out);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(Arg(points[0]["files"][0]["path"].get<std::string>()), file.native());

  // Restoring from another folder that has its own Memory.dat writes to the recorded full path and
  // leaves that bystander untouched.
  InFolder elsewhere(dir.path());
  const std::vector<uint8_t> bystander = {1, 2, 3};
  WriteBytes(dir / "Memory.dat", bystander);
  const Result restored = Fbedit("restore", points[0]["id"].get<std::string>());
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(ReadBytes(file), original);
  EXPECT_EQ(ReadBytes(dir / "Memory.dat"), bystander);
}

TEST(FbeditBackups, FoldersThatAreNotPointsOfThisVersionAreNeverRemoved) {
  TempDir dir;
  const Path backups = dir / "backups";
  SetBackupDir(backups);
  const Path file = dir / "Memory.dat";
  WriteBytes(file, MemoryWithoutFlagValues(1300));
  // Names close to a point id such as 20200101-000001-000 but different in form: a space and
  // words, a word as the last part, a fourth part, and month 13.
  const std::vector<std::string> foreign = {"20200101-000000 old saves", "20240101-120000-photos",
                                            "20200101-000000-000-1", "20201301-000000-000"};
  for (const std::string& name : foreign) {
    fsys::create_directories(backups / name);
    testsupport::WriteText(backups / name / "keep.txt", "mine");
  }
  // Complete points this version cannot read: a newer version's action, a hand edit.
  WritePoint(backups, "20200101-000001-000", "2020-01-01T00:00:01+09:00", file, "copy", "future-action");
  fsys::create_directories(backups / "20200101-000002-000");
  testsupport::WriteText(backups / "20200101-000002-000" / datafiles::kManifestName,
                         R"({"created":"2020-01-01T00:00:02+09:00","action":"save","version":"0.16a","files":"x"})");

  ASSERT_EQ(Fbedit("cg", "on", file).code, 0);
  for (const std::string& name : foreign) EXPECT_TRUE(fsys::exists(backups / name / "keep.txt")) << name;
  EXPECT_TRUE(fsys::exists(backups / "20200101-000001-000" / "Memory.dat"));
  EXPECT_TRUE(fsys::exists(backups / "20200101-000002-000" / datafiles::kManifestName));

  const Listed listed = ListPoints();
  EXPECT_EQ(listed.ids.size(), 1u);
  // Only cg's point is readable; the two others are listed as unreadable, the later id first.
  EXPECT_EQ(listed.unreadable, (std::vector<std::string>{"20200101-000002-000", "20200101-000001-000"}));
  const Result text = Fbedit("backups");
  EXPECT_EQ(text.code, 0);
  EXPECT_NE(text.out.find("20200101-000001-000  (unreadable manifest)\n"), std::string::npos) << text.out;
  // The foreign folders appear nowhere in the text listing.
  EXPECT_EQ(text.out.find("old saves"), std::string::npos) << text.out;
}

TEST(FbeditRestore, ForgedOrEmptyManifestsAreNoRestorePoints) {
  TempDir dir;
  const Path backups = dir / "backups";
  SetBackupDir(backups);
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);
  // start is a whole manifest up to the value of "files", which each forged case completes.
  const std::string start = R"({"created":"2020-01-01T00:00:00+09:00","action":"save","version":"0.16a","files":)";
  const std::string entry =
      nlohmann::json({{"path", file.u8string()}, {"size", 4}, {"copy", "Memory.dat"}}).dump();
  // Five forgeries: files as null, as an object, or as an empty array; the same entry twice; and a
  // sound manifest padded with 2 << 20 = 2,097,152 spaces.
  const std::vector<std::string> forged = {start + "null}", start + "{}}", start + "[]}",
                                           start + "[" + entry + "," + entry + "]}",
                                           start + "[" + entry + "]}" + std::string(2 << 20, ' ')};
  for (size_t i = 0; i < forged.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string id = PointId("20200101", int(i));
    fsys::create_directories(backups / id);
    testsupport::WriteText(backups / id / "Memory.dat", "copy");
    testsupport::WriteText(backups / id / datafiles::kManifestName, forged[i]);
    const Result r = Fbedit("restore", id);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // Each is refused with the same message as an id that does not exist, and the file keeps its
    // bytes.
    EXPECT_EQ(r.err, "fbedit: " + id + ": no such restore point\n");
    EXPECT_EQ(ReadBytes(file), original);
  }
  EXPECT_TRUE(ListPoints().ids.empty());
  // With no forgery listed, cg still works, and afterwards every forged folder is still there.
  ASSERT_EQ(Fbedit("cg", "on", file).code, 0) << "junk in the store stops no command";
  for (size_t i = 0; i < forged.size(); ++i) EXPECT_TRUE(fsys::exists(backups / PointId("20200101", int(i))));
}

TEST(FbeditRestore, AFileThatHasGoneIsRecreatedWithoutAnEmptyPoint) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  // The point's file does not exist when the restore runs.
  WritePoint(dir / "backups", "20200101-000000-000", "2020-01-01T00:00:00+09:00", file, "copy");
  const Result r = Fbedit("restore", "20200101-000000-000");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(testsupport::ReadText(file), "copy");
  // Only the hand-made point remains: with no file to keep, the restore made no point of its own.
  EXPECT_EQ(ListPoints().ids, (std::vector<std::string>{"20200101-000000-000"})) << "nothing was there to keep";
}

TEST(FbeditRestore, RefusesAReadOnlyFileAndSaysSo) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WritePoint(dir / "backups", "20200101-000000-000", "2020-01-01T00:00:00+09:00", file, "copy");
  WriteBytes(file, {1, 2, 3});
  MakeReadOnly(file);
  // Skipped where this process could write the read-only file anyway, since then no refusal would
  // come.
  if (MayWriteReadOnly(file)) GTEST_SKIP() << "this process may write read-only files";
  const Result r = Fbedit("restore", "20200101-000000-000");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fbedit: " + file.u8string() + ": the file is read-only\n");
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(FbeditBackups, AnUnreadableStoreIsAnError) {
  TempDir dir;
  WriteBytes(dir / "backups", {1, 2, 3});  // a file where the folder should be
  SetBackupDir(dir / "backups");
  // With a plain file as the store, both text and JSON listing fail with exit 1, the same message
  // on err, and nothing on out.
  for (const Result& r : {Fbedit("backups"), Fbedit("backups", "--json")}) {
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fbedit: " + (dir / "backups").u8string() + ": the restore points cannot be read\n");
  }
  // A store folder not yet made is just empty: exit 0 and the "No restore points" line.
  SetBackupDir(dir / "not yet made");
  const Result empty = Fbedit("backups");
  EXPECT_EQ(empty.code, 0) << empty.err;
  EXPECT_NE(empty.out.find("No restore points"), std::string::npos);
}

#ifndef _WIN32
TEST(FbeditRestore, WritesThroughASymbolicLink) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  fsys::create_directories(dir / "real");
  const Path target = dir / "real" / "Memory.dat";
  const Path link = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(target, original);
  // cg is run on the link. The restore below must write through to the target while the link stays
  // a link.
  fsys::create_symlink(target, link);
  ASSERT_EQ(Fbedit("cg", "on", link).code, 0);
  ASSERT_NE(ReadBytes(target), original);

  const Result r = Fbedit("restore", ListPoints().ids.at(0));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fsys::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(ReadBytes(target), original);
}

TEST(FbeditBackups, ALinkedPointFolderIsNotOurs) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WriteBytes(file, {1, 2, 3});
  WritePoint(dir / "elsewhere", "20200101-000000-000", "2020-01-01T00:00:00+09:00", file, "copy");
  fsys::create_directories(dir / "backups");
  // The point folder in the store is a symbolic link to a complete point elsewhere. Restore
  // refuses it, and the listing does not count it.
  fsys::create_directory_symlink(dir / "elsewhere" / "20200101-000000-000", dir / "backups" / "20200101-000000-000");
  const Result r = Fbedit("restore", "20200101-000000-000");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(ListPoints().ids.empty());
}

TEST(FbeditBackups, PathsReachTheTerminalCleaned) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  // The recorded path holds ESC and BEL, which the listing must not pass to the terminal, while
  // the rest of the name still shows.
  WritePoint(dir / "backups", "20200101-000000-000", "2020-01-01T00:00:00+09:00",
             dir / "\x1b]0;owned\x07Memory.dat", "copy");
  const Result r = Fbedit("backups");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Memory.dat"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
}
#endif

}  // namespace

