/*
 * Picks the colours for the main window's labels and divider line from the system's face and
 * button-text colours. It judges them by a luminance contrast ratio against a threshold of 4.5.
 * MainWindowColors decides once per call, LabelTextColor then picks from that result by font, and
 * HighContrastOn supplies its flag.
 */
#include "editor/win32/system_colors.h"

#include <algorithm>
#include <cmath>

namespace editor::win32 {
namespace {

double Luminance(COLORREF color) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    // Linear up to 0.03928, then a 2.4 power curve.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(color)) + 0.7152 * channel(GetGValue(color)) + 0.0722 * channel(GetBValue(color));
}

}  // namespace

double ContrastRatio(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Lighter over darker, each plus 0.05: black on white gives (1 + 0.05) / (0 + 0.05) = 21, and
  // equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool ReadableOn(COLORREF wanted, COLORREF face) { return ContrastRatio(wanted, face) >= 4.5; }

StaticColors MainWindowColors(bool highContrast) {
  StaticColors colors{};
  colors.face = GetSysColor(COLOR_BTNFACE);
  colors.faceBrush = GetSysColorBrush(COLOR_BTNFACE);
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  const COLORREF themed = GetSysColor(COLOR_BTNTEXT);
  // High contrast always takes the theme's text colour. Otherwise it is taken only when black
  // fails 4.5 on the face and that text passes.
  if (highContrast || (!ReadableOn(black, colors.face) && ReadableOn(themed, colors.face))) {
    colors.labelText = colors.otherText = themed;
    colors.lineBrush = GetSysColorBrush(COLOR_BTNTEXT);
  } else if (!ReadableOn(black, colors.face) && ContrastRatio(white, colors.face) > ContrastRatio(black, colors.face)) {
    colors.labelText = colors.otherText = white;  // a scheme whose own text is hard to read too
    colors.lineBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  } else {
    colors.labelText = black;
    colors.otherText = GetSysColor(COLOR_WINDOWTEXT);
    colors.lineBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  }
  return colors;
}

COLORREF LabelTextColor(const StaticColors& colors, ui::FontColor font) {
  return font == ui::FontColor::Black ? colors.labelText : colors.otherText;
}

bool HighContrastOn() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  // A failed query counts as off.
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace editor::win32
