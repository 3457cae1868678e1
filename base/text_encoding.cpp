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

// The length of the well-formed UTF-8 sequence that starts at `i`, or 0 (overlong forms,
// surrogates and values above U+10FFFF are not well-formed).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return IsContinuation(s, i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : 0xBF;
    return IsContinuation(s, i + 1, low, high) && IsContinuation(s, i + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    return IsContinuation(s, i + 1, low, high) && IsContinuation(s, i + 2) && IsContinuation(s, i + 3)
               ? 4
               : 0;
  }
  return 0;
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
