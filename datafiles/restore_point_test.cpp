#include "datafiles/restore_point.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include <nlohmann/json.hpp>

#include "datafiles/backup_store.h"
#include "base/text_encoding.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::ReadText;
using testsupport::TempDir;
using testsupport::WriteText;

base::PathString P(const base::Path& path) { return path.native(); }

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  SetEnvironmentVariableW(backup_store::PathFromUtf8(name).c_str(),
                          value != nullptr ? backup_store::PathFromUtf8(value).c_str() : nullptr);
#else
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

// A complete restore point written by hand, under a chosen (old) name.
void WriteFakePoint(const base::Path& root, const std::string& id) {
  std::filesystem::create_directories(root / id);
  WriteText(root / id / kManifestName,
            R"({"created":"2020-01-01T00:00:00+09:00","action":"save","version":"0.16a","files":[]})");
}

class RestorePointTest : public ::testing::Test {
 protected:
  TempDir dir;
  base::Path root = dir / "backups";
  base::Path game = dir / "game";
  RestorePointStore store{P(root)};

  void SetUp() override { std::filesystem::create_directories(game); }
};

TEST_F(RestorePointTest, CopiesEachExistingFileByteForByteWithAManifest) {
  const std::string save(2000, '\x5A');
  const std::string list = "Data003.dat 1 2 3\r\n\x83\x5C\x82\xA0\r\n";  // Shift-JIS bytes kept as they are
  WriteText(game / "Data003.dat", save);
  WriteText(game / "PlayList.dat", list);

  BackupFailure failure;
  const std::optional<RestorePoint> point =
      store.Make(RestoreAction::SaveAs, {P(game / "Data003.dat"), P(game / "PlayList.dat"), P(game / "Gone.dat")},
                 &failure);
  ASSERT_TRUE(point) << failure.reasonUtf8;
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
  EXPECT_EQ(backup_store::PathFromUtf8(manifest["files"][0]["path"].get<std::string>()), P(game / "Data003.dat"));
  EXPECT_EQ(manifest["files"][0]["size"], 2000);
  EXPECT_EQ(manifest["files"][0]["copy"], "Data003.dat");
  EXPECT_EQ(manifest["files"][1]["copy"], "PlayList.dat");

  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, point->id);
  EXPECT_EQ(listed[0].action, RestoreAction::SaveAs);
  EXPECT_EQ(listed[0].files[1].size, list.size());
}

TEST_F(RestorePointTest, CommandsInOneMillisecondNeverShareAFolderAndTheListIsNewestFirst) {
  WriteText(game / "Memory.dat", "flags");
  const backup_store::LocalNow stopped{2025, 1, 2, 10, 15, 22, 123, -(3 * 60 + 30)};
  RestorePointStore sameTime(P(root), [&] { return stopped; });
  RestorePointStore other(P(root), [&] { return stopped; });  // another copy of the program
  std::vector<std::string> made;
  for (RestorePointStore* s : {&sameTime, &other, &sameTime}) {
    const std::optional<RestorePoint> point = s->Make(RestoreAction::CgOn, {P(game / "Memory.dat")});
    ASSERT_TRUE(point);
    EXPECT_EQ(point->created, "2025-01-02T10:15:22-03:30");
    made.push_back(point->id);
  }
  EXPECT_EQ(made, (std::vector<std::string>{"20250102-101522-123", "20250102-101522-123-01", "20250102-101522-123-02"}));
  const std::optional<RestorePoint> later = store.Make(RestoreAction::CgOff, {P(game / "Memory.dat")});
  ASSERT_TRUE(later);
  made.push_back(later->id);
  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(listed[i].id, made[made.size() - 1 - i]);
}

TEST_F(RestorePointTest, AFileWhereTheFolderShouldBeFailsAndSaysWhere) {
  WriteText(root, "not a folder");
  WriteText(game / "Data001.dat", "save");
  BackupFailure failure;
  EXPECT_FALSE(store.Make(RestoreAction::Save, {P(game / "Data001.dat")}, &failure));
  EXPECT_EQ(failure.path, P(root));
  EXPECT_FALSE(failure.reasonUtf8.empty());
  EXPECT_EQ(ReadText(game / "Data001.dat"), "save");
}

TEST_F(RestorePointTest, KeepsTheNewest200AndRemovesOldUnfinishedOnes) {
  for (int i = 0; i < 205; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "20200101-00%04d-000", i);  // minutes and seconds from the number
    WriteFakePoint(root, id);
  }
  std::filesystem::create_directories(root / "20200102-000000-000");  // unfinished, long ago
  std::filesystem::create_directories(root / "not-a-restore-point");
  WriteText(game / "Memory.dat", "flags");
  const std::optional<RestorePoint> point = store.Make(RestoreAction::CgOff, {P(game / "Memory.dat")});
  ASSERT_TRUE(point);

  const std::vector<RestorePoint> listed = store.List();
  ASSERT_EQ(listed.size(), kRestorePointsKept);
  EXPECT_EQ(listed.front().id, point->id);
  EXPECT_EQ(listed.back().id, "20200101-000006-000");  // 0000..0005 went, the oldest
  EXPECT_FALSE(std::filesystem::exists(root / "20200101-000005-000"));
  EXPECT_FALSE(std::filesystem::exists(root / "20200102-000000-000"));
  EXPECT_TRUE(std::filesystem::exists(root / "not-a-restore-point"));
}

