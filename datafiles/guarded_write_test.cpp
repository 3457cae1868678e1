#include "datafiles/guarded_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/file_system.h"
#include "datafiles/write_outcome.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::ReadText;
using testsupport::TempDir;
using testsupport::WriteText;

base::PathString P(const base::Path& path) { return path.native(); }

class GuardedWriteTest : public ::testing::Test {
 public:
  TempDir dir;
  base::Path root = dir / "backups";
  base::Path game = dir / "game";
  base::Path save = game / "Data001.dat";
  base::Path list = game / "PlayList.dat";
  const std::string original = std::string(1600, 'o');
  const std::string edited = std::string(1500, 'e');  // the last 100 bytes stay

  void SetUp() override {
    std::filesystem::create_directories(game);
    WriteText(save, original);
    WriteText(list, testsupport::PlayListText(3));
  }

  // `meanwhile` plays another program at the moments the store names.
  OverwriteRequest Request(RestorePointStore::Meanwhile meanwhile = nullptr) {
    OverwriteRequest request;
    request.path = P(save);
    request.expected = original;
    request.bytes = edited;
    request.action = RestoreAction::Edit;
    request.store = RestorePointStore(P(root));
    request.store->SetMeanwhile(std::move(meanwhile));
    request.slotList = OverwriteRequest::SlotList::IfThere;
    request.year = 3, request.month = 5, request.day = 14;
    return request;
  }
  size_t Points() { return RestorePointStore(P(root)).List().size(); }
};

TEST_F(GuardedWriteTest, WritesInPlaceKeepsTheCheckedBytesAndRewritesTheSlotLine) {
  const OverwriteOutcome outcome = OverwriteGameFile(Request());
  ASSERT_EQ(outcome.status, OverwriteStatus::Written);
  EXPECT_EQ(ReadText(save), edited + original.substr(1500));
  EXPECT_EQ(outcome.fileNow, ReadText(save));
  ASSERT_TRUE(outcome.point);
  RestorePointStore store(P(root));
  EXPECT_EQ(*store.ReadCopy(*outcome.point, outcome.point->files[0]), original);
  EXPECT_EQ(outcome.point->files.size(), 2u) << "the save and its slot list";
  EXPECT_NE(ReadText(list).find(base::SjisFromUtf8("Data001 : 03年05月14日")), std::string::npos);
}

#ifndef _WIN32
// (On Windows the held target refuses these writes, renames and deletes outright:
// guarded_write_win32_test.cpp.)
// Each case changes the files the way another program would while the restore point is being
// made (after the first comparison, before the target is held): nothing of ours may be
// written then, what the other program wrote stays, and the point is taken back.
TEST_F(GuardedWriteTest, AnotherWriterDuringTheRestorePointMakesTheCommandWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(GuardedWriteTest&)> meanwhile;
    std::string saveAfter;  // "" when it is gone
  };
  const std::string game_ = std::string(1600, 'g');
  const Case cases[] = {
      {"the game saves in place", [&](GuardedWriteTest& t) { WriteText(t.save, game_); }, game_},
      {"the save is replaced by a rename",
       [&](GuardedWriteTest& t) {
         WriteText(t.game / "new.tmp", game_);
         std::filesystem::rename(t.game / "new.tmp", t.save);
       },
       game_},
      {"the save is deleted", [](GuardedWriteTest& t) { std::filesystem::remove(t.save); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(save, original);
    const std::string listBefore = ReadText(list);
    const OverwriteOutcome outcome = OverwriteGameFile(Request([&](RestorePointStore::Moment m) {
      if (m == RestorePointStore::Moment::MakingPoint) c.meanwhile(*this);
    }));
    EXPECT_EQ(outcome.status, OverwriteStatus::Changed);
    EXPECT_FALSE(outcome.written());
    EXPECT_FALSE(outcome.point);
    EXPECT_EQ(Points(), 0u) << "the point of an edit that never happened is taken back";
    if (c.saveAfter.empty())
      EXPECT_FALSE(std::filesystem::exists(save));
    else
      EXPECT_EQ(ReadText(save), c.saveAfter);
    EXPECT_EQ(ReadText(list), listBefore) << "no line for a save that did not happen";
  }
}

// A refusal after the point was made takes the point back, and a full store loses nothing.
TEST_F(GuardedWriteTest, ARefusalAfterThePointLeavesTheStoreAsItWas) {
  WriteText(dir / "Memory.dat", "flags");
  for (int i = 0; i < static_cast<int>(kRestorePointsKept); ++i)
    ASSERT_TRUE(RestorePointStore(P(root)).Make(RestoreAction::CgOn, {P(dir / "Memory.dat")}));
  const std::vector<RestorePoint> before = RestorePointStore(P(root)).List();
  const OverwriteOutcome outcome = OverwriteGameFile(Request([&](RestorePointStore::Moment m) {
    if (m == RestorePointStore::Moment::MakingPoint) WriteText(save, std::string(1600, 'g'));
  }));
  EXPECT_EQ(outcome.status, OverwriteStatus::Changed);
  const std::vector<RestorePoint> after = RestorePointStore(P(root)).List();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.back().id, before.back().id) << "the oldest point is still there";
}

