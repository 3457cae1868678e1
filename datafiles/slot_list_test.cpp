#include "datafiles/slot_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#endif

#include "datafiles/app_error.h"
#include "base/text_encoding.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

TEST(SlotEntryLine, FormatsNameDatesAndTwelveHourClock) {
  struct Case {
    const char* name;
    int year, month, day;
    LocalDateTime savedAt;
    const char* expectedUtf8;
  };
  const Case cases[] = {
      {"Data001.dat", 3, 5, 14, {1998, 7, 21, 21, 5, 33},
       "Data001 : 03年05月14日 | 1998/07/21  09:05:33 PM"},
      {"Data002.dat", 3, 5, 14, {2024, 2, 29, 0, 5, 9},
       "Data002 : 03年05月14日 | 2024/02/29  00:05:09 AM"},
      {"Data002.dat", 3, 5, 14, {2024, 2, 29, 12, 5, 9},
       "Data002 : 03年05月14日 | 2024/02/29  00:05:09 PM"},
      {"Data002.dat", 3, 5, 14, {2024, 12, 31, 23, 59, 59},
       "Data002 : 03年05月14日 | 2024/12/31  11:59:59 PM"},
      {"Data002.dat", 3, 5, 14, {2024, 12, 31, 11, 59, 59},
       "Data002 : 03年05月14日 | 2024/12/31  11:59:59 AM"},
      {"Data012.dat", 5, 12, 28, {2001, 1, 2, 3, 4, 5},
       "Data012 : 05年12月28日 | 2001/01/02  03:04:05 AM"},
      // Short names are taken whole; the year keeps four places; wide values are not cut.
      {"D1", 123, -1, 0, {999, 1, 2, 3, 4, 5}, "D1 : 123年-1月00日 |  999/01/02  03:04:05 AM"},
      {"", 0, 0, 0, {10000, 1, 1, 13, 0, 0}, " : 00年00月00日 | 10000/01/01  01:00:00 PM"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(base::Utf8FromSjis(SlotEntryLine(c.name, c.year, c.month, c.day, c.savedAt)), c.expectedUtf8)
        << c.name;

  // The line is Shift-JIS: "年" is 0x94 0x4E.
  const std::string line = SlotEntryLine("Data001.dat", 3, 5, 14, {1998, 7, 21, 21, 5, 33});
  EXPECT_EQ(line.substr(0, 12), "Data001 : 03");
  EXPECT_EQ(line.substr(12, 2), "\x94\x4E");
  // Only the first seven bytes of the name, even inside a double-byte character.
  EXPECT_EQ(SlotEntryLine(Sjis("セーブ01.dat"), 1, 1, 1, {}).substr(0, 10), Sjis("セーブ0") + " : ");
}

TEST(WithCrLfLineBreaks, EveryLineBreakBecomesCrLf) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"no break", "no break"},
      // Double-byte characters whose second byte is 0x5C ("表", "ソ") or a lead byte ("亜")
      // pass through whole, and the breaks after them are still found.
      {"\x95\x5C\n\x83\x5C\r\x88\x9F\r\n", "\x95\x5C\r\n\x83\x5C\r\n\x88\x9F\r\n"},
      {"\x95\x5C\\\n", "\x95\x5C\\\r\n"},
      // A lead byte without its second byte does not swallow the break after it.
      {"\x95\n\x95\r", "\x95\r\n\x95\r\n"},
      {"x\x95", "x\x95"},
      // Half-width katakana are single bytes.
      {"\xB1\n\xDF\r", "\xB1\r\n\xDF\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithCrLfLineBreaks(c.in), c.out) << c.in;
}

TEST(SlotNumber, BytesFiveToSevenAsADecimalNumber) {
  struct Case {
    std::string name;
    std::optional<long> slot;
  };
  const Case cases[] = {
      {"Data000.dat", 0},   {"Data001.dat", 1},   {"Data012.dat", 12},  {"Data999", 999},
      {"Data12", 12},       {"Data7", 7},         {"Data-01.dat", -1},  {"Data-00.dat", -1},  {"Data+01.dat", 1},
      {"Data1.dat", std::nullopt},  // "1.d"
      {"Data", std::nullopt},       {"", std::nullopt},           {"Data-", std::nullopt},
      {"Data+.dat", std::nullopt},  {"Data 01.dat", std::nullopt}, {"Data01 .dat", std::nullopt},
      {"DataABC.dat", std::nullopt}, {"Data0x1.dat", std::nullopt}, {"Data--1", std::nullopt},
      {Sjis("Dataセーブ.dat"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SlotNumber(c.name), c.slot) << c.name;
}

TEST(ReplaceLine, ReplacesOneLineAndKeepsItsBreak) {
  struct Case {
    std::string text;
    long n;
    std::string out;
  };
  const std::string three = "a\r\nbb\r\nc\r\n";
  const Case cases[] = {
      {three, 0, "X\r\nbb\r\nc\r\n"},
      {three, 1, "a\r\nX\r\nc\r\n"},
      {three, 2, "a\r\nbb\r\nX\r\n"},
      {three, 3, "a\r\nbb\r\nc\r\nX"},  // the empty line after the last break
      {three, 4, three},
      {three, -1, three},
      {three, 1000000, three},
      {"", 0, "X"},
      {"", 1, ""},
      {"a\r\nb", 1, "a\r\nX"},
      {"a\r\n\r\nc", 1, "a\r\nX\r\nc"},
      {"\x95\x5C\r\nb", 1, "\x95\x5C\r\nX"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceLine(c.text, c.n, "X"), c.out) << c.text << " " << c.n;
}

// 1998-07-21 21:05:33 UTC.
constexpr int64_t kSavedAtUnix = 901055133;

class WriteSlotListEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // A fixed zone, so that the expected lines can be written out.
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
#endif
    listPath_ = dir_ / "PlayList.dat";
  }
  void TearDown() override {
#ifndef _WIN32
    if (savedTz_) setenv("TZ", savedTz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
#endif
  }

  // The line written for `name` at kSavedAtUnix with the in-game date 03年05月14日.
  static std::string ExpectedLine(const std::string& name) {
#ifdef _WIN32
    // wine takes its zone from the host when it starts; compare with the conversion itself.
    return SlotEntryLine(name, 3, 5, 14, ToLocalDateTime(FileTimeFromUnixSeconds(kSavedAtUnix)));
#else
    return name.substr(0, 7) + Sjis(" : 03年05月14日 | 1998/07/21  09:05:33 PM");
#endif
  }

  void Write(const std::string& name) {
    WriteSlotListEntry(name, dir_.folder(), 3, 5, 14, FileTimeFromUnixSeconds(kSavedAtUnix));
  }

  // The message of the AppError that Write(name) throws ("" when it throws none).
  std::string ErrorOf(const std::string& name) {
    try {
      Write(name);
    } catch (const AppError& e) {
      return e.what();
    }
    return "";
  }

  std::string ListPathSjis() const {
    return base::SjisFromPath(dir_.folder()) + "PlayList.dat";
  }

  testsupport::TempDir dir_;
  base::Path listPath_;
  std::optional<std::string> savedTz_;
};

TEST_F(WriteSlotListEntryTest, ReplacesTheSlotsLineOnly) {
  const std::string list = testsupport::PlayListText(3);
  testsupport::WriteText(listPath_, list);
  Write("Data001.dat");
  EXPECT_EQ(testsupport::ReadText(listPath_), ReplaceLine(list, 1, ExpectedLine("Data001.dat")));
  const std::string written = testsupport::ReadText(listPath_);
  EXPECT_EQ(written.substr(0, written.find("\r\n") + 2), list.substr(0, list.find("\r\n") + 2));

  Write("Data000.dat");
  Write("Data002.dat");
  EXPECT_EQ(testsupport::ReadText(listPath_), ExpectedLine("Data000.dat") + "\r\n" +
                                                  ExpectedLine("Data001.dat") + "\r\n" +
                                                  ExpectedLine("Data002.dat") + "\r\n");
#ifndef _WIN32
  EXPECT_EQ(base::Utf8FromSjis(ExpectedLine("Data001.dat")), "Data001 : 03年05月14日 | 1998/07/21  09:05:33 PM");
#endif
}

TEST_F(WriteSlotListEntryTest, SlotAfterTheLastBreakIsAppendedAndOneFurtherIsNot) {
  const std::string list = testsupport::PlayListText(3);
  testsupport::WriteText(listPath_, list);
  Write("Data004.dat");
  EXPECT_EQ(testsupport::ReadText(listPath_), list);
  Write("Data003.dat");
  EXPECT_EQ(testsupport::ReadText(listPath_), list + ExpectedLine("Data003.dat"));
}

TEST_F(WriteSlotListEntryTest, LineBreaksComeBackAsCrLf) {
  testsupport::WriteText(listPath_, "zero\none\rtwo\r\n\x95\x5C\nlast");
  Write("Data001.dat");
  EXPECT_EQ(testsupport::ReadText(listPath_),
            "zero\r\n" + ExpectedLine("Data001.dat") + "\r\ntwo\r\n\x95\x5C\r\nlast");
}

TEST_F(WriteSlotListEntryTest, NegativeSlotRewritesTheListUnchanged) {
  testsupport::WriteText(listPath_, "zero\none\n");
  for (const char* name : {"Data-01.dat", "Data-00.dat"}) {
    EXPECT_EQ(ErrorOf(name), "") << name;
    EXPECT_EQ(testsupport::ReadText(listPath_), "zero\r\none\r\n") << name;
  }
}

TEST_F(WriteSlotListEntryTest, NameWithoutSlotNumberIsReportedAndTheListUntouched) {
  const std::string list = "zero\none\n";  // lone LFs: a rewrite would show
  testsupport::WriteText(listPath_, list);
  EXPECT_EQ(ErrorOf("Data1.dat"), Sjis("'1.d' は整数ではありません"));
  EXPECT_EQ(ErrorOf("Dat"), Sjis("'' は整数ではありません"));
  EXPECT_EQ(testsupport::ReadText(listPath_), list);
}

TEST_F(WriteSlotListEntryTest, MissingListIsReportedBeforeTheSlotNumber) {
  const std::string expected = Sjis("ﾌｧｲﾙ ") + ListPathSjis() + Sjis(" は開けません");
  EXPECT_EQ(ErrorOf("Data001.dat"), expected);
  EXPECT_EQ(ErrorOf("Data1.dat"), expected);
  EXPECT_FALSE(std::filesystem::exists(listPath_));
}

TEST_F(WriteSlotListEntryTest, MessagesNameTheListPathInShiftJis) {
  // A folder with Japanese characters and a '%' in its name, holding no list.
  const base::Path folder = dir_.path() / fs::u8path("セーブ%s");
  fs::create_directory(folder);
  base::PathString folderString = folder.native();
  folderString.push_back(fs::path::preferred_separator);
  const std::string folderSjis = base::SjisFromPath(folderString);
  EXPECT_NE(folderSjis.find(Sjis("セーブ%s")), std::string::npos);
  try {
    WriteSlotListEntry("Data001.dat", folderString, 3, 5, 14, FileTimeFromUnixSeconds(kSavedAtUnix));
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(std::string(e.what()), Sjis("ﾌｧｲﾙ ") + folderSjis + "PlayList.dat" + Sjis(" は開けません"));
  }
}

// Makes the next replacement of the list fail while the list itself stays readable.
class ListWriteBlocker {
 public:
#ifdef _WIN32
  // The list open for reading in another program that does not share its deletion: the
  // list may not be deleted or replaced meanwhile. (A handle without data access, one that
  // asks only for the attributes, takes no part in sharing on Windows and stops nothing.)
  explicit ListWriteBlocker(const base::Path& list)
      : handle_(CreateFileW(list.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~ListWriteBlocker() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool active() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
#else
  // A file-size limit of a few bytes: writing the new list fails (EFBIG) even for root,
  // which permissions would not stop.
  explicit ListWriteBlocker(const base::Path&) {
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    active_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
    rlimit small = old_;
    small.rlim_cur = 16;
    active_ = active_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~ListWriteBlocker() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  bool active() const { return active_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool active_ = false;
#endif
};

TEST_F(WriteSlotListEntryTest, ListThatCannotBeWrittenIsReportedAndKeptWhole) {
  const std::string list = "zero\none\n";
  testsupport::WriteText(listPath_, list);
  std::string error;
  {
    ListWriteBlocker blocker(listPath_);
    ASSERT_TRUE(blocker.active());
    error = ErrorOf("Data001.dat");
  }
  EXPECT_EQ(error, Sjis("ﾌｧｲﾙ ") + ListPathSjis() + Sjis(" を作成できません"));
  EXPECT_EQ(testsupport::ReadText(listPath_), list);
  // Nothing is left behind beside the list.
  std::vector<base::Path> files;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (!testsupport::IsWineReplaceLeftover(entry.path())) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<base::Path>{base::Path("PlayList.dat")});

  // Once the obstacle has gone, the same call succeeds.
  EXPECT_EQ(ErrorOf("Data001.dat"), "");
  EXPECT_EQ(testsupport::ReadText(listPath_), "zero\r\n" + ExpectedLine("Data001.dat") + "\r\n");
}

}  // namespace
}  // namespace datafiles