TEST_F(RestorePointTest, UnfinishedOrForgedRestorePointsAreNeverOffered) {
  std::filesystem::create_directories(root / "20261213-101522-123");  // no manifest: a crash
  std::filesystem::create_directories(root / "20261213-101522-124");
  WriteText(root / "20261213-101522-124" / kManifestName, R"({"created":"x","action":"save",)");
  std::filesystem::create_directories(root / "20261213-101522-125");
  WriteText(root / "20261213-101522-125" / kManifestName,
            R"({"created":"x","action":"save","version":"0.16a","files":[{"path":"a","size":1,"copy":"../x"}]})");
  EXPECT_TRUE(store.List().empty());
  EXPECT_FALSE(store.Find("20261213-101522-123"));
  EXPECT_FALSE(store.Find("../20261213-101522-123"));
}

TEST_F(RestorePointTest, WriteBackBringsEveryByteBackAndRecreatesAGoneFile) {
  WriteText(game / "Data002.dat", std::string("original\0bytes", 14));
  WriteText(game / "PlayList.dat", "list");
  const std::optional<RestorePoint> point =
      store.Make(RestoreAction::SaveAs, {P(game / "Data002.dat"), P(game / "PlayList.dat")});
  ASSERT_TRUE(point);
  WriteText(game / "Data002.dat", "overwritten by mistake");
  std::filesystem::remove(game / "PlayList.dat");

  const RestorePointStore::WriteBackOutcome outcome = store.WriteBack(*point);
  EXPECT_TRUE(outcome.failed.empty());
  EXPECT_EQ(outcome.restored.size(), 2u);
  EXPECT_EQ(ReadText(game / "Data002.dat"), std::string("original\0bytes", 14));
  EXPECT_EQ(ReadText(game / "PlayList.dat"), "list");
}

TEST_F(RestorePointTest, WriteBackNamesWhatItCouldNotRestore) {
  WriteText(game / "Data002.dat", "save");
  WriteText(game / "PlayList.dat", "list");
  const std::optional<RestorePoint> point =
      store.Make(RestoreAction::SaveAs, {P(game / "Data002.dat"), P(game / "PlayList.dat")});
  ASSERT_TRUE(point);
  WriteText(root / point->id / "Data002.dat", "damaged copy");  // another size than recorded
  WriteText(game / "PlayList.dat", "changed");

  const RestorePointStore::WriteBackOutcome outcome = store.WriteBack(*point);
  ASSERT_EQ(outcome.failed.size(), 1u);
  EXPECT_EQ(outcome.failed[0].path, P(game / "Data002.dat"));  // the file that did not come back
  EXPECT_EQ(outcome.failed[0].kind, BackupFailure::Kind::CopyDamaged);
  ASSERT_EQ(outcome.restored.size(), 1u);
  EXPECT_EQ(outcome.restored[0], P(game / "PlayList.dat"));
  EXPECT_EQ(ReadText(game / "Data002.dat"), "save");
  EXPECT_EQ(ReadText(game / "PlayList.dat"), "list");
}

TEST_F(RestorePointTest, ASavesCopyTellsItsGameDateAndFirstCharacter) {
  testsupport::SampleSave sample = testsupport::DefaultSampleSave();
  sample.world.year = 2;  // shown as 3
  sample.world.month = 4;
  sample.world.day = 15;
  testsupport::WriteBytes(game / "Data003.dat", testsupport::SaveBytes(sample));
  WriteText(game / "PlayList.dat", "list");
  const std::optional<RestorePoint> point =
      store.Make(RestoreAction::SaveAs, {P(game / "Data003.dat"), P(game / "PlayList.dat")});
  ASSERT_TRUE(point);
  const std::optional<SavedGameSummary> save = SummarizeCopy(store, *point, point->files[0]);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->year, 3);
  EXPECT_EQ(save->month, 4);
  EXPECT_EQ(save->day, 15);
  EXPECT_EQ(save->firstNameSjis, base::SjisFromUtf8(sample.characters[0].nameUtf8));
  EXPECT_FALSE(SummarizeCopy(store, *point, point->files[1]));
}

TEST(RestorePointRoot, TheEnvironmentChoosesTheFolder) {
  TempDir dir;
  SetEnv("FB_EDIT_BACKUP_DIR", (dir / "chosen").string().c_str());
  const std::optional<RestorePointStore> store = RestorePointStore::AtDefaultRoot();
  SetEnv("FB_EDIT_BACKUP_DIR", nullptr);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Root(), P(dir / "chosen"));
#ifndef _WIN32
  SetEnv("XDG_STATE_HOME", "/state");
  EXPECT_EQ(RestorePointStore::AtDefaultRoot()->Root(), "/state/fbedit/backups");
  SetEnv("XDG_STATE_HOME", nullptr);
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    EXPECT_EQ(RestorePointStore::AtDefaultRoot()->Root(), std::string(home) + "/.local/state/fbedit/backups");
  }
#else
  const std::optional<RestorePointStore> local = RestorePointStore::AtDefaultRoot();
  ASSERT_TRUE(local);
  EXPECT_NE(local->Root().find(L"\\FB_EDIT\\backups"), std::wstring::npos);
#endif
}

}  // namespace
}  // namespace datafiles
