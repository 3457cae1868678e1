#pragma once
// Drives fb_edit.exe from a second process, as a person at the keyboard and mouse would:
// it starts the program, finds the window and its controls by their fixed IDs, types into
// boxes, clicks spin arrows and character buttons, picks items, chooses menu items by their
// access keys, fills the Open and Save dialogs and answers message boxes.
//
// Everything that waits for the program polls with a short sleep up to a deadline; a
// deadline passed means "did not happen" and throws DriverError (a test failure with a
// message), never a judgement of speed. A Program that goes out of scope ends the process it
// started, so a failing test never leaves the window behind.
#include <windows.h>

#include <cstdint>
#include <map>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gui {

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program's control IDs (GetDlgCtrlID) and menu commands: its automation contract.
namespace ids {
inline int MaskEdit(int n) { return 100 + n; }     // MaskEdit1..21
inline int UpDown(int n) { return 200 + n; }       // UpDown1..12, 15..21
inline int SpeedButton(int n) { return 300 + n; }  // SpeedButton1..10
inline int Label(int n) { return 500 + n; }        // Label1..21
constexpr int kComboBox = 400;
constexpr int kStatusBar = 401;
constexpr int kDivider = 402;
}  // namespace ids

// How a second start finds the running copy's window among other windows of class TForm1:
// this window property, whose value is the WM_COPYDATA tag of a file handed over.
constexpr wchar_t kHandOverProperty[] = L"FB_EDIT.OpenFile";
constexpr ULONG_PTR kOpenFileTag = 0x46424F46;

// Standard dialog controls.
constexpr int kFileNameBox = 0x47C;   // the file-name combo box of the Open/Save dialogs
constexpr int kFileTypeBox = 0x470;   // the file-type combo box
constexpr int kMessageText = 0xFFFF;  // the text of a message box

// UTF-8 (source literals) to UTF-16 and back.
std::wstring W(const char* utf8);
std::string U8(const std::wstring& wide);

// A Linux path ("/x/y") as wine sees it ("Z:\x\y"); other paths unchanged.
std::wstring WinePath(const std::wstring& path);

// Where fb_edit.exe is: FB_EDIT_EXE if set, else beside this program, else the build's
// editor folder seen from tests/gui.
std::wstring FbEditPath();

// How a message box looked. Its icon is the program's to check, where it shows the box: read
// back from the screen it would be a guess.
struct MessageBoxSeen {
  HWND window = nullptr;
  std::wstring title;
  std::wstring text;
  std::vector<int> buttons;  // the IDs of its buttons, in ID order (IDOK 1, IDYES 6, IDNO 7, ...)
  HWND owner = nullptr;
};
// The buttons' names, "OK" or "Yes No".
std::string ButtonNames(const std::vector<int>& buttons);

// An Open/Save dialog on the screen.
struct FileDialogSeen {
  HWND window = nullptr;
  std::wstring fileName;  // the text of the file-name box
  std::wstring fileType;  // the text of the file-type box (the filter's description)
  HWND owner = nullptr;
};

// The window's outer size.
struct Size {
  int width = 0, height = 0;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

class Program {
 public:
  // Starts fb_edit.exe (no handles inherited, so the process holds none of ctest's pipes),
  // with `file` on its command line when not empty, in the current folder `folder` (this
  // process's own when empty).
  explicit Program(const std::wstring& file = L"", const std::wstring& folder = L"");
  // Ends the process if it still runs.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD Pid() const { return pid_; }
  HANDLE Process() const { return process_; }

  // Waits for this process's visible TForm1 window and for the program to be idle.
  HWND WaitForMainWindow();
  HWND Main() const;

  // --- Reading the window ---
  HWND Control(int id) const;  // throws when the window has no such control
  std::wstring Text(int id) const;
  std::wstring Caption() const;
  bool Visible(int id) const;
  bool ButtonDown(int id) const;  // a character button in its down state
  // The outer size, less the rows a wrapping menu bar adds (the window grows by them).
  Size WindowSize() const;
  // Waits until the window has the size `expected`; gives the last size seen either way.
  Size WaitForSize(Size expected);
  // Waits until the control's text is `expected`; gives the last text seen either way.
  std::wstring WaitForText(int id, const std::wstring& expected);
  // The status bar's text as the bar itself holds it (SB_GETTEXTW into the program's memory).
  std::wstring StatusText() const;

