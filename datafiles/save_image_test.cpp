/*
 * Tests reading, checking, naming and writing save images, and the file and time helpers that go
 * with them. Each test writes real files into a TempDir, reads them back through ReadSaveImage or
 * the two-step OpenSaveForReading and ReadOpenedSave, and checks the result with HasSaveData and
 * CharacterName. Writing always goes through OpenSaveTarget and then WriteSaveImage, which
 * consumes the GameFile. The non-Windows tests change process-wide state (the file-size limit,
 * SIGXFSZ handling, TZ) and restore it before they end.
 */
#include "datafiles/save_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/byte_order.h"
#include "datafiles/file_system.h"
#include "base/text_encoding.h"
#include "datafiles/world_block.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace datafiles {
namespace {

namespace fs = std::filesystem;
using testsupport::DefaultSampleSave;
using testsupport::ReadBytes;
using testsupport::SaveBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Sets bytesRead to the whole buffer, as if one read had delivered every byte, so tests can build
// images without touching a file.
SaveImage ImageOf(std::vector<uint8_t> bytes) {
  const auto size = static_cast<uint32_t>(bytes.size());
  return SaveImage{std::move(bytes), size};
}

// The default sample save, serialized at `size` bytes (1600 unless given), so size cases can share
// one set of contents.
std::vector<uint8_t> SampleBytes(size_t size = 1600) {
  testsupport::SampleSave save = DefaultSampleSave();
  save.size = size;
  return SaveBytes(save);
}

// A file of `size` bytes that starts with `head` and is sparse after it.
void WriteLargeFile(const base::Path& path, const std::vector<uint8_t>& head, uint64_t size) {
  WriteBytes(path, head);
  fs::resize_file(path, size);
}

TEST(SaveImage, ReadsTheWholeFileAndItsNames) {
  TempDir dir;
  const std::vector<uint8_t> bytes = SampleBytes();
  WriteBytes(dir / "Data001.dat", bytes);

  const std::optional<SaveImage> image = ReadSaveImage(dir / "Data001.dat");
  ASSERT_TRUE(image);
  EXPECT_EQ(bytes, image->buffer);
  EXPECT_EQ(1600u, image->bytesRead);
  EXPECT_TRUE(HasSaveData(*image));
  const testsupport::SampleSave sample = DefaultSampleSave();
  for (int k = 0; k < kCharacterCount; ++k)
    EXPECT_EQ(base::SjisFromUtf8(sample.characters[size_t(k)].nameUtf8), CharacterName(*image, k)) << k;
}

// The four bytes at kSaveDataMarkerOffset (1016 to 1019 here) must all be 0xFF. A file shorter
// than kMinSaveFileSize is refused even when its marker fits: the 1451-byte case is refused, the
// 1452-byte case accepted.
TEST(SaveImage, MarkerAloneDecidesForFilesOfAtLeast1452Bytes) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<std::pair<size_t, uint8_t>> changes;
    bool accepted;
  };
  const Case cases[] = {
      {"sample", 1600, {}, true},
      {"exactly 1452 bytes", 1452, {}, true},
      {"1451 bytes", 1451, {}, false},
      {"1020 bytes: the marker fits, the world block does not", 1020, {}, false},
      {"marker byte 1016 one off", 1600, {{1016, 0xFE}}, false},
      {"marker byte 1017 one off", 1600, {{1017, 0xFE}}, false},
      {"marker byte 1018 one off", 1600, {{1018, 0xFE}}, false},
      {"marker byte 1019 one off", 1600, {{1019, 0x7F}}, false},
      {"bytes around the marker changed", 1600, {{1015, 0xFF}, {1020, 0xFF}}, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Zeros everywhere but the marker: nothing else is looked at.
    std::vector<uint8_t> bytes(c.size, 0);
    // The `i < c.size` bound keeps writes inside the vector. In the 1020-byte case the marker's
    // last byte is index 1019, the file's last byte.
    for (size_t i = kSaveDataMarkerOffset; i < kSaveDataMarkerOffset + 4 && i < c.size; ++i) bytes[i] = 0xFF;
    // Changes are applied after the marker, so they override it. 0xFE and 0x7F each differ from
    // 0xFF in a single bit, the lowest and the highest.
    for (const auto& [offset, value] : c.changes) bytes[offset] = value;
    WriteBytes(dir / "Data.dat", bytes);

    const std::optional<SaveImage> image = ReadSaveImage(dir / "Data.dat");
    // A readable file of any size opens; rejection shows only in HasSaveData.
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(c.accepted, HasSaveData(*image)) << c.what;
    // Below the minimum size the buffer stays empty, so the size is checked before any byte is
    // read.
    if (c.size < kMinSaveFileSize) {
      EXPECT_TRUE(image->buffer.empty()) << c.what << ": not read at all";
    }
  }
}

