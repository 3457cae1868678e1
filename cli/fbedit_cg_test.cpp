// fbedit cg, run in-process on real temporary files.
#include <gtest/gtest.h>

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
#include "cli/fbedit_test_support.h"
#include "datafiles/character_fields.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/world_block.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fbedit_test;

// Gives the offsets where the two buffers differ, over the length of the shorter one. Bytes past
// it are not compared, so callers check the sizes first.
std::vector<size_t> ChangedOffsets(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  return changed;
}

// The file starts with flag bytes that hold no values. `on` must change exactly 185 bytes, each to
// 1, from offset 1 to offset 1233. `off` must then change the very same offsets to 0, so neither
// command touches any other byte.
TEST(FbeditCg, OnAndOffRewriteExactlyTheFlagBytes) {
  TempDir dir;
  const Path file = dir / "Memory.dat";
  const std::vector<uint8_t> original = MemoryWithoutFlagValues(1300);
  WriteBytes(file, original);

  const Result on = Fbedit("cg", "on", file);
  EXPECT_EQ(on.code, 0) << on.err;
  EXPECT_EQ(on.out, "書き換えました\n");
  EXPECT_EQ(on.err, "");
  const std::vector<uint8_t> afterOn = ReadBytes(file);
  ASSERT_EQ(afterOn.size(), original.size());
  const std::vector<size_t> flags = ChangedOffsets(original, afterOn);
  EXPECT_EQ(flags.size(), 185u);
  for (size_t i : flags) EXPECT_EQ(afterOn[i], 1) << "offset " << i;
  // Guards the front() and back() calls below, which need a vector that is not empty.
  ASSERT_FALSE(flags.empty());
  EXPECT_EQ(flags.front(), 1u);
  EXPECT_EQ(flags.back(), 1233u);

  const Result off = Fbedit("cg", "off", file);
  EXPECT_EQ(off.code, 0) << off.err;
  EXPECT_EQ(off.out, "書き換えました\n");
  const std::vector<uint8_t> afterOff = ReadBytes(file);
  ASSERT_EQ(afterOff.size(), original.size());
  // This compares with the original, not with afterOn. The flag offsets differ from the original
  // after `off` too, so the original held neither 0 nor 1 at any of them.
  EXPECT_EQ(ChangedOffsets(original, afterOff), flags);
  for (size_t i : flags) EXPECT_EQ(afterOff[i], 0) << "offset " << i;
}

// Flags that are already so are not written again, nor kept in another restore point.
TEST(FbeditCg, FlagsAlreadySoAreNotWrittenAgain) {
  TempDir dir;
  // The restore points go to a folder inside the temporary directory, so the counts below start
  // from none and count only what this test makes.
  SetBackupDir(dir / "backups");
  const Path file = dir / "Memory.dat";
  WriteBytes(file, MemoryWithoutFlagValues(1300));
  ASSERT_EQ(Fbedit("cg", "on", file).code, 0);
  const std::vector<uint8_t> on = ReadBytes(file);
  // The first `on` makes exactly one restore point. The second `on` must leave the file and that
  // count unchanged.
  ASSERT_EQ(ListPoints().ids.size(), 1u);
  const Result again = Fbedit("cg", "on", file);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, "nothing written: " + file.u8string() + " already holds these values\n");
  EXPECT_EQ(ReadBytes(file), on);
  EXPECT_EQ(ListPoints().ids.size(), 1u);
}

TEST(FbeditCg, RefusesAShortOrMissingFile) {
  TempDir dir;
  const Path shortFile = dir / "Memory.dat";
  const std::vector<uint8_t> shortBytes = MemoryWithoutFlagValues(1233);
  WriteBytes(shortFile, shortBytes);
  for (const char* value : {"on", "off"}) {
    SCOPED_TRACE(value);
    // Runs for both values: the refusal must come before any byte is written, whichever flag value
    // was asked for.
    const Result r = Fbedit("cg", value, shortFile);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "fbedit: " + shortFile.u8string() + ": " +
                         Line(datafiles::MessageFor(datafiles::CgRewriteResult::notMemoryFile)));
    EXPECT_EQ(ReadBytes(shortFile), shortBytes);
  }
  // The cg command's message for a short file is the same line the shared messages give for a file
  // that is not a Memory.dat.
  EXPECT_EQ(Line(datafiles::MessageFor(datafiles::CgRewriteResult::notMemoryFile)),
            Line(datafiles::messages::NotMemoryFile()));

  // The folder does not exist, so opening fails. The command must report it and must not create
  // the file.
  const Path missing = dir / "missing" / "Memory.dat";
  const Result r = Fbedit("cg", "on", missing);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fbedit: " + missing.u8string() + ": ファイルが開けません\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The slot list is given Memory.dat bytes, yet it is still refused as a slot list, so that refusal
// comes from its file name and not from its contents.
TEST(FbeditCg, RefusesASaveOrASlotListAndNamesIt) {
  TempDir dir;
  SetBackupDir(dir / "backups");
  const Path save = dir / "Data001.dat";
  const std::vector<uint8_t> saveBytes = testsupport::SaveBytes(testsupport::DefaultSampleSave());
  WriteBytes(save, saveBytes);
  const Path list = dir / "PlayList.dat";
  const std::vector<uint8_t> listBytes = MemoryWithoutFlagValues(1300);
  WriteBytes(list, listBytes);
  const Result r = Fbedit("cg", "on", save);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fbedit: " + save.u8string() + ": " + Line(datafiles::messages::SaveNotMemoryFile()));
  const Result l = Fbedit("cg", "off", list);
  EXPECT_EQ(l.code, 1);
  EXPECT_EQ(l.err, "fbedit: " + list.u8string() + ": " + Line(datafiles::messages::SlotListNotMemoryFile()));
  EXPECT_EQ(ReadBytes(save), saveBytes);
  EXPECT_EQ(ReadBytes(list), listBytes);
  // Both refusals come before any restore point is made, so the backup folder is never created.
  EXPECT_FALSE(std::filesystem::exists(dir / "backups")) << "no restore point either";
}

}  // namespace
