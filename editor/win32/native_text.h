#pragma once
// Texts between the program (Shift-JIS) and the native controls (UTF-16), and offsets in
// them: the model counts bytes of Shift-JIS, the controls UTF-16 units.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace editor::win32 {

inline std::wstring Wide(const std::string& sjis) { return base::WideFromSjis(sjis); }

inline std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

// UTF-16 units of the first `bytes` bytes of a Shift-JIS text.
inline int WideOffset(const std::string& sjis, size_t bytes) {
  return static_cast<int>(Wide(sjis.substr(0, std::min(bytes, sjis.size()))).size());
}

// Shift-JIS bytes of the first `units` UTF-16 units of a text.
inline size_t SjisOffset(const std::wstring& wide, size_t units) {
  return base::SjisFromWide(std::wstring_view(wide).substr(0, std::min(units, wide.size()))).size();
}

}  // namespace editor::win32