// A zero-byte file yields an image, not nullopt, and HasSaveData refuses it.
TEST(SaveImage, EmptyFileOpensButIsRefused) {
  TempDir dir;
  WriteBytes(dir / "Data.dat", {});
  const std::optional<SaveImage> image = ReadSaveImage(dir / "Data.dat");
  ASSERT_TRUE(image);
  EXPECT_FALSE(HasSaveData(*image));
}

// Neither a missing file nor a folder opens, and the failed open creates no file.
TEST(SaveImage, MissingFileOrFolderCannotBeOpened) {
  TempDir dir;
  EXPECT_FALSE(ReadSaveImage(dir / "Data001.dat"));
  EXPECT_FALSE(fs::exists(dir / "Data001.dat"));
  EXPECT_FALSE(ReadSaveImage(dir.path()));
  EXPECT_FALSE(OpenSaveForReading(dir.path()));
}

// The size is fixed when the file is opened (1600). Shrinking the file before the read leaves
// bytesRead at 1500, below that size, and such an image is refused.
TEST(SaveImage, ReadThatDeliversFewerBytesThanTheSizeIsRefused) {
  TempDir dir;
  WriteBytes(dir / "Data.dat", SampleBytes(1600));
  std::optional<OpenedSave> opened = OpenSaveForReading(dir / "Data.dat");
  ASSERT_TRUE(opened);
  EXPECT_EQ(1600u, opened->size);
  fs::resize_file(dir / "Data.dat", 1500);  // the game shortens the file between the halves

  const SaveImage image = ReadOpenedSave(std::move(*opened));
  EXPECT_EQ(1500u, image.bytesRead);
  EXPECT_FALSE(HasSaveData(image));
}

TEST(SaveImage, FileLargerThanAnySaveIsNotRead) {
  TempDir dir;
  const std::vector<uint8_t> head = SampleBytes();
  struct Case {
    uint64_t size;
    bool accepted;
  };
  // 4 GiB + 1600: its low 32 bits alone would look like a good 1600-byte save.
  for (const Case c : {Case{kMaxSaveFileSize, true}, Case{kMaxSaveFileSize + 1, false},
                       Case{(uint64_t(1) << 32) + 1600, false}}) {
    // The same path is reused, and resize_file sets each case's size exactly; the sample head
    // keeps the marker in place.
    WriteLargeFile(dir / "Data.dat", head, c.size);
    std::optional<OpenedSave> opened = OpenSaveForReading(dir / "Data.dat");
    ASSERT_TRUE(opened);
    // The opened size keeps all 64 bits, so the 4 GiB + 1600 case is seen as too large.
    EXPECT_EQ(c.size, opened->size);
    const SaveImage image = ReadOpenedSave(std::move(*opened));
    EXPECT_EQ(c.accepted, HasSaveData(image)) << c.size;
    if (!c.accepted) {
      // A capacity of zero shows that a refused size allocates no buffer at all.
      EXPECT_EQ(0u, image.buffer.capacity()) << c.size;
      EXPECT_EQ(0u, image.bytesRead) << c.size;
    }
  }
}

// The name field is the first 16 bytes of each record; records 0, 7 and 9 are each tried.
TEST(SaveImage, CharacterNameStopsAtTheFirstZeroOrAfter16Bytes) {
  struct Case {
    const char* what;
    std::string field;  // the 16 bytes of the name field
    std::string name;
  };
  const Case cases[] = {
      {"16 non-zero bytes", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"three letters, zero, other bytes", std::string("ABC\0XYZXYZXYZXY", 16), "ABC"},
      {"zero first", std::string("\0BCDEFGHIJKLMNO", 16), ""},
      {"zero last", std::string("ABCDEFGHIJKLMNO\0", 16), "ABCDEFGHIJKLMNO"},
      {"Shift-JIS kept as bytes", std::string("\x83\x86\x83\x4C\x83\x6D\0ZZZZZZZZZ", 16),
       "\x83\x86\x83\x4C\x83\x6D"},
  };
  for (int record : {0, 7, 9}) {
    for (const Case& c : cases) {
      SaveImage image = ImageOf(SampleBytes());
      // Record k starts at k * kCharacterRecordSize in the buffer.
      uint8_t* field = image.buffer.data() + kCharacterRecordSize * size_t(record);
      std::copy(c.field.begin(), c.field.end(), field);
      field[16] = 'Q';  // the byte after the field (weaponCode) is not part of the name
      EXPECT_EQ(c.name, CharacterName(image, record)) << c.what << ", record " << record;
    }
  }
}

