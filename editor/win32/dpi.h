#pragma once
// Display scaling: the program declares itself per-monitor DPI aware and scales its window by
// the DPI of the monitor the window is on. The newer calls are looked up at run time, so the
// program still starts on systems that lack them (Windows 7).
#include <windows.h>

namespace editor::win32 {

// The DPI at which the program's layout numbers are given.
constexpr UINT kDesignDpi = 96;

// Asks for per-monitor DPI awareness (v2 where the system has it, else v1, else system-wide
// awareness). The manifest declares the same; this covers a start without it. Call before
// the first window is made.
void EnableDpiAwareness();

// The DPI of the monitor `window` is on; the screen's DPI where the system cannot tell per
// window.
UINT DpiForWindow(HWND window);

// `value` pixels at kDesignDpi, scaled by `factor` and rounded to the nearest pixel.
int ScalePixels(int value, double factor);

}  // namespace editor::win32
