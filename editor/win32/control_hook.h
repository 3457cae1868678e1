// Our window procedure in front of a native control's own.
//
// Not comctl32's SetWindowSubclass as a rule: that finds its chain in the window's properties
// at every message, and under wine each property look-up is a call to the window server,
// which for 75 controls made and painted costs more than building the window itself. Here the
// chain is one record behind the control's GWLP_USERDATA (which standard controls leave to
// the program), read without leaving the process.
//
// A control whose GWLP_USERDATA someone else holds already (a tool that hooked it first) would
// lose its data to ours: that control alone gets comctl32's subclass instead, slower but
// sharing the window with anyone.
#pragma once

#include <windows.h>

namespace editor::win32 {

using ControlProc = LRESULT (*)(void* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Puts `proc` in front of `window`'s procedure; `context` is handed to it with every message.
// The hook takes itself away when the window is destroyed. False when it could be set neither
// way, or the window has one of ours already.
bool HookControl(HWND window, ControlProc proc, void* context);
// Passes a message on to the procedure the control had before it was hooked. Called from the
// hooked procedure, on the way the message came in.
LRESULT CallControlOriginal(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace editor::win32
