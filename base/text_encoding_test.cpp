#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

struct Pair {
  std::string utf8;
  std::string sjis;
};

TEST(TextEncoding, ConvertsBothWaysByteForByte) {
  const Pair cases[] = {
      {"", ""},
      {"Data001.dat", "Data001.dat"},
      {"\\~", "\x5C\x7E"},                                  // single bytes stay as they are
      {"ユキノ", "\x83\x86\x83\x4C\x83\x6D"},
      {"エラー", "\x83\x47\x83\x89\x81\x5B"},
      {"ｱｲｳ", "\xB1\xB2\xB3"},                              // half-width katakana, one byte each
      {"ふゆ・ｂａｒｄ", "\x82\xD3\x82\xE4\x81\x45\x82\x82\x82\x81\x82\x92\x82\x84"},
      {"①", "\x87\x40"},                                    // an extension row of code page 932
      {std::string("a\0b", 3), std::string("a\0b", 3)},     // a zero byte is text like any other
  };
  for (const Pair& c : cases) {
    EXPECT_EQ(c.sjis, SjisFromUtf8(c.utf8)) << c.utf8;
    EXPECT_EQ(c.utf8, Utf8FromSjis(c.sjis)) << c.utf8;
  }
}

TEST(TextEncoding, InvalidShiftJisBecomesReplacementCharacterOneByteAtATime) {
  const std::string fffd = "\xEF\xBF\xBD";
  const Pair cases[] = {
      {fffd, "\x80"},
      {"A" + fffd + "B", "A\xA0" "B"},
      {fffd + fffd + fffd, "\xFD\xFE\xFF"},
      {"ユ" + fffd, "\x83\x86\x83"},       // a lead byte at the end
      {fffd + " ", "\x83\x20"},            // a lead byte before a byte that cannot follow it
      {fffd + "A", "\x85\x41"},            // an unassigned pair: its second byte is read again
      {fffd + "ユ", "\x85\x83\x86"},       // ... even when that byte starts a character
  };
  for (const Pair& c : cases) EXPECT_EQ(c.utf8, Utf8FromSjis(c.sjis));
}

TEST(TextEncoding, UnmappableOrInvalidUtf8BecomesQuestionMark) {
  const Pair cases[] = {
      {"caf\xC3\xA9", "caf?"},                    // é has no Shift-JIS form
      {"a\xF0\x9F\x98\x80" "b", "a?b"},           // nor has an emoji (one '?' for the character)
      {"ユ\xC3\xA9ノ", "\x83\x86?\x83\x6D"},
      {"\xFF", "?"},                              // not UTF-8: one '?' for each byte
      {"a\xE3\x81", "a??"},                       // cut short
      {"\xC0\xAF", "??"},                         // overlong form of '/'
      {"\xED\xA0\x80", "???"},                    // a surrogate
  };
  for (const Pair& c : cases) EXPECT_EQ(c.sjis, SjisFromUtf8(c.utf8)) << c.utf8;
}

TEST(TextEncoding, PathsBecomeShiftJis) {
  const Path path = std::filesystem::u8path("セーブ/Data001.dat");
  EXPECT_EQ("\x83\x5A\x81\x5B\x83\x75/Data001.dat", SjisFromPath(path.native()));
}

TEST(TextEncoding, SjisCharLengthIsTwoOnlyForALeadByteBeforeATrailByte) {
  struct Case {
    std::string text;
    size_t pos;
    size_t length;
  };
  const Case cases[] = {
      {"A", 0, 1},
      {"\x83\x86", 0, 2},               // ユ
      {"\x83\x86", 1, 1},               // read from its second byte: that byte alone
      {"\x81\x40", 0, 2},               // the lowest lead and trail bytes
      {"\xFC\xFC", 0, 2},               // the highest
      {"\x95\x5C", 0, 2},               // 表: a trail byte that is also '\'
      {"\xE0\x7F", 0, 1},               // 0x7F is no trail byte
      {"\x83\x20", 0, 1},               // nor is a space
      {"\x83\xFD", 0, 1},               // nor 0xFD
      {"\x83", 0, 1},                   // a lead byte at the end
      {"\xA0\x40", 0, 1},               // 0xA0, 0xFD-0xFF lead nothing
      {"\xFD\x40", 0, 1},
      {"\xB1\x40", 0, 1},               // half-width katakana is one byte
      {std::string("\x83\0", 2), 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisCharLength(c.text, c.pos), c.length) << c.pos << " " << c.text;
}

TEST(TextEncoding, DecodeUtf8ReadsOneCodePointAndRefusesWhatIsNotUtf8ByteByByte) {
  struct Case {
    const char* name;
    std::string text;
    char32_t value;
    size_t length;
  };
  const char32_t bad = 0xFFFD;
  const Case cases[] = {
      {"ASCII", "A", U'A', 1},
      {"zero byte", std::string("\0", 1), 0, 1},
      {"two bytes", "\xC3\xA9", 0xE9, 2},
      {"three bytes", "ユ", 0x30E6, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"U+FFFD itself", "\xEF\xBF\xBD", 0xFFFD, 3},
      {"highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"only the first code point", "\xC3\xA9" "A", 0xE9, 2},
      {"overlong '/' in two", "\xC0\xAF", bad, 1},
      {"overlong in three", "\xE0\x80\xAF", bad, 1},
      {"overlong in four", "\xF0\x80\x80\xAF", bad, 1},
      {"a surrogate", "\xED\xA0\x80", bad, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", bad, 1},
      {"no lead byte above 0xF4", "\xF5\x80\x80\x80", bad, 1},
      {"a stray continuation", "\x80", bad, 1},
      {"0xFF", "\xFF", bad, 1},
      {"cut short", "\xE3\x81", bad, 1},
      {"cut short by another lead", "\xE3\x81\xE3\x81\x82", bad, 1},
  };
  for (const Case& c : cases) {
    const Utf8CodePoint got = DecodeUtf8(c.text, 0);
    EXPECT_EQ(got.value, c.value) << c.name;
    EXPECT_EQ(got.length, c.length) << c.name;
    EXPECT_EQ(got.valid, c.value != bad || c.length > 1) << c.name;
  }
  EXPECT_EQ(DecodeUtf8("a\xE3\x81\x82", 1).value, 0x3042u);  // from the middle of a text
}

#ifdef _WIN32
TEST(TextEncoding, WideConversionsFollowTheSameRules) {
  EXPECT_EQ(L"\x30E6\x30AD", WideFromSjis("\x83\x86\x83\x4C"));
  EXPECT_EQ(L"A\xFFFD" L"B", WideFromSjis("A\x80" "B"));
  EXPECT_EQ(L"\xFFFD" L"A", WideFromSjis("\x85\x41"));
  EXPECT_EQ("\x83\x86\x83\x4C", SjisFromWide(L"\x30E6\x30AD"));
  EXPECT_EQ("a?b", SjisFromWide(L"a\xD800" L"b"));  // a lone surrogate
  EXPECT_EQ("a?b", SjisFromWide(L"a\xD83D\xDE00" L"b"));
  EXPECT_EQ("caf?", SjisFromWide(L"caf\x00E9"));
}
#endif

}  // namespace
}  // namespace base
