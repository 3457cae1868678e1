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

}  // namespace
