#pragma once
// A save handed to the editor from outside: the command line of this start, a second start
// that passes its file to the running copy (WM_COPYDATA to its main window), and files
// dropped onto the window from Explorer.
#include <windows.h>
#include <shellapi.h>  // HDROP (its functions are looked up at run time)

#include <optional>
#include <string>

namespace editor::win32 {

// What WM_COPYDATA carries from one copy to the other: this tag in dwData, then the path as
// UTF-16 with its terminating zero.
constexpr ULONG_PTR kOpenFileTag = 0x46424F46;  // "FBOF"
// The longest path handed over, in UTF-16 units with the zero.
constexpr size_t kMaxHandedPathUnits = 32768;

// The file named on this start's command line (the first argument), or nullopt.
std::optional<std::wstring> FileOnCommandLine();

// Hands `path` to the copy whose main window has class `window_class`, brings that window
// to the front and returns true once it has taken the message. False when there is no such
// window or it did not answer.
bool HandToRunningCopy(const std::wstring& path, const wchar_t* window_class = L"TForm1");

// The path a WM_COPYDATA carries, or nullopt when the message is not ours: another tag, an
// odd or oversized length, or no terminating zero within the data.
std::optional<std::wstring> PathFromCopyData(const COPYDATASTRUCT* data);

// The first of the files dropped (WM_DROPFILES), which ends the drop; nullopt when the drop
// holds none that can be read.
std::optional<std::wstring> FirstDroppedFile(HDROP drop);

}  // namespace editor::win32
