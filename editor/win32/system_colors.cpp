#include "editor/win32/system_colors.h"

namespace editor::win32 {

StaticColors MainWindowColors(bool highContrast) {
  StaticColors colors{};
  colors.face = GetSysColor(COLOR_BTNFACE);
  colors.faceBrush = GetSysColorBrush(COLOR_BTNFACE);
  if (highContrast) {
    colors.labelText = colors.otherText = GetSysColor(COLOR_BTNTEXT);
    colors.lineBrush = GetSysColorBrush(COLOR_BTNTEXT);
  } else {
    colors.labelText = RGB(0, 0, 0);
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
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace editor::win32