// A 2000-byte old file of 0xEE, so every byte the write leaves alone can be recognized.
class SaveTarget : public ::testing::Test {
 protected:
  // The old file: 2000 bytes of 0xEE.
  void SetUp() override { WriteBytes(target_, std::vector<uint8_t>(2000, 0xEE)); }
  TempDir dir_;
  const base::Path target_ = dir_ / "Data002.dat";
};

// A 1452-byte image written over a 2000-byte file replaces the first 1452 bytes and keeps the
// file's length.
TEST_F(SaveTarget, WritesBytesReadOverTheStartWithoutTruncating) {
  const SaveImage image = ImageOf(SampleBytes(1452));
  std::optional<GameFile> file = OpenSaveTarget(target_);
  ASSERT_TRUE(file);
  const std::optional<FileTime> written = WriteSaveImage(image, std::move(*file));
  ASSERT_TRUE(written);

  const std::vector<uint8_t> after = ReadBytes(target_);
  ASSERT_EQ(2000u, after.size());
  EXPECT_TRUE(std::equal(image.buffer.begin(), image.buffer.end(), after.begin()));
  EXPECT_TRUE(std::all_of(after.begin() + 1452, after.end(), [](uint8_t b) { return b == 0xEE; }));

  // The time given is the file's own last-write time.
  std::optional<GameFile> reopened = GameFile::OpenExisting(target_);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->LastWriteTime()->ticks, written->ticks);
  EXPECT_GT(written->ticks, FileTimeFromUnixSeconds(1500000000).ticks);  // 2017, not zero
}

// Only the first bytesRead bytes (2200 of 2400) reach the file, which grows from 2000 to 2200
// bytes.
TEST_F(SaveTarget, WritesOnlyBytesReadAndGrowsAShorterFile) {
  SaveImage image = ImageOf(SampleBytes(2400));
  image.bytesRead = 2200;  // the read delivered less than the buffer holds
  std::optional<GameFile> file = OpenSaveTarget(target_);
  ASSERT_TRUE(file);
  ASSERT_TRUE(WriteSaveImage(image, std::move(*file)));
  const std::vector<uint8_t> after = ReadBytes(target_);
  EXPECT_EQ(std::vector<uint8_t>(image.buffer.begin(), image.buffer.begin() + 2200), after);
}

