/*
 * Exercises the two-step rewrite of Memory.dat: OpenMemoryFile takes the file and its size, then
 * RewriteOpenedMemoryFile reads, checks, applies the flags and writes in place. Each expected
 * image is built by running ApplyCgFlags on the original bytes, so the tests check where and how
 * much is written rather than which bytes the flags touch. The cases cover turning flags on and
 * off, the hook before the write, files refused by size, content or name, a file that shrinks
 * after opening, a failed write, and the message text for each result.
 */
#include "datafiles/memory_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "datafiles/cg_flags.h"
#include "datafiles/messages.h"
#include "base/text_encoding.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace datafiles {
namespace {

namespace fs = std::filesystem;

class MemoryFileTest : public ::testing::Test {
 protected:
  // Opens and rewrites `path` as the CG commands do.
  static std::optional<CgRewriteResult> Rewrite(const base::Path& path, uint8_t flag) {
    std::optional<OpenedMemoryFile> opened = OpenMemoryFile(path);
    if (!opened) return std::nullopt;
    return RewriteOpenedMemoryFile(std::move(*opened), flag);
  }

  // Gives the expected file image; the EXPECT fails the test if ApplyCgFlags rejects the image.
  static std::vector<uint8_t> Flagged(std::vector<uint8_t> image, uint8_t flag) {
    EXPECT_TRUE(ApplyCgFlags(image, flag));
    return image;
  }

  testsupport::TempDir dir_;
  // Each test gets a fresh temporary folder, so no file carries over from one test to the next.
  base::Path path_ = dir_ / "Memory.dat";
};

TEST_F(MemoryFileTest, AllOnThenClearRewriteTheFlagsInPlace) {
  const std::vector<uint8_t> original = testsupport::MemoryBytes(1300);
  testsupport::WriteBytes(path_, original);

  std::optional<OpenedMemoryFile> opened = OpenMemoryFile(path_);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size, 1300u);
  EXPECT_EQ(RewriteOpenedMemoryFile(std::move(*opened), 1), CgRewriteResult::rewritten);
  const std::vector<uint8_t> allOn = testsupport::ReadBytes(path_);
  EXPECT_EQ(allOn, Flagged(original, 1));
  EXPECT_NE(allOn, original);

  // Clearing is compared with the original flagged 0, not with the original itself, because the
  // sample's own flags need not all be 0.
  EXPECT_EQ(Rewrite(path_, 0), CgRewriteResult::rewritten);
  EXPECT_EQ(testsupport::ReadBytes(path_), Flagged(original, 0));
}

TEST_F(MemoryFileTest, TheHookBeforeTheWriteSeesTheOldBytesAndMayStopIt) {
  const std::vector<uint8_t> original = testsupport::MemoryBytes(1300);
  testsupport::WriteBytes(path_, original);
  // The declined round leaves the file as it was, so the allowing round starts from the same
  // original bytes.
  for (const bool allow : {false, true}) {
    std::optional<OpenedMemoryFile> opened = OpenMemoryFile(path_);
    ASSERT_TRUE(opened);
    std::vector<uint8_t> seen;
    // The hook reads the file from disk, so seeing the original bytes there shows the hook runs
    // before anything is written.
    const CgRewriteResult result = RewriteOpenedMemoryFile(std::move(*opened), 1, [&] {
      seen = testsupport::ReadBytes(path_);
      return allow;
    });
    EXPECT_EQ(seen, original);
    EXPECT_EQ(result, allow ? CgRewriteResult::rewritten : CgRewriteResult::declined);
    EXPECT_EQ(testsupport::ReadBytes(path_), allow ? Flagged(original, 1) : original);
  }
  // A file refused before the write never reaches the hook.
  testsupport::WriteBytes(path_, testsupport::MemoryBytes(10));
  std::optional<OpenedMemoryFile> shortFile = OpenMemoryFile(path_);
  ASSERT_TRUE(shortFile);
  bool called = false;
  EXPECT_EQ(RewriteOpenedMemoryFile(std::move(*shortFile), 1, [&] { return called = true; }),
            CgRewriteResult::notMemoryFile);
  EXPECT_FALSE(called);
}

// A save or a slot list of the gallery's size is no gallery: refused before the hook, unchanged.
TEST_F(MemoryFileTest, ASaveOrASlotListIsRefusedUnchanged) {
  std::string list;
  while (list.size() < 1300) list += testsupport::PlayListText(1);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    CgRewriteResult result;
  } cases[] = {
      {"Data001.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()), CgRewriteResult::saveFile},
      {"Memory.dat", testsupport::SaveBytes(testsupport::DefaultSampleSave()), CgRewriteResult::saveFile},
      {"Memory.dat", std::vector<uint8_t>(list.begin(), list.end()), CgRewriteResult::slotList},
      {"playlist.DAT", testsupport::MemoryBytes(1300), CgRewriteResult::slotList},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const base::Path path = dir_ / c.name;
    testsupport::WriteBytes(path, c.bytes);
    std::optional<OpenedMemoryFile> opened = OpenMemoryFile(path);
    ASSERT_TRUE(opened);
    bool called = false;
    EXPECT_EQ(RewriteOpenedMemoryFile(std::move(*opened), 1, [&] { return called = true; }), c.result);
    EXPECT_FALSE(called);
    EXPECT_EQ(testsupport::ReadBytes(path), c.bytes);
    fs::remove(path);
  }
  // With a path, the message puts the file name in 「」 before the save text; it is compared in
  // UTF-8 after converting from Shift-JIS.
  EXPECT_EQ(base::Utf8FromSjis(MessageFor(CgRewriteResult::saveFile, (dir_ / "Data001.dat").native())),
            "「Data001.dat」はセーブファイルです。ＣＧデータの入ったファイル (Memory.dat) ではないので書き換えません");
  // A result that is not about what the file is gets the same text with or without the path.
  EXPECT_EQ(MessageFor(CgRewriteResult::notMemoryFile, path_.native()), messages::NotMemoryFile());
}

