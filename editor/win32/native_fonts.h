#pragma once
// The fonts of the window. The layout names one Japanese face; where it is not installed the
// first installed face of a short list of Japanese UI faces with like metrics stands in, and
// where none is, the system's message font.
#include <windows.h>

#include <map>
#include <string>
#include <utility>

#include "editor/ui/control.h"

namespace editor::win32 {

// True when a font family of this name can be had (an installed face, or a name that the
// system maps onto one).
bool FontFaceAvailable(const std::wstring& face);

// The face to use for a wanted face name: the name itself when available, else the first
// available stand-in; empty when none is (the caller then uses the message font's face).
std::wstring ChooseFontFace(const std::wstring& wanted);

// Fonts made from the control layer's TFont, scaled, kept until Clear() (or destruction).
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();

  // The font for `font` with its height multiplied by `scale`.
  HFONT Get(const ui::TFont& font, double scale);
  // The font for `font` at this pixel height (negative: the character height).
  HFONT GetHeight(const ui::TFont& font, int height);
  // True when another face stands in for the one `font` names.
  bool IsStandIn(const ui::TFont& font);
  // Deletes every font made so far. Only after no window uses them any more.
  void Clear();

 private:
  std::map<std::pair<std::string, int>, HFONT> fonts_;  // (face name, pixel height)

  const std::wstring& FaceFor(const std::string& name);
};

}  // namespace editor::win32
