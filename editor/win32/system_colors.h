#pragma once
// The colours the main window paints its labels and its divider line in. The layout gives the
// labels and the line a fixed black on the face colour, which a light face keeps exactly. A
// high-contrast theme chooses its own colours for text on the face (white on black in High
// Contrast Black, where fixed black would vanish): there every label and the line take the
// system's pair COLOR_BTNTEXT on COLOR_BTNFACE. A dark face without the high-contrast flag (a
// custom colour scheme) is judged by contrast: wherever black would be hard to read on the
// face, the labels and the line take COLOR_BTNTEXT, or white or black, whichever reads best.
#include <windows.h>

#include "editor/ui/control.h"

namespace editor::win32 {

struct StaticColors {
  COLORREF labelText;  // a label in the layout's black font
  COLORREF otherText;  // a label in the window-text colour
  COLORREF face;       // the background behind both
  HBRUSH faceBrush;
  HBRUSH lineBrush;  // fills the divider line; system-owned, never deleted
};

// The colours for the theme in force: high contrast on or off.
StaticColors MainWindowColors(bool highContrast);

// The contrast ratio of two colours (1 to 21), as the web's accessibility guidelines count it.
double ContrastRatio(COLORREF a, COLORREF b);
// Text in `wanted` stays readable on `face` (a ratio of at least 4.5).
bool ReadableOn(COLORREF wanted, COLORREF face);
// The text colour of a label in `font`.
COLORREF LabelTextColor(const StaticColors& colors, ui::FontColor font);

// Whether the person has chosen a high-contrast theme (SPI_GETHIGHCONTRAST).
bool HighContrastOn();

}  // namespace editor::win32