  // --- Acting on it ---
  // Clicks into the box (focus), selects all its text and types `text` character by
  // character ('\b' is the backspace key), then waits until the program has handled it.
  void TypeInto(int id, const std::wstring& text);
  // Types into the control that has the keyboard focus, as it is (no click, no selection).
  void TypeIntoFocus(const std::wstring& text);
  // A key press (down and up) into the control that has the keyboard focus.
  void PressKeyInFocus(UINT vk);
  // Alt with `key` ('A'-'Z') into the control that has the keyboard focus, as the keyboard
  // sends it (WM_SYSCHAR): a dialog's access key.
  void PressAltKey(wchar_t key);
  // The ID of the control with the keyboard focus (the item box for the edit inside it);
  // 0 when none of the window's controls has it.
  int FocusedId() const;
  // Clicks the upper or lower arrow of an up-down control.
  void ClickSpin(int id, bool up);
  // Presses a character button.
  void PressButton(int id);
  // Focuses the item box, opens its list (F4), moves to entry `index` with the arrow keys
  // and closes the list with Enter.
  void PickComboEntry(int index);
  // Chooses a menu item with the keyboard: Alt+`top`, then `item` (0: the top item is a
  // command of its own). Posted: the item's command may open a modal dialog.
  void ChooseMenu(wchar_t top, wchar_t item = 0);
  // Opens the menu `top` by its access key and stays in it (to look at hints).
  void OpenMenu(wchar_t top);
  // A key press (down and up) posted to the main window.
  void PressKey(UINT vk);
  // Ctrl with `key` ('A'-'Z', '0'-'9') on the keyboard, with the window in front: the key's
  // real state, as the program's short-cut keys read it.
  void PressShortCut(wchar_t key);
  // The function key F`n` alone, the same way.
  void PressFunctionKey(int n);
  // Keys pressed one after the other on the keyboard (each down and up), the same way: they
  // reach the focused control as a person's do.
  void PressKeys(std::initializer_list<UINT> keys);
  // Ctrl with `key`, or the key `vk` alone, on the keyboard with the window in front, without
  // waiting for the program to handle them: for a program that is busy (waiting for a lock)
  // and takes no posted messages meanwhile.
  void SendShortCut(wchar_t key);
  void SendKey(UINT vk);
  // Asks the window to close (WM_CLOSE), as its caption's close button does.
  void Close();
  // Resizes the window from outside, as a dragged border does.
  void Resize(int width, int height);

  // Returns once the program has handled everything posted to it so far and a further round
  // of messages changes nothing on the screen; throws when it keeps changing.
  void Flush();

  // --- Dialogs and message boxes (top-level #32770 windows of this process) ---
  FileDialogSeen WaitForFileDialog();
  // Types `path` into the file-name box and presses OK; waits until the dialog closed.
  void AnswerFileDialog(const FileDialogSeen& dialog, const std::wstring& path);
  void CancelFileDialog(const FileDialogSeen& dialog);
  // The shell's folder picker (a #32770 whose file-name box is 0x480 under wine, 0x47C on
  // Windows): the folder typed into its name box and OK pressed until the picker has gone (the
  // first OK may only open the folder). Returns the window that owned the picker.
  HWND AnswerFolderPicker(const std::wstring& folder);
  // The number of entries the dialog's file list shows (waits until `expected` if given).
  int FileListCount(const FileDialogSeen& dialog, std::optional<int> expected = std::nullopt);
  MessageBoxSeen WaitForMessageBox();
  // Presses a button (IDOK, IDYES, IDNO) and waits until the box closed.
  void PressMessageButton(const MessageBoxSeen& box, int buttonId = IDOK);
  // True when a message box / file dialog of this process is on the screen now.
  bool MessageBoxShown() const;
  bool FileDialogShown() const;

  // --- The program's own dialogs (a top-level #32770 that holds a control with `controlId`) ---
  HWND WaitForDialog(int controlId);
  // Presses a button of the dialog (BM_CLICK, posted) and waits until the program is idle.
  void PressDialogButton(HWND dialog, int buttonId);
  // The rows of a report list, each row's cells, read from the program's memory.
  std::vector<std::vector<std::wstring>> ListRows(HWND list) const;
  // The selected row of a list; -1 for none.
  int ListSelection(HWND list) const;
  // Selects (and focuses) row `row` of a list of the program, as a click on it does, and
  // waits until the program has handled it.
  void SelectListRow(HWND list, int row);
  // Double-clicks row `row` of a list (selected by the first click, then the second click's
  // message at the row's middle) and waits until the program has handled it.
  void DoubleClickListRow(HWND list, int row);

