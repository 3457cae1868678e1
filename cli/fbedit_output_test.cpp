// What fbedit prints when things go wrong: paths cleaned of control characters, the exit
// codes when standard output fails (the real program, its output sent to /dev/full), and
// where the restore points go by default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli/fbedit_test_support.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

// A name that would set a terminal's title and ring its bell.
const char* const kHostileName = "\x1b]0;owned\x07" "Data001.dat";

bool HasControlCharacters(const std::string& text) {
  for (const char c : text)
    if (c == '\x1b' || c == '\x07') return true;
  return false;
}

TEST(FbeditMessages, PathsInErrorsReachTheTerminalCleaned) {
  TempDir dir;
  const Result missing = Fbedit("show", dir / kHostileName);
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("ファイルが開けません"), std::string::npos) << missing.err;
  EXPECT_FALSE(HasControlCharacters(missing.err)) << missing.err;

#ifndef _WIN32  // Windows allows no control characters in a name
  // No restore point can be made: the store's path is named, cleaned.
  EditFolder f;
  const Path store = f.dir / kHostileName;
  WriteBytes(store, {1});  // a file where the store's folder would be
  SetBackupDir(store);
  const Result noPoint = Fbedit("set", f.save, "3.maxHp=100");
  EXPECT_EQ(noPoint.code, 1);
  EXPECT_NE(noPoint.err.find("cannot make a restore point"), std::string::npos) << noPoint.err;
  EXPECT_FALSE(HasControlCharacters(noPoint.err)) << noPoint.err;
  EXPECT_EQ(ReadBytes(f.save), f.bytes);
#endif
}

#ifndef _WIN32
class Environment {
 public:
  explicit Environment(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) old_ = value;
  }
  ~Environment() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The base-directory rules make a relative XDG_STATE_HOME invalid: it is ignored, and the
// store is not made under whatever folder the command runs in.
TEST(FbeditBackups, ARelativeStateHomeIsIgnored) {
  TempDir dir;
  const Environment keepDir("FB_EDIT_BACKUP_DIR"), keepState("XDG_STATE_HOME"), keepHome("HOME");
  unsetenv("FB_EDIT_BACKUP_DIR");
  setenv("XDG_STATE_HOME", "state", 1);
  setenv("HOME", (dir / "home").c_str(), 1);
  fsys::create_directories(dir / "work");
  const InFolder inWork(dir / "work");
  const Path memory = dir / "Memory.dat";
  WriteBytes(memory, testsupport::MemoryBytes(1300));
  const Result r = Fbedit("cg", "on", memory);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fsys::exists(dir / "work" / "state"));
  EXPECT_EQ(ListPoints().ids.size(), 1u);
  EXPECT_TRUE(fsys::is_directory(dir / "home" / ".local" / "state" / "fbedit" / "backups"));
}

// The program itself with `arguments` (already quoted for the shell), standard output
// sent to /dev/full: its exit code, and what it said on standard error.
struct Ran {
  int code = -1;
  std::string err;
};
Ran RunToFullDevice(const TempDir& dir, const std::string& arguments) {
  const Path errFile = dir / "stderr.txt";
  const std::string command = std::string("'") + FBEDIT_PROGRAM + "' " + arguments + " >/dev/full 2>'" +
                              errFile.string() + "'";
  const int status = std::system(command.c_str());
  Ran ran;
  ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.err = testsupport::ReadText(errFile);
  return ran;
}

std::string Quoted(const Path& path) { return "'" + path.string() + "'"; }

TEST(FbeditExitCodes, OutputThatCannotBeWrittenIsNeverNothingWrittenAfterWriting) {
  if (!fsys::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  if (::access(FBEDIT_PROGRAM, X_OK) != 0) GTEST_SKIP() << "the program is out of reach: " << FBEDIT_PROGRAM;
  EditFolder f;
  const Path copy = f.dir / "Data002.dat";
  WriteBytes(copy, f.bytes);

  // diff: trouble is 2, whether the files differ or not.
  EXPECT_EQ(RunToFullDevice(f.dir, "diff --json " + Quoted(f.save) + " " + Quoted(copy)).code, 2);
  ASSERT_EQ(Fbedit("set", "--no-backup", copy, "3.maxHp=100").code, 0);
  const Ran differ = RunToFullDevice(f.dir, "diff " + Quoted(f.save) + " " + Quoted(copy));
  EXPECT_EQ(differ.code, 2);
  EXPECT_EQ(differ.err, "fbedit: cannot write to standard output\n");

  // A write that was carried out but not reported: 3, and the file is written.
  const Ran set = RunToFullDevice(f.dir, "set " + Quoted(f.save) + " 3.maxHp=120");
  EXPECT_EQ(set.code, 3);
  EXPECT_EQ(set.err, "fbedit: cannot write to standard output; the command was carried out\n");
  EXPECT_EQ(Shown(f.save)["characters"][3]["maxHp"], 120);

  // A command that only reads: its output is its work, so 1.
  EXPECT_EQ(RunToFullDevice(f.dir, "show " + Quoted(f.save)).code, 1);
  // A refusal stays a refusal.
  EXPECT_EQ(RunToFullDevice(f.dir, "set " + Quoted(f.save) + " 3.maxHp=999").code, 1);
}
#endif

}  // namespace
