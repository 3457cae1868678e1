// Two fbedit processes at once, and fbedit racing a program that saves in place as the game
// does: real processes started through the shell. POSIX only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "cli/fbedit_test_support.h"
#include "datafiles/edit_rules.h"
#include "datafiles/save_image.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

constexpr int kRounds = 12;

// The last round whose command exited 0, from a log of "ROUND CODE" lines.
int LastDone(const Path& log) {
  std::istringstream lines(testsupport::ReadText(log));
  int round = 0, code = 0, last = 0;
  while (lines >> round >> code)
    if (code == 0) last = round;
  return last;
}

TEST(FbeditRace, TwoSetsOnOneSaveLoseNoChange) {
  if (::access(FBEDIT_PROGRAM, X_OK) != 0) GTEST_SKIP() << "the program is out of reach: " << FBEDIT_PROGRAM;
  TempDir dir;
  const Path save = dir / "Data001.dat";
  testsupport::WriteBytes(save, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(3));
  const auto loop = [&](const char* key, const char* log) {
    return "(i=0; while [ $i -lt " + std::to_string(kRounds) + " ]; do i=$((i+1)); FB_EDIT_BACKUP_DIR='" + (dir / "backups").string() +
           "' '" + FBEDIT_PROGRAM + "' set '" + save.string() + "' world." + key + "=$i >/dev/null 2>&1; echo \"$i $?\" >> '" +
           (dir / log).string() + "'; done) &";
  };
  const std::string script = loop("funds", "a.log") + "\n" + loop("population", "b.log") + "\nwait\n";
  testsupport::WriteText(dir / "race.sh", script);
  ASSERT_EQ(std::system(("sh '" + (dir / "race.sh").string() + "'").c_str()), 0);
  const int lastA = LastDone(dir / "a.log"), lastB = LastDone(dir / "b.log");
  ASSERT_GT(lastA, 0);
  ASSERT_GT(lastB, 0);
  const std::optional<datafiles::SaveImage> image = datafiles::ReadSaveImage(save.native());
  ASSERT_TRUE(image);
  EXPECT_EQ(datafiles::ReadEditValue(*image, datafiles::kWorldTarget, datafiles::EditKey::funds), lastA);
  EXPECT_EQ(datafiles::ReadEditValue(*image, datafiles::kWorldTarget, datafiles::EditKey::population), lastB);
}

// fbedit copy racing a writer of TO (fbedit set): each copy that read TO before the other
// wrote is refused and writes nothing, so neither loses the other's change: TO ends with the
// funds of the last set done and the character of the last copy done.
TEST(FbeditRace, CopiesRacingAWriterOfTheTargetLoseNothing) {
  if (::access(FBEDIT_PROGRAM, X_OK) != 0) GTEST_SKIP() << "the program is out of reach: " << FBEDIT_PROGRAM;
  TempDir dir;
  const Path to = dir / "Data001.dat", from = dir / "Data002.dat";
  testsupport::WriteBytes(to, testsupport::SaveBytes(testsupport::DefaultSampleSave()));
  // FROM's characters 4 and 5 differ in combat, so that every copy round changes TO.
  testsupport::SampleSave old = testsupport::DefaultSampleSave();
  old.characters[4].combat = 201;
  old.characters[5].combat = 202;
  testsupport::WriteBytes(from, testsupport::SaveBytes(old));
  testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(3));
  const std::string env = "FB_EDIT_BACKUP_DIR='" + (dir / "backups").string() + "' '" + FBEDIT_PROGRAM + "'";
  const std::string rounds = "i=0; while [ $i -lt " + std::to_string(kRounds) + " ]; do i=$((i+1)); ";
  const std::string sets = "(" + rounds + env + " set '" + to.string() + "' world.funds=$i >/dev/null 2>&1; echo \"$i $?\" >> '" +
                           (dir / "set.log").string() + "'; done) &";
  // Round i brings character 4 (odd) or 5 (even) into character 3.
  const std::string copies = "(" + rounds + env + " copy '" + from.string() + "' $((5 - i % 2)) '" +
                             to.string() + "' 3 >/dev/null 2>>'" + (dir / "copy.err").string() + "'; echo \"$i $?\" >> '" +
                             (dir / "copy.log").string() + "'; done) &";
  testsupport::WriteText(dir / "race.sh", sets + "\n" + copies + "\nwait\n");
  ASSERT_EQ(std::system(("sh '" + (dir / "race.sh").string() + "'").c_str()), 0);
  const int lastSet = LastDone(dir / "set.log"), lastCopy = LastDone(dir / "copy.log");
  ASSERT_GT(lastSet, 0);
  ASSERT_GT(lastCopy, 0);
  const std::optional<datafiles::SaveImage> image = datafiles::ReadSaveImage(to.native());
  ASSERT_TRUE(image);
  EXPECT_EQ(datafiles::ReadEditValue(*image, datafiles::kWorldTarget, datafiles::EditKey::funds), lastSet);
  EXPECT_EQ(datafiles::ReadEditValue(*image, 3, datafiles::EditKey::combat), lastCopy % 2 == 1 ? 201 : 202);
  // A refused copy says why: the file changed meanwhile, or the other writer held the lock.
  std::istringstream refusals(testsupport::ReadText(dir / "copy.err"));
  for (std::string line; std::getline(refusals, line);)
    EXPECT_TRUE(line.find("changed, replaced or deleted by another program") != std::string::npos ||
                line.find("another FB_EDIT") != std::string::npos || line == "fbedit: nothing was written")
        << line;
}

}  // namespace