  // What a picture of a dialog must agree with, as UTF-8 lines: the dialog's size on the
  // screen ("size 600x376", its frame included, as SaveScreenshot captures it), its title, and
  // for each child control in order the fixed texts a person sees: a button's caption
  // ("button 1302 開く(&O)"), a list's column titles ("list 1301 スロット|..."). Texts that
  // follow the dialog's state (the notices, the rows) are left out.
  std::string DialogRecord(HWND dialog) const;

  // Waits for the process to end; its exit code.
  DWORD WaitForExit();
  bool Running() const;

  // Captures the window (the main window unless told another) as it is on the screen into a
  // 24-bit .bmp file, once it has painted. It waits for the program to be idle (Flush): a
  // program waiting for the writers' lock takes no posted message until the wait is over, so
  // the picture would show the window after the wait; PixelsAsShown shows it during the wait.
  void SaveScreenshot(const std::wstring& bmpPath, HWND window = nullptr);
  // The pixels of a window (a control) as the screen shows them now: nothing is redrawn or
  // waited for, so it shows what the program has painted by itself. Rows top-down, 3 bytes a
  // pixel. With `bmpPath`, also saved there.
  std::vector<uint8_t> PixelsAsShown(HWND window, const std::wstring& bmpPath = L"") const;
  // The colour of a control's background (its top-left pixel) and of its ink (the pixel on
  // it most unlike the background), as the screen shows them.
  struct Ink {
    COLORREF background = 0, ink = 0;
  };
  Ink InkOf(HWND control);

 private:
  // What a person could see of the program now, as one string to compare.
  std::wstring Appearance() const;
  const std::wstring& CachedClassOf(HWND window) const;  // a window keeps its class
  void WaitForPopupMenu(wchar_t top);
  std::vector<HWND> TopLevelDialogs() const;
  HWND FocusWindow() const;
  HWND WaitForFocus() const;  // FocusWindow() once there is one; throws when none comes
  void PostClick(HWND window, int x, int y);
  void WaitUntilGone(HWND window, const char* what);

  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  HWND main_ = nullptr;
  int flushMarker_ = 0;
  mutable std::map<HWND, std::wstring> classes_;
};

// Starts a second copy (in the current folder `folder`, when given) and waits for it to end;
// its exit code. Fails (throws) when it shows a window or does not end.
DWORD RunSecondCopy(const std::wstring& file = L"", const std::wstring& folder = L"");

// A top-level window of class TForm1 of this process, on a thread of its own. With the mark
// (kHandOverProperty) it stands in for a running copy and takes what a second start hands
// over; without it, it is another program's window that happens to have the class's name.
class StandInWindow {
 public:
  explicit StandInWindow(bool marked);
  ~StandInWindow();  // destroys the window and ends its thread
  StandInWindow(const StandInWindow&) = delete;
  StandInWindow& operator=(const StandInWindow&) = delete;

  HWND Window() const { return window_; }
  // Every WM_COPYDATA that came, as its tag and its data read as UTF-16 up to the first zero.
  struct CopyData {
    ULONG_PTR tag;
    std::wstring text;
  };
  std::vector<CopyData> Received() const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static DWORD WINAPI ThreadStart(void* self);
  void Run();

  const bool marked_;
  HWND window_ = nullptr;
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  mutable CRITICAL_SECTION lock_;
  std::vector<CopyData> received_;
};


// --- The current user's settings of the program ---
void DeleteSettingsKey();
bool SettingsKeyExists();
std::optional<DWORD> ReadFontSize();
std::optional<std::wstring> ReadFolder();
void WriteSettings(std::optional<DWORD> fontSize, std::optional<std::wstring> folder);

// The game's INI file in the Windows folder: written with HDPath = `hdPath`, or removed.
std::wstring GameIniPath();
void WriteGameIni(const std::wstring& hdPath);
void RemoveGameIni();

// True when this process may open a read-only file for writing (root under wine).
bool MayWriteReadOnlyFiles();

}  // namespace gui
