// The conversions' rules, the same on every platform: what counts as a character, and what
// replaces a character that has no form in the other encoding. The platform files do the
// table look-ups (iconv, or the Windows code page functions).
#include "base/text_encoding.h"

#include <cstddef>

namespace base {
namespace {

constexpr std::string_view kReplacementCharacterUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// The length of the Shift-JIS character that starts at `i`: 1 or 2, or 0 when the bytes
// there are not one (0x80, 0xA0, 0xFD-0xFF, or a lead byte without a trail byte).
size_t SjisCharacterLength(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const size_t n = SjisCharLength(s, i);
  return n == 2 || b < 0x80 || (b >= 0xA1 && b <= 0xDF) ? n : 0;
}

bool IsContinuation(std::string_view s, size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (i >= s.size()) return false;
  const auto b = static_cast<unsigned char>(s[i]);
  return b >= low && b <= high;
}

// The length of the well-formed UTF-8 sequence that starts at `i`, or 0.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const Utf8CodePoint c = DecodeUtf8(s, i);
  return c.valid ? c.length : 0;
}

template <typename LengthAt>
bool SplitsWhole(std::string_view s, LengthAt lengthAt) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = lengthAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Converts `s` whole when it can; otherwise one character at a time, putting `replacement`
// for each byte that starts no character (and going on after that byte) and for each
// character the platform cannot convert (going on after its first byte when
// `refusedGivesUpOneByte`, else after the whole character).
template <typename LengthAt, typename Strict>
std::string ConvertReplacing(std::string_view s, LengthAt lengthAt, Strict strict,
                             std::string_view replacement, bool refusedGivesUpOneByte) {
  if (s.empty()) return {};
  if (SplitsWhole(s, lengthAt)) {
    if (std::optional<std::string> whole = strict(s)) return *whole;
  }
  std::string out;
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size();) {
    const size_t n = lengthAt(s, i);
    if (n != 0) {
      if (std::optional<std::string> one = strict(s.substr(i, n))) {
        out += *one;
        i += n;
        continue;
      }
    }
    out += replacement;
    i += (n == 0 || refusedGivesUpOneByte) ? 1 : n;
  }
  return out;
}

}  // namespace

// The second byte's range rules out the overlong forms (after 0xE0, 0xF0), the surrogates
// (after 0xED) and the values above U+10FFFF (after 0xF4); 0xC0, 0xC1 and 0xF5-0xFF never
// start a sequence.
Utf8CodePoint DecodeUtf8(std::string_view utf8, size_t pos) {
  const auto b = static_cast<unsigned char>(utf8[pos]);
  const auto at = [&](size_t k) { return char32_t(static_cast<unsigned char>(utf8[pos + k]) & 0x3F); };
  if (b < 0x80) return {b, 1, true};
  if (b >= 0xC2 && b <= 0xDF && IsContinuation(utf8, pos + 1))
    return {(char32_t(b & 0x1F) << 6) | at(1), 2, true};
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : 0xBF;
    if (IsContinuation(utf8, pos + 1, low, high) && IsContinuation(utf8, pos + 2))
      return {(char32_t(b & 0x0F) << 12) | (at(1) << 6) | at(2), 3, true};
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    if (IsContinuation(utf8, pos + 1, low, high) && IsContinuation(utf8, pos + 2) &&
        IsContinuation(utf8, pos + 3))
      return {(char32_t(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3), 4, true};
  }
  return {0xFFFD, 1, false};
}

// A two-byte pair that code page 932 leaves unassigned gives up its first byte only: its
// second byte may be a character of its own (0x85 0x41 is U+FFFD then "A").
std::string Utf8FromSjis(std::string_view sjis) {
  return ConvertReplacing(sjis, SjisCharacterLength, detail::StrictUtf8FromSjis,
                          kReplacementCharacterUtf8, true);
}

// A character without a Shift-JIS form becomes one '?'; so does each byte of a sequence
// that is not UTF-8.
std::string SjisFromUtf8(std::string_view utf8) {
  return ConvertReplacing(utf8, Utf8SequenceLength, detail::StrictSjisFromUtf8, "?", false);
}

}  // namespace base
