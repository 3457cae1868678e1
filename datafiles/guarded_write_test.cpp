#include "datafiles/guarded_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/text_encoding.h"
#include "datafiles/file_system.h"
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

  OverwriteRequest Request(RestorePointStore::Clock clock = fs::Now) {
    OverwriteRequest request;
    request.path = P(save);
    request.expected = original;
    request.bytes = edited;
    request.action = RestoreAction::Edit;
    request.store = RestorePointStore(P(root), std::move(clock));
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
// Each case changes the files the way another program would, at the moment the store asks
// its clock (while the restore point is being made, after the first comparison): nothing of
// ours may be written then, and what the other program wrote stays.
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
    bool done = false;
    const OverwriteOutcome outcome = OverwriteGameFile(Request([&] {
      if (!done) c.meanwhile(*this);
      done = true;
      return fs::Now();
    }));
    EXPECT_EQ(outcome.status, OverwriteStatus::Changed);
    EXPECT_FALSE(outcome.written());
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
  bool done = false;
  const OverwriteOutcome outcome = OverwriteGameFile(Request([&] {
    if (!done) WriteText(save, std::string(1600, 'g'));
    done = true;
    return fs::Now();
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
  bool done = false;
  RestorePointStore busy(P(root), [&] {
    if (!done) WriteText(save, std::string(1600, 'g'));
    done = true;
    return fs::Now();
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

}  // namespace
}  // namespace datafiles
