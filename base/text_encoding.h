#pragma once
// Shift-JIS (code page 932) is the text of the game's files and of the program's own
// texts inside the program. These convert at the edges: UTF-8 for terminals, JSON and
// source literals, UTF-16 for the Windows W functions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/paths.h"

namespace base {

// UTF-8 to Shift-JIS; a character that has no Shift-JIS form becomes '?'.
std::string SjisFromUtf8(std::string_view utf8);

// Shift-JIS to UTF-8; a byte sequence that is not Shift-JIS becomes U+FFFD.
std::string Utf8FromSjis(std::string_view sjis);

#ifdef _WIN32
std::wstring WideFromSjis(std::string_view sjis);
// A character that has no Shift-JIS form becomes '?'.
std::string SjisFromWide(std::wstring_view wide);
#endif

// A path (or a part of one, such as a file name) as Shift-JIS bytes, as the game's
// list file and the program's messages hold it.
std::string SjisFromPath(const PathString& path);

// True when the byte starts a Shift-JIS double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True when the byte can follow a lead byte (0x40-0x7E, 0x80-0xFC).
constexpr bool IsSjisTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Bytes of the Shift-JIS character that starts at `pos` (pos < text.size()): 2 for a lead
// byte followed by a trail byte, else 1. A lead byte at the end or before a byte that cannot
// follow it stands alone, so the byte after it is read as a character of its own.
constexpr size_t SjisCharLength(std::string_view text, size_t pos) {
  return IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
                 IsSjisTrailByte(static_cast<unsigned char>(text[pos + 1]))
             ? 2
             : 1;
}

// One code point read from UTF-8.
struct Utf8CodePoint {
  char32_t value;  // U+FFFD when the bytes are not UTF-8
  size_t length;   // bytes read: the sequence's length, or 1 when the bytes are not UTF-8
  bool valid;
};

// Decodes the UTF-8 sequence that starts at `pos` (pos < utf8.size()). Strict: an overlong
// form, a surrogate, a value above U+10FFFF, a stray continuation byte or a sequence cut
// short is not UTF-8, and gives U+FFFD for its first byte alone.
Utf8CodePoint DecodeUtf8(std::string_view utf8, size_t pos);

namespace detail {
// The platform halves of the conversions (text_encoding_posix.cpp / _win32.cpp). Each
// converts all of its input or nothing: nullopt when any part has no form in the other
// encoding. text_encoding.cpp replaces what these refuse, one character at a time.
std::optional<std::string> StrictUtf8FromSjis(std::string_view sjis);
std::optional<std::string> StrictSjisFromUtf8(std::string_view utf8);
}  // namespace detail

}  // namespace base
