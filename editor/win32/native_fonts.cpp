#include "editor/win32/native_fonts.h"

#include <cwchar>

#include "base/text_encoding.h"
#include "editor/win32/dpi.h"

namespace editor::win32 {
namespace {

// Proportional Japanese Gothic UI faces with metrics like the layout's face, best first.
constexpr const wchar_t* kStandIns[] = {
    L"MS PGothic", L"MS UI Gothic", L"Meiryo UI", L"Yu Gothic UI", L"IPAPGothic",
    L"VL PGothic", L"Noto Sans CJK JP", L"Source Han Sans JP", L"TakaoPGothic",
};

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

std::wstring MessageFontFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return metrics.lfMessageFont.lfFaceName;
  }
  return L"MS Shell Dlg 2";
}

}  // namespace

bool FontFaceAvailable(const std::wstring& face) {
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(query.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  EnumFontFamiliesExW(screen, &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

std::wstring ChooseFontFace(const std::wstring& wanted) {
  if (FontFaceAvailable(wanted)) return wanted;
  for (const wchar_t* face : kStandIns) {
    if (FontFaceAvailable(face)) return face;
  }
  return std::wstring();
}

FontCache::~FontCache() { Clear(); }

const std::wstring& FontCache::FaceFor(const std::string& name) {
  // Asking the system for faces is slow: each wanted face is looked up once per run, for every
  // cache (a new one is made whenever the window's scale changes).
  static std::map<std::string, std::wstring> chosen;
  auto face = chosen.find(name);
  if (face == chosen.end()) face = chosen.emplace(name, ChooseFontFace(base::WideFromSjis(name))).first;
  return face->second;
}

bool FontCache::IsStandIn(const ui::TFont& font) {
  return FaceFor(font.Name) != base::WideFromSjis(font.Name);
}

HFONT FontCache::Get(const ui::TFont& font, double scale) {
  // A negative height is the character height without internal leading; keep its sign.
  int height = ScalePixels(font.Height, scale);
  if (height == 0) height = font.Height < 0 ? -1 : 1;
  return GetHeight(font, height);
}

HFONT FontCache::GetHeight(const ui::TFont& font, int height) {
  const auto key = std::make_pair(font.Name, height);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  LOGFONTW logfont{};
  logfont.lfHeight = height;
  logfont.lfWeight = FW_NORMAL;
  logfont.lfCharSet = static_cast<BYTE>(font.Charset);
  logfont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logfont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logfont.lfQuality = DEFAULT_QUALITY;
  logfont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::wstring name = FaceFor(font.Name);
  if (name.empty()) {
    // No Japanese face at all: the message font, in whatever character set it has.
    name = MessageFontFace();
    logfont.lfCharSet = DEFAULT_CHARSET;
  }
  wcsncpy(logfont.lfFaceName, name.c_str(), LF_FACESIZE - 1);
  HFONT made = CreateFontIndirectW(&logfont);
  if (made == nullptr) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  else fonts_.emplace(key, made);
  return made;
}

void FontCache::Clear() {
  for (auto& entry : fonts_) DeleteObject(entry.second);
  fonts_.clear();
}

}  // namespace editor::win32