TEST_F(GuardedWriteTest, ARestoreFindsItsPointAgainAndLeavesAFileChangedAfterItWasKept) {
  RestorePointStore store(P(root));
  const std::optional<RestorePoint> point = store.Make(RestoreAction::Save, {P(save)}).point;
  ASSERT_TRUE(point);
  WriteText(save, std::string(1600, 'n'));
  // The game writes while this restore's own point is being made.
  RestorePointStore busy(P(root));
  busy.SetMeanwhile([&](RestorePointStore::Moment m) {
    if (m == RestorePointStore::Moment::MakingPoint) WriteText(save, std::string(1600, 'g'));
  });
  GuardedRestoreOutcome outcome = RestoreGuarded(busy, *point, true, nullptr);
  EXPECT_TRUE(outcome.writeBack.restored.empty());
  ASSERT_EQ(outcome.writeBack.failed.size(), 1u);
  EXPECT_EQ(ReadText(save), std::string(1600, 'g')) << "the game's save stays";

  // A point pruned by another command before this one took the lock.
  std::filesystem::remove_all(root / point->id);
  outcome = RestoreGuarded(store, *point, true, nullptr);
  EXPECT_EQ(outcome.status, GuardedRestoreOutcome::Status::PointGone);
  EXPECT_EQ(ReadText(save), std::string(1600, 'g'));
}


// Another program writes right after ours, before the read-back: the command says so, and the
// restore point that keeps the bytes before stays, named by the outcome.
TEST_F(GuardedWriteTest, AWriteRightAfterOursIsReportedWithThePointThatKeepsTheBytesBefore) {
  const std::string game_ = std::string(1600, 'g');
  struct Case {
    const char* what;
    std::function<void(GuardedWriteTest&)> meanwhile;
    OverwriteStatus status;
  };
  const Case cases[] = {
      {"the game saves in place", [&](GuardedWriteTest& t) { WriteText(t.save, game_); },
       OverwriteStatus::ChangedAfterWrite},
      {"the save is replaced by a rename",
       [&](GuardedWriteTest& t) {
         WriteText(t.game / "new.tmp", game_);
         std::filesystem::rename(t.game / "new.tmp", t.save);
       },
       OverwriteStatus::ReplacedAfterWrite},
      {"the save is deleted", [](GuardedWriteTest& t) { std::filesystem::remove(t.save); },
       OverwriteStatus::ReplacedAfterWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(save, original);
    const OverwriteOutcome outcome = OverwriteGameFile(Request([&](RestorePointStore::Moment m) {
      if (m == RestorePointStore::Moment::Written) c.meanwhile(*this);
    }));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.written());
    const WriteSummary summary = Summarize(outcome);
    EXPECT_EQ(summary.file, WriteSummary::File::Written);
    EXPECT_FALSE(summary.worthRetrying);
    ASSERT_TRUE(outcome.point);
    ASSERT_EQ(summary.pointId, outcome.point->id);
    const std::optional<RestorePoint> kept = RestorePointStore(P(root)).Find(outcome.point->id);
    ASSERT_TRUE(kept) << "the point of a write that happened stays";
    EXPECT_EQ(*RestorePointStore(P(root)).ReadCopy(*kept, kept->files[0]), original);
  }
}

// The older points are pruned only once the write and its read-back are done: a game that
// saves while they are pruned saves after ours, and its save stays in the file.
TEST_F(GuardedWriteTest, NothingIsPrunedBetweenTheLastComparisonAndTheWrite) {
  const std::string game_ = std::string(1600, 'g');
  const OverwriteOutcome outcome = OverwriteGameFile(Request([&](RestorePointStore::Moment m) {
    if (m == RestorePointStore::Moment::Pruning) WriteText(save, game_);
  }));
  EXPECT_EQ(outcome.status, OverwriteStatus::Written);
  EXPECT_EQ(ReadText(save), game_) << "the game's save came after ours, and is not lost";
}