TEST_F(MemoryFileTest, LargerFileKeepsItsLengthAndTail) {
  const std::vector<uint8_t> original = testsupport::MemoryBytes(70000);
  testsupport::WriteBytes(path_, original);
  EXPECT_EQ(Rewrite(path_, 1), CgRewriteResult::rewritten);
  const std::vector<uint8_t> after = testsupport::ReadBytes(path_);
  ASSERT_EQ(after.size(), original.size());
  EXPECT_EQ(after, Flagged(original, 1));
}

TEST_F(MemoryFileTest, FileOfTheWrongSizeIsRefusedUnchanged) {
  // 1233 bytes is refused while 1300 is accepted elsewhere; in each refused case the file stays
  // byte for byte as written.
  for (size_t size : {size_t(0), size_t(1), size_t(1233)}) {
    const std::vector<uint8_t> original = testsupport::MemoryBytes(size);
    testsupport::WriteBytes(path_, original);
    EXPECT_EQ(Rewrite(path_, 1), CgRewriteResult::notMemoryFile) << size;
    EXPECT_EQ(testsupport::ReadBytes(path_), original) << size;
  }

  // Far too large to be the gallery file: not read at all.
  testsupport::WriteBytes(path_, testsupport::MemoryBytes(1300));
  // Growing the file pads it with zero bytes up to kMaxMemoryFileSize + 1; the checks below show
  // that the length, the first 1300 bytes and the first padding byte all stay as they were.
  fs::resize_file(path_, kMaxMemoryFileSize + 1);
  EXPECT_EQ(Rewrite(path_, 1), CgRewriteResult::notMemoryFile);
  EXPECT_EQ(fs::file_size(path_), kMaxMemoryFileSize + 1);
  const std::vector<uint8_t> after = testsupport::ReadBytes(path_);
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 1300, testsupport::MemoryBytes(1300).begin()));
  EXPECT_EQ(after[1300], 0);
}

TEST_F(MemoryFileTest, FileThatShrinksAfterOpeningIsNotWritten) {
  const std::vector<uint8_t> original = testsupport::MemoryBytes(1300);
  testsupport::WriteBytes(path_, original);
  std::optional<OpenedMemoryFile> opened = OpenMemoryFile(path_);
  ASSERT_TRUE(opened);
  // Another program (the game) cuts the file short between the size and the read.
  fs::resize_file(path_, 1000);
  // The size taken at opening is 1300, but only 1000 bytes can be read, so the rewrite stops
  // before writing and the shortened file is left as it is.
  EXPECT_EQ(RewriteOpenedMemoryFile(std::move(*opened), 1), CgRewriteResult::readFailed);
  EXPECT_EQ(testsupport::ReadBytes(path_), std::vector<uint8_t>(original.begin(), original.begin() + 1000));
}

TEST_F(MemoryFileTest, MissingFileOrFolderCannotBeOpened) {
  EXPECT_FALSE(OpenMemoryFile(path_));
  // Opening never creates a file, and a folder path fails to open as well.
  EXPECT_FALSE(fs::exists(path_));  // never created
  EXPECT_FALSE(OpenMemoryFile(dir_.path()));
}

#ifndef _WIN32
TEST_F(MemoryFileTest, FailedWriteIsReportedAndNothingIsCut) {
  const std::vector<uint8_t> original = testsupport::MemoryBytes(1300);
  testsupport::WriteBytes(path_, original);
  std::optional<OpenedMemoryFile> opened = OpenMemoryFile(path_);
  ASSERT_TRUE(opened);

  // A file-size limit below the file's length stops the write part way, even for root.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const CgRewriteResult result = RewriteOpenedMemoryFile(std::move(*opened), 1);
  // The limit and the handler are restored straight after the call, before any check can end the
  // test early.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, CgRewriteResult::writeFailed);
  const std::vector<uint8_t> after = testsupport::ReadBytes(path_);
  ASSERT_EQ(after.size(), original.size());
  // Only the first 16 bytes may have been written; the length and every byte after them match the
  // original, so nothing was cut.
  EXPECT_TRUE(std::equal(after.begin() + 16, after.end(), original.begin() + 16));
}
#endif

// Each result maps to one of the shared message texts; two are also checked against their UTF-8
// wording.
TEST(MemoryFileMessages, EachResultHasTheProgramsText) {
  EXPECT_EQ(base::Utf8FromSjis(MessageFor(CgRewriteResult::rewritten)), "書き換えました");
  EXPECT_EQ(MessageFor(CgRewriteResult::rewritten), messages::Rewritten());
  EXPECT_EQ(MessageFor(CgRewriteResult::notMemoryFile), messages::NotMemoryFile());
  EXPECT_EQ(MessageFor(CgRewriteResult::readFailed), messages::CannotReadFile());
  EXPECT_EQ(MessageFor(CgRewriteResult::writeFailed), messages::CannotWriteFile());
  EXPECT_EQ(base::Utf8FromSjis(MessageFor(CgRewriteResult::writeFailed)), "ファイルに書き込めません");
}

}  // namespace
}  // namespace datafiles
