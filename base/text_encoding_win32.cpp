// The table look-ups of the text conversions through the Windows code page functions
// (932: Shift-JIS with the Windows extensions).
#include <windows.h>

#include <climits>

#include "base/text_encoding.h"

namespace base {
namespace {

constexpr UINT kShiftJis = 932;

std::optional<std::wstring> WideFrom(UINT codePage, DWORD flags, std::string_view in) {
  if (in.empty()) return std::wstring();
  if (in.size() > INT_MAX) return std::nullopt;
  const int inLength = static_cast<int>(in.size());
  const int length = MultiByteToWideChar(codePage, flags, in.data(), inLength, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring out(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(codePage, flags, in.data(), inLength, out.data(), length) != length)
    return std::nullopt;
  return out;
}

// usedDefault: when given, set to whether any character had no form in the code page
// (never asked for CP_UTF8, which does not allow it).
std::optional<std::string> MultiByteFrom(UINT codePage, DWORD flags, std::wstring_view in,
                                         BOOL* usedDefault) {
  if (in.empty()) return std::string();
  if (in.size() > INT_MAX) return std::nullopt;
  const int inLength = static_cast<int>(in.size());
  const char* defaultChar = usedDefault ? "?" : nullptr;
  const int length = WideCharToMultiByte(codePage, flags, in.data(), inLength, nullptr, 0,
                                         defaultChar, usedDefault);
  if (length <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(codePage, flags, in.data(), inLength, out.data(), length, defaultChar,
                          usedDefault) != length)
    return std::nullopt;
  return out;
}

// Lone surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view wide) {
  return MultiByteFrom(CP_UTF8, 0, wide, nullptr).value_or(std::string());
}

}  // namespace

namespace detail {

std::optional<std::string> StrictUtf8FromSjis(std::string_view sjis) {
  const std::optional<std::wstring> wide = WideFrom(kShiftJis, MB_ERR_INVALID_CHARS, sjis);
  if (!wide) return std::nullopt;
  return MultiByteFrom(CP_UTF8, 0, *wide, nullptr);
}

std::optional<std::string> StrictSjisFromUtf8(std::string_view utf8) {
  const std::optional<std::wstring> wide = WideFrom(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
  if (!wide) return std::nullopt;
  // No "best fit": a character without its own Shift-JIS form is refused, not approximated.
  BOOL usedDefault = FALSE;
  std::optional<std::string> sjis = MultiByteFrom(kShiftJis, WC_NO_BEST_FIT_CHARS, *wide, &usedDefault);
  if (!sjis || usedDefault) return std::nullopt;
  return sjis;
}

}  // namespace detail

std::wstring WideFromSjis(std::string_view sjis) {
  // Through UTF-8, so that a sequence that is not Shift-JIS becomes U+FFFD exactly as there.
  return WideFrom(CP_UTF8, 0, Utf8FromSjis(sjis)).value_or(std::wstring());
}

std::string SjisFromWide(std::wstring_view wide) { return SjisFromUtf8(Utf8FromWide(wide)); }

std::string SjisFromPath(const PathString& path) { return SjisFromWide(path); }

}  // namespace base
