#pragma once
// A save handed to the editor from outside: the command line of this start, a second start
// that passes its file to the running copy (WM_COPYDATA to its main window), and files
// dropped onto the window from Explorer. Every path is made absolute where it comes in, against
// the current folder of the process that was given it: the running copy's own folder means
// nothing to a name the person typed elsewhere.
#include <windows.h>
#include <shellapi.h>  // HDROP (its functions are looked up at run time)

#include <optional>
#include <string>

namespace editor::win32 {

// What WM_COPYDATA carries from one copy to the other: this tag in dwData, then the absolute
// path as UTF-16 with its terminating zero.
constexpr ULONG_PTR kOpenFileTag = 0x46424F46;  // "FBOF"
// The longest path handed over, in UTF-16 units with the zero.
constexpr size_t kMaxHandedPathUnits = 32768;
// The window property by which our main window tells itself apart from any other window of
// its class: its value is kOpenFileTag while the window takes files handed over.
constexpr wchar_t kHandOverProperty[] = L"FB_EDIT.OpenFile";
// How long a second start waits for the running copy's window (a copy still starting).
constexpr DWORD kHandOverPatienceMs = 10000;

// The file named on this start's command line (the first argument), made absolute against
// the current folder, or nullopt.
std::optional<std::wstring> FileOnCommandLine();

// Marks `window` as ours, the one to hand files to; false when the mark could not be set.
bool MarkAsReceiver(HWND window);
// Takes the mark away again (before the window is destroyed).
void UnmarkReceiver(HWND window);
// The first top-level window of class `window_class` that carries our mark, of any process;
// nullptr when there is none.
HWND FindReceiver(const wchar_t* window_class = L"TForm1");

enum class HandOver {
  kHanded,    // the running copy took the path
  kNoWindow,  // no window of ours came within the patience
  kNoCopy,    // while waiting, the single-copy mutex went: the copy ended without a window
  kRefused,   // the window did not answer, or did not take the path
};

// Hands `path` (made absolute against this process's current folder) to the running copy's
// window, waiting up to `patience_ms` for that window to appear as long as the single-copy
// mutex `mutex_name` exists, then brings forward what the person works in there: the window's
// open dialog or message box, else the window itself.
HandOver HandToRunningCopy(const std::wstring& path, DWORD patience_ms = kHandOverPatienceMs,
                           const wchar_t* window_class = L"TForm1", const wchar_t* mutex_name = L"AppMutex");

// Tells the person that `path` could not be handed to the running copy (a message box of no
// window).
void ShowHandOverFailure(const std::wstring& path);

// The path a WM_COPYDATA carries, or nullopt when the message is not ours: another tag, an
// odd or oversized length, no terminating zero within the data, or a path that is not
// absolute (whose folder only the sender knew).
std::optional<std::wstring> PathFromCopyData(const COPYDATASTRUCT* data);

// The first of the files dropped (WM_DROPFILES), made absolute, which ends the drop; nullopt
// when the drop holds none that can be read.
std::optional<std::wstring> FirstDroppedFile(HDROP drop);

}  // namespace editor::win32