// A file of the point that is there but cannot be read whole (here: larger than any game
// file) is neither kept nor overwritten; it is named.
TEST_F(GuardedWriteTest, ARestoreNeverOverwritesAFileItCouldNotKeep) {
  RestorePointStore store(P(root));
  const std::optional<RestorePoint> point = store.Make(RestoreAction::Save, {P(save)}).point;
  ASSERT_TRUE(point);
  std::filesystem::resize_file(save, kMaxKeptFileBytes + 1024 * 1024);  // 5 MiB, sparse
  const GuardedRestoreOutcome outcome = RestoreGuarded(store, *point, true, nullptr);
  EXPECT_TRUE(outcome.writeBack.restored.empty());
  ASSERT_EQ(outcome.writeBack.failed.size(), 1u);
  EXPECT_EQ(outcome.writeBack.failed[0].path, P(save));
  EXPECT_EQ(std::filesystem::file_size(save), kMaxKeptFileBytes + 1024 * 1024) << "left as it was";
  EXPECT_EQ(store.List().size(), 1u) << "no point of a restore that wrote nothing";
}

// A refused restore evicts nothing from a full store: older points are pruned only after the
// write-back, and a restore that wrote nothing takes its own point back.
TEST_F(GuardedWriteTest, ARefusedRestoreLeavesAFullStoreAsItWas) {
  WriteText(dir / "Memory.dat", "flags");
  RestorePointStore store(P(root));
  const std::optional<RestorePoint> point = store.Make(RestoreAction::Save, {P(save)}).point;
  ASSERT_TRUE(point);
  for (int i = 1; i < static_cast<int>(kRestorePointsKept); ++i)
    ASSERT_TRUE(store.Make(RestoreAction::CgOn, {P(dir / "Memory.dat")}));
  const std::vector<RestorePoint> before = store.List();
  ASSERT_EQ(before.size(), kRestorePointsKept);
  WriteText(save, std::string(1600, 'n'));
  RestorePointStore busy(P(root));
  busy.SetMeanwhile([&](RestorePointStore::Moment m) {
    if (m == RestorePointStore::Moment::MakingPoint) WriteText(save, std::string(1600, 'g'));
  });
  const GuardedRestoreOutcome outcome = RestoreGuarded(busy, *point, true, nullptr);
  EXPECT_TRUE(outcome.writeBack.restored.empty());
  EXPECT_EQ(ReadText(save), std::string(1600, 'g'));
  const auto ids = [](const std::vector<RestorePoint>& points) {
    std::vector<std::string> out;
    for (const RestorePoint& p : points) out.push_back(p.id);
    return out;
  };
  EXPECT_EQ(ids(store.List()), ids(before)) << "no point evicted, none added";
}

// A restore writes each file in place through the handle it holds: the file stays the same
// file (its other names see the bytes restored), as a save's does.
TEST_F(GuardedWriteTest, ARestoreWritesEachFileInPlace) {
  RestorePointStore store(P(root));
  const std::optional<RestorePoint> point = store.Make(RestoreAction::Save, {P(save)}).point;
  ASSERT_TRUE(point);
  WriteText(save, std::string(2000, 'n'));  // longer than the copy: cut to its length
  std::filesystem::create_hard_link(save, dir / "other-name.dat");
  const GuardedRestoreOutcome outcome = RestoreGuarded(store, *point, true, nullptr);
  ASSERT_EQ(outcome.writeBack.restored.size(), 1u);
  EXPECT_EQ(ReadText(save), original);
  EXPECT_EQ(ReadText(dir / "other-name.dat"), original) << "the same file, written in place";
  ASSERT_TRUE(outcome.point);
  EXPECT_EQ(*store.ReadCopy(*outcome.point, outcome.point->files[0]), std::string(2000, 'n'));
}

#endif

TEST_F(GuardedWriteTest, BytesOtherThanTheOnesReadRefuseBeforeAnyPoint) {
  WriteText(save, std::string(1600, 'g'));
  EXPECT_EQ(OverwriteGameFile(Request()).status, OverwriteStatus::Changed);
  EXPECT_EQ(ReadText(save), std::string(1600, 'g'));
  EXPECT_EQ(Points(), 0u);
}