// OpenSaveTarget never creates a file. A missing file, a missing folder and a folder are all
// refused.
TEST_F(SaveTarget, OnlyAnExistingFileIsATarget) {
  EXPECT_FALSE(OpenSaveTarget(dir_ / "Data003.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "Data003.dat"));
  EXPECT_FALSE(OpenSaveTarget(dir_ / "missing" / "Data003.dat"));
  EXPECT_FALSE(OpenSaveTarget(dir_.path()));
}

// Writing to a closed GameFile yields no time.
TEST_F(SaveTarget, ClosedTargetGivesNoTime) {
  std::optional<GameFile> file = OpenSaveTarget(target_);
  ASSERT_TRUE(file);
  file->Close();
  EXPECT_FALSE(WriteSaveImage(ImageOf(SampleBytes()), std::move(*file)));
}

#ifndef _WIN32
// The file-size limit makes the medium refuse the bytes past it: the first write is short,
// the next one fails.
TEST_F(SaveTarget, ShortWriteIsReported) {
  struct rlimit old;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
  struct rlimit limited = old;
  limited.rlim_cur = 2100;
  // With SIGXFSZ ignored, exceeding the limit makes the write fail instead of ending the process.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));

  std::optional<GameFile> file = OpenSaveTarget(target_);
  // The write runs only if the open succeeded, and nothing is asserted yet, so the limit and the
  // handler are restored below even on failure.
  const std::optional<FileTime> written =
      file ? WriteSaveImage(ImageOf(SampleBytes(2400)), std::move(*file)) : std::nullopt;

  // Restored before the first ASSERT, which would return early and leave the limit in force for
  // later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(file);
  EXPECT_FALSE(written);
}
#endif

// What a save leaves in the file: the world values and nothing else changed.
TEST(SaveRoundTrip, SaveChangesOnlyTheWrittenFields) {
  TempDir dir;
  const std::vector<uint8_t> original = SampleBytes();
  WriteBytes(dir / "Data001.dat", original);

  std::optional<SaveImage> image = ReadSaveImage(dir / "Data001.dat");
  ASSERT_TRUE(image && HasSaveData(*image));
  // The world block is read from the image buffer, changed and written back into that buffer, and
  // then the whole image is written to the file.
  WorldBlock world = ReadWorldBlock(*image);
  world.land = 99;
  world.year = 0;
  WriteWorldBlock(*image, world);
  std::optional<GameFile> target = OpenSaveTarget(dir / "Data001.dat");
  ASSERT_TRUE(target);
  ASSERT_TRUE(WriteSaveImage(*image, std::move(*target)));

  std::vector<uint8_t> expected = original;
  // Each changed value fits in one byte at its offset, so the expected file differs from the
  // original in exactly these two bytes.
  expected[WorldBlockOffsets::land] = 99;
  expected[WorldBlockOffsets::year] = 0;
  EXPECT_EQ(expected, ReadBytes(dir / "Data001.dat"));
}

// An empty file reads as an empty string, not nullopt; a missing file or a folder gives nullopt.
TEST(FileAccess, ReadWholeFileUnshared) {
  TempDir dir;
  const std::string text = "Data001 : x\r\n" + std::string(200000, 'z');  // past one read's piece
  testsupport::WriteText(dir / "PlayList.dat", text);
  EXPECT_EQ(text, ReadWholeFileUnshared(dir / "PlayList.dat"));
  testsupport::WriteText(dir / "Empty.dat", "");
  EXPECT_EQ("", ReadWholeFileUnshared(dir / "Empty.dat"));
  EXPECT_FALSE(ReadWholeFileUnshared(dir / "missing.dat"));
  EXPECT_FALSE(ReadWholeFileUnshared(dir.path()));
}

#ifndef _WIN32
// Only regular files are game files; a FIFO must not even block the open.
TEST(FileAccess, OnlyRegularFilesOpen) {
  TempDir dir;
  const base::Path fifo = dir / "Data001.dat";
  // A FIFO at a save's name; every opener must refuse it, and ReplaceWholeFile reports Failed
  // rather than replacing it.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  EXPECT_FALSE(GameFile::OpenExisting(fifo));
  EXPECT_FALSE(ReadSaveImage(fifo));
  EXPECT_FALSE(OpenSaveTarget(fifo));
  EXPECT_FALSE(ReadWholeFileUnshared(fifo));
  EXPECT_EQ(datafiles::fs::ReplaceWholeFile(fifo.native(), "x", datafiles::fs::Target::MustExist),
            datafiles::fs::ReplaceResult::Failed);
}

// Root may write a read-only file; the refusal is seen only where it may not.
TEST(FileAccess, ReadOnlyFileCannotBeOpened) {
  TempDir dir;
  const base::Path path = dir / "Data001.dat";
  WriteBytes(path, SampleBytes());
  // Read permission only. If the process can still open the file for writing, as root can, the
  // refusals cannot be observed and the test is skipped.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).is_open())
    GTEST_SKIP() << "this process may write read-only files";
  EXPECT_FALSE(GameFile::OpenExisting(path));
  EXPECT_TRUE(ReadSaveImage(path)) << "looking needs no writing";
  EXPECT_FALSE(OpenSaveTarget(path));
  EXPECT_EQ(datafiles::fs::ReplaceWholeFile(path.native(), "x", datafiles::fs::Target::MustExist),
            datafiles::fs::ReplaceResult::ReadOnly);
  EXPECT_EQ(SampleBytes(), ReadBytes(path));
}

// On Linux the zone is the process's TZ, read again at every conversion.
TEST(LocalTime, FollowsTz) {
  // The old TZ is copied before setenv can change it, and restored or unset at the end.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct Case {
    const char* tz;
    int64_t unixSeconds;
    LocalDateTime expected;
  };
  const Case cases[] = {
      {"JST-9", 1700000000, {2023, 11, 15, 7, 13, 20}},   // 2023-11-14 22:13:20 UTC
      {"UTC0", 1700000000, {2023, 11, 14, 22, 13, 20}},
      {"JST-9", 946684799, {2000, 1, 1, 8, 59, 59}},
      {"EST5EDT,M3.2.0,M11.1.0", 1688212800, {2023, 7, 1, 8, 0, 0}},  // summer time of that day
      {"UTC0", -1, {1969, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    // No tzset call is needed here, since each conversion reads TZ again.
    setenv("TZ", c.tz, 1);
    FileTime time = FileTimeFromUnixSeconds(c.unixSeconds);
    // The added ticks stay within the same second, so the expected time holds only if the fraction
    // is dropped.
    time.ticks += 9999999;  // parts of a second do not round up
    const LocalDateTime t = ToLocalDateTime(time);
    EXPECT_EQ((std::vector<int>{c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                c.expected.minute, c.expected.second}),
              (std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}))
        << c.tz << " " << c.unixSeconds;
  }
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
}
#endif

}  // namespace
}  // namespace datafiles