TEST_F(GuardedWriteTest, EverySlotListCheckComesBeforeAnyWrite) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(GuardedWriteTest&)> prepare;
  };
  const Case cases[] = {
      {"no slot number in the name", "MySave.dat", nullptr},
#ifndef _WIN32  // no such name on Windows
      {"a line break in the name", "\r\n\r\n001.dat", nullptr},
#endif
      {"a list over 1 MiB", "Data001.dat",
       [](GuardedWriteTest& t) { WriteText(t.list, std::string(kMaxSlotListBytes + 1, 'x')); }},
#ifndef _WIN32
      {"a list that is a link out of the folder", "Data001.dat",
       [](GuardedWriteTest& t) {
         WriteText(t.dir / "elsewhere.txt", "notes\r\n");
         std::filesystem::remove(t.list);
         std::filesystem::create_symlink(t.dir / "elsewhere.txt", t.list);
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const base::Path target = game / c.name;
    WriteText(target, original);
    WriteText(list, testsupport::PlayListText(3));
    if (c.prepare) c.prepare(*this);
    const std::string listBefore = ReadText(list);
    OverwriteRequest request = Request();
    request.path = P(target);
    const OverwriteOutcome outcome = OverwriteGameFile(std::move(request));
    EXPECT_EQ(outcome.status, OverwriteStatus::SlotListRefused);
    EXPECT_FALSE(outcome.slotListMessageSjis.empty());
    EXPECT_EQ(ReadText(target), original);
    EXPECT_EQ(ReadText(list), listBefore);
    EXPECT_EQ(Points(), 0u);
  }
}

TEST_F(GuardedWriteTest, ATargetThatIsNoRegularFileIsRefused) {
  std::filesystem::create_directories(game / "Data002.dat");
  OverwriteRequest request = Request();
  request.path = P(game / "Data002.dat");
  EXPECT_EQ(OverwriteGameFile(std::move(request)).status, OverwriteStatus::CannotOpen);
#ifndef _WIN32
  request = Request();
  request.path = "/dev/null";
  request.expected = "";
  EXPECT_EQ(OverwriteGameFile(std::move(request)).status, OverwriteStatus::CannotOpen);
#endif
}

#ifndef _WIN32
TEST_F(GuardedWriteTest, ALinkedSaveIsKeptByTheFileItLeadsTo) {
  std::filesystem::create_symlink(save, dir / "link.dat");
  OverwriteRequest request = Request();
  request.path = P(dir / "link.dat");
  request.slotList = OverwriteRequest::SlotList::Leave;
  const OverwriteOutcome outcome = OverwriteGameFile(std::move(request));
  ASSERT_EQ(outcome.status, OverwriteStatus::Written);
  EXPECT_EQ(outcome.point->files[0].path, P(std::filesystem::canonical(save)));
}
#endif

TEST_F(GuardedWriteTest, WithoutAPointTheQuestionDecidesAndTheFileIsComparedAgainAfterIt) {
  WriteText(dir / "file-not-folder", "x");
  OverwriteRequest request = Request();
  request.store = RestorePointStore(P(dir / "file-not-folder"));
  EXPECT_EQ(OverwriteGameFile(request).status, OverwriteStatus::NoRestorePoint);
  EXPECT_EQ(ReadText(save), original);

  request.writeWithoutRestorePoint = [&](const BackupFailure&) {
    WriteText(save, std::string(1600, 'g'));  // the game saved while the question was open
    return true;
  };
  EXPECT_EQ(OverwriteGameFile(request).status, OverwriteStatus::Changed);
  EXPECT_EQ(ReadText(save), std::string(1600, 'g'));

  request.expected = std::string(1600, 'g');
  request.writeWithoutRestorePoint = [](const BackupFailure&) { return true; };
  EXPECT_EQ(OverwriteGameFile(request).status, OverwriteStatus::Written);
}

// The writers' lock of the store cannot be taken (a folder in its place): the question names the
// lock file; no writes nothing, yes writes with the lock beside the save and no restore point.
TEST_F(GuardedWriteTest, ALockThatCannotBeTakenAsksAndNamesTheLockFile) {
  std::filesystem::create_directories(root / "writer.lock");
  std::vector<BackupFailure> asked;
  OverwriteRequest request = Request();
  request.writeWithoutRestorePoint = [&](const BackupFailure& failure) {
    asked.push_back(failure);
    return false;
  };
  const OverwriteOutcome refused = OverwriteGameFile(request);
  EXPECT_EQ(refused.status, OverwriteStatus::LockFailed);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, BackupFailure::Kind::WriterLock);
  EXPECT_EQ(asked[0].path, P(root / "writer.lock"));
  EXPECT_EQ(asked[0].reasonUtf8, LockTroubleUtf8(LockTrouble::FolderInItsPlace));
  EXPECT_EQ(ReadText(save), original);

  request.writeWithoutRestorePoint = [](const BackupFailure&) { return true; };
  const OverwriteOutcome written = OverwriteGameFile(request);
  EXPECT_EQ(written.status, OverwriteStatus::Written);
  EXPECT_FALSE(written.point);
  EXPECT_FALSE(Summarize(written).pointId);
  EXPECT_EQ(ReadText(save), edited + original.substr(1500));
  EXPECT_TRUE(std::filesystem::is_regular_file(game / "writer.lock")) << "the lock beside the save";

  // Without a restore point wanted (fbedit --no-backup), nobody is asked.
  WriteText(save, original);
  request.keepRestorePoint = false;
  request.writeWithoutRestorePoint = nullptr;
  EXPECT_EQ(OverwriteGameFile(request).status, OverwriteStatus::Written);
}

// PlayList.dat cannot be kept: the save is kept alone, the question names the list and the
// point, and a list that cannot take the line leaves the save written.
TEST_F(GuardedWriteTest, ASlotListThatCannotBeKeptLeavesTheSaveKeptAlone) {
  std::filesystem::resize_file(list, kMaxKeptFileBytes + 1);
  std::optional<BackupFailure> asked;
  OverwriteRequest request = Request();
  request.slotList = OverwriteRequest::SlotList::Afterwards;
  request.writeWithoutRestorePoint = [&](const BackupFailure& failure) {
    asked = failure;
    return true;
  };
  const OverwriteOutcome outcome = OverwriteGameFile(request);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->path, P(list));
  ASSERT_TRUE(asked->othersKeptIn);
  ASSERT_TRUE(outcome.point);
  EXPECT_EQ(*asked->othersKeptIn, outcome.point->id);
  ASSERT_EQ(outcome.point->files.size(), 1u);
  EXPECT_EQ(*RestorePointStore(P(root)).ReadCopy(*outcome.point, outcome.point->files[0]), original);
  EXPECT_EQ(outcome.status, OverwriteStatus::SlotListFailed);
  EXPECT_TRUE(outcome.written());
  EXPECT_TRUE(Summarize(outcome).onlySlotListFailed);
  EXPECT_EQ(ReadText(save), edited + original.substr(1500));
}

TEST(WriteSummary, SaysWhetherTheFileChangedAndWhichPointKeepsItsBytes) {
  struct Case {
    OverwriteStatus status;
    WriteSummary::File file;
    bool retry;
  };
  const Case cases[] = {
      {OverwriteStatus::Written, WriteSummary::File::Written, false},
      {OverwriteStatus::Busy, WriteSummary::File::Untouched, true},
      {OverwriteStatus::LockFailed, WriteSummary::File::Untouched, false},
      {OverwriteStatus::CannotOpen, WriteSummary::File::Untouched, true},
      {OverwriteStatus::Changed, WriteSummary::File::Untouched, true},
      {OverwriteStatus::SlotListRefused, WriteSummary::File::Untouched, false},
      {OverwriteStatus::NoRestorePoint, WriteSummary::File::Untouched, false},
      {OverwriteStatus::WriteFailed, WriteSummary::File::MaybePartly, false},
      {OverwriteStatus::ReplacedAfterWrite, WriteSummary::File::Written, false},
      {OverwriteStatus::ChangedAfterWrite, WriteSummary::File::Written, false},
      {OverwriteStatus::SlotListFailed, WriteSummary::File::Written, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    OverwriteOutcome outcome;
    outcome.status = c.status;
    EXPECT_EQ(Summarize(outcome).file, c.file);
    EXPECT_EQ(outcome.written(), c.file == WriteSummary::File::Written) << "a failed write is not written";
    EXPECT_EQ(Summarize(outcome).worthRetrying, c.retry);
    EXPECT_FALSE(Summarize(outcome).pointId);
    outcome.point = RestorePoint{};
    outcome.point->id = "20261213-101522-123";
    EXPECT_EQ(Summarize(outcome).pointId, "20261213-101522-123");
  }
}

}  // namespace
}  // namespace datafiles
