/*
 * Runs fb_edit.exe as a separate process and works its windows from the test process through
 * Win32: it finds windows by class, by control ID and by process ID, posts or sends messages and
 * keyboard input, and reads text, list rows and status text back. Results that the program writes
 * into its own memory are read through buffers allocated inside its address space.
 * Program::WaitForMainWindow must come first, because Main() and Flush() depend on it. Nearly
 * every action ends in Flush(), which waits until the window stops changing. A TForm1 window owned
 * by the test records WM_COPYDATA on a thread of its own, and registry and INI helpers prepare the
 * settings the program reads.
 */
#include "tests/gui/driver.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <functional>
#include <thread>

namespace gui {
namespace {

using Clock = std::chrono::steady_clock;

// How long anything may take to appear. Generous: wine on a busy machine can be slow, and a
// deadline here only decides "did not happen".
constexpr auto kPatience = std::chrono::seconds(20);
// Each Send gives up after 10 s, or sooner if the system judges the program hung
// (SMTO_ABORTIFHUNG), and then throws instead of blocking the test.
constexpr UINT kSendTimeoutMs = 10000;

// Polls `done` every `interval` until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience,
             std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
  // The deadline is fixed once. The condition is checked before the deadline, so a condition that
  // already holds returns true even with zero patience. With a 5 s patience and a 20 ms interval
  // that comes to about 250 checks. Many callers ignore the result and report the last value they
  // saw.
  const auto deadline = Clock::now() + patience;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

// Names longer than 63 characters are cut short. The classes compared here (Edit, TForm1, #32770,
// #32768, SysListView32) all fit.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Stays 0 when the window no longer exists, so such a window never matches a real process ID.
DWORD PidOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// The callback for EnumWindows and EnumChildWindows. The LPARAM carries the vector to fill, and
// returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// Every descendant of `parent` (EnumChildWindows is recursive).
std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Returns the first match in enumeration order, so with duplicate IDs the earlier window wins.
// Returns nullptr when none matches, and callers test for that.
HWND DescendantById(HWND parent, int id) {
  for (HWND child : Descendants(parent))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

HWND DescendantByClass(HWND parent, const wchar_t* className) {
  for (HWND child : Descendants(parent))
    if (ClassOf(child) == className) return child;
  return nullptr;
}

// Enumerates every top-level window on the desktop and keeps those of `pid`, hidden ones included.
// Callers filter on visibility themselves.
std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
  std::vector<HWND> all, found;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  for (HWND w : all)
    if (PidOf(w) == pid) found.push_back(w);
  return found;
}

// The program's top-level windows, for messages about what did not appear.
std::string DescribeWindows(DWORD pid) {
  // Each window comes out as [class "title"], with " hidden" and " foreground" added when they
  // apply.
  std::string out;
  for (HWND w : TopLevelWindowsOf(pid)) {
    wchar_t title[128] = {};
    GetWindowTextW(w, title, 128);
    out += "[" + U8(ClassOf(w)) + " \"" + U8(title) + "\"" + (IsWindowVisible(w) ? "" : " hidden") +
           (GetForegroundWindow() == w ? " foreground" : "") + "] ";
  }
  return out;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // A timeout, or a program judged hung, becomes a DriverError. Otherwise the message's own return
  // value is handed back.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
    throw DriverError("the program did not answer message " + std::to_string(message));
  return LRESULT(result);
}

std::wstring WindowText(HWND window) {
  // The length comes first, and the buffer gets one more character for the terminator. WM_GETTEXT
  // returns the count copied without the terminator, and the resize trims to it. A negative count
  // is clamped to an empty string.
  const LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(size_t(length) + 1, L'\0');
  const LRESULT got = Send(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(size_t(std::max<LRESULT>(got, 0)));
  return text;
}

// The edit box in which a person types: the box itself, or the edit inside a combo box.
HWND TypingTarget(HWND control) {
  // Anything other than an Edit is searched for an Edit inside it; that is how a combo box's edit
  // part is found.
  if (ClassOf(control) == L"Edit") return control;
  HWND edit = DescendantByClass(control, L"Edit");
  if (edit == nullptr) throw DriverError("no edit box to type into");
  return edit;
}

LPARAM KeyLParam(UINT vk, bool up) {
  // For example, the key-down of VK_RETURN gives repeat count 1 with the key's scan code in bits
  // 16–23 and bits 30–31 clear. The key-up sets both of those high bits.
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  // Repeat count 1, the scan code; for a release, the previous-state and transition bits.
  const DWORD bits = 1u | scan << 16 | (up ? 0xC0000000u : 0u);
  return LPARAM(ULONG_PTR(bits));
}

// --- Screen pixels ---
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // rows top-down, 3 bytes a pixel, rows padded to 4 bytes
  // Each row is padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, and (15 + 3) & ~3 =
  // 16.
  int stride() const { return (width * 3 + 3) & ~3; }
};

Pixels FromBitmap(HDC dc, HBITMAP bitmap, int width, int height) {
  Pixels p;
  p.width = width;
  p.height = height;
  p.bgr.resize(size_t(p.stride()) * size_t(height));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for top-down rows, which matches Pixels. The 24-bit BI_RGB
  // format matches its 3-byte pixels and 4-byte row padding.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  GetDIBits(dc, bitmap, 0, UINT(height), p.bgr.data(), &info, DIB_RGB_COLORS);
  return p;
}

// The screen's pixels in `r`.
Pixels CaptureScreen(const RECT& r) {
  // An empty or inverted rectangle gives a zero width or height. InkOf checks for that case.
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // This copies what the screen shows, so any window overlapping `r` is captured as well.
  // CAPTUREBLT takes layered windows along too.
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  // The old bitmap is selected back before FromBitmap, because GetDIBits needs a bitmap that is
  // not selected into a device context.
  SelectObject(memory, old);
  Pixels p = FromBitmap(memory, bitmap, width, height);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return p;
}

void WriteBmp(const Pixels& p, const std::wstring& path) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = p.width;
  // A negative height stores the rows top-down, so Pixels' bytes go to the file unchanged.
  info.biHeight = -p.height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = DWORD(p.bgr.size());
  file.bfType = 0x4D42;  // "BM"
  // The pixels start right after the two headers, 14 + 40 = 54 bytes in. A 5×2 image holds 32
  // bytes of pixels, so bfSize is 86.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (out == nullptr) throw DriverError("cannot write " + U8(path));
  fwrite(&file, sizeof file, 1, out);
  fwrite(&info, sizeof info, 1, out);
  fwrite(p.bgr.data(), 1, p.bgr.size(), out);
  fclose(out);
}

HANDLE StartFbEdit(DWORD* pid, const std::wstring& file, const std::wstring& folder) {
  const std::wstring exe = FbEditPath();
  // The exe path and the optional file are each quoted, so spaces survive. An empty `folder` makes
  // the child inherit the test's working directory.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!file.empty()) commandLine += L" \"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    throw DriverError("cannot start " + U8(exe) + " (error " + std::to_string(GetLastError()) + ")");
  // Only the process handle is kept. The caller owns it and must close it; Program's destructor
  // does.
  CloseHandle(info.hThread);
  *pid = info.dwProcessId;
  return info.hProcess;
}

constexpr wchar_t kSettingsKey[] = L"Software\\Tarn\\FB_EDIT";

// The buttons a message box may have, by their IDs.
constexpr struct MessageButton {
  int id;
  const char* name;
} kMessageButtons[] = {{IDOK, "OK"},     {IDCANCEL, "Cancel"},     {IDABORT, "Abort"},
                       {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"},     {IDYES, "Yes"},
                       {IDNO, "No"},       {IDHELP, "Help"},         {IDTRYAGAIN, "Try Again"},
                       {IDCONTINUE, "Continue"}};

// The screen coordinates of a window, as text.
std::wstring RectText(HWND window) {
  // The window's screen rectangle as "left,top,right,bottom". Appearance uses it so that a move or
  // resize changes the snapshot.
  RECT r{};
  GetWindowRect(window, &r);
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
         std::to_wstring(r.bottom);
}

}  // namespace

std::wstring W(const char* utf8) {
  // `n` counts the terminator, which the last resize drops. If the conversion fails, n is 0,
  // nothing is written into the one-character buffer, and the result is empty.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring wide(size_t(std::max(n, 1)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string U8(const std::wstring& wide) {
  // The explicit length means no terminator is counted. An empty input gives n = 0 and an empty
  // string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), &utf8[0], n, nullptr, nullptr);
  return utf8;
}

std::wstring WinePath(const std::wstring& path) {
  // Only paths starting with '/' are changed: "/tmp/a/fb_edit.exe" becomes "Z:\tmp\a\fb_edit.exe".
  // Windows paths come back as they are.
  if (path.empty() || path[0] != L'/') return path;
  std::wstring out = L"Z:" + path;
  std::replace(out.begin(), out.end(), L'/', L'\\');
  return out;
}

std::wstring FbEditPath() {
  wchar_t buffer[MAX_PATH * 2] = {};
  // FB_EDIT_EXE wins when it is set. Otherwise fb_edit.exe is looked for beside the test
  // executable, then at ..\..\editor relative to it.
  if (GetEnvironmentVariableW(L"FB_EDIT_EXE", buffer, MAX_PATH * 2) > 0) return WinePath(buffer);
  GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
  std::wstring self = buffer;
  // The directory keeps its trailing backslash. With no backslash in the path, find_last_of gives
  // npos, npos + 1 is 0, and the directory is empty.
  const std::wstring dir = self.substr(0, self.find_last_of(L'\\') + 1);
  for (const std::wstring& candidate : {dir + L"fb_edit.exe", dir + L"..\\..\\editor\\fb_edit.exe"})
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  throw DriverError("fb_edit.exe not found (set FB_EDIT_EXE)");
}

// For example, {IDYES, IDNO} gives "Yes No", and an ID missing from kMessageButtons, such as 42,
// gives "ID 42".
std::string ButtonNames(const std::vector<int>& buttons) {
  std::string names;
  for (int id : buttons) {
    std::string name = "ID " + std::to_string(id);
    for (const MessageButton& b : kMessageButtons)
      if (b.id == id) name = b.name;
    names += (names.empty() ? "" : " ") + name;
  }
  return names;
}

// --- Program ---

Program::Program(const std::wstring& file, const std::wstring& folder) {
  process_ = StartFbEdit(&pid_, file, folder);
}

Program::~Program() {
  // Only a process still running is terminated, with exit code 99. The wait of up to 10 s lets it
  // end before the handle is closed.
  if (process_ == nullptr) return;
  if (Running()) {
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
}

// A zero-timeout wait: WAIT_TIMEOUT means the process handle is not signalled yet, so the process
// still runs.
bool Program::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

HWND Program::WaitForMainWindow() {
  // The poll also stops as soon as the process ends, so a program that dies at start fails at once
  // instead of after the full patience.
  const bool shown = WaitFor([&] {
    if (!Running()) return true;
    for (HWND w : TopLevelWindowsOf(pid_))
      if (ClassOf(w) == L"TForm1" && IsWindowVisible(w)) {
        main_ = w;
        return true;
      }
    return false;
  });
  if (!Running()) {
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    throw DriverError("fb_edit.exe ended (exit code " + std::to_string(code) + ") without showing its window");
  }
  if (!shown || main_ == nullptr) throw DriverError("the TForm1 window did not appear");
  // main_ is set before Flush is called, because Flush reaches the window through Main() and its
  // controls.
  WaitForInputIdle(process_, 10000);
  Flush();
  return main_;
}

HWND Program::Main() const {
  // Every method that goes through Main() throws until WaitForMainWindow has found the window.
  if (main_ == nullptr) throw DriverError("no main window yet");
  return main_;
}

HWND Program::Control(int id) const {
  // Searches all descendants, so controls nested inside panels are found too.
  HWND control = DescendantById(Main(), id);
  if (control == nullptr) throw DriverError("the window has no control with ID " + std::to_string(id));
  return control;
}

std::wstring Program::Text(int id) const { return WindowText(Control(id)); }

std::wstring Program::Caption() const {
  wchar_t text[1024] = {};
  GetWindowTextW(Main(), text, 1024);
  return text;
}

bool Program::Visible(int id) const { return IsWindowVisible(Control(id)) != FALSE; }

bool Program::ButtonDown(int id) const {
  HWND button = Control(id);
  // True for a checked check box or radio button, and also for a push button that is currently
  // drawn pressed.
  return Send(button, BM_GETCHECK, 0, 0) == BST_CHECKED || (Send(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

Size Program::WindowSize() const {
  RECT r{};
  GetWindowRect(Main(), &r);
  // The rows a wrapping menu bar adds to the window are not the mode's: the frame is taller than
  // that of a window with a one-row bar by them. (The menu bar's own rows cannot be asked from
  // another process under wine.)
  RECT client{};
  GetClientRect(Main(), &client);
  RECT oneRow{0, 0, 0, 0};
  AdjustWindowRectEx(&oneRow, static_cast<DWORD>(GetWindowLongW(Main(), GWL_STYLE)), TRUE,
                     static_cast<DWORD>(GetWindowLongW(Main(), GWL_EXSTYLE)));
  // Extra menu rows = (frame height − client height) − (the frame of a one-row menu bar). With a
  // 600-pixel frame, a 540-pixel client and a 41-pixel one-row frame, 19 pixels are removed and
  // the height reported is 581. A negative difference removes nothing.
  const int extraRows = (r.bottom - r.top - client.bottom) - (oneRow.bottom - oneRow.top);
  return {r.right - r.left, r.bottom - r.top - std::max(0, extraRows)};
}

Size Program::WaitForSize(Size expected) {
  Size seen;
  // Tries for up to 5 s and never throws. It returns the last size seen, so the caller's EXPECT
  // shows the mismatch.
  WaitFor([&] { return (seen = WindowSize()) == expected; }, std::chrono::seconds(5));
  return seen;
}

std::wstring Program::WaitForText(int id, const std::wstring& expected) {
  std::wstring seen;
  // Like WaitForSize, it returns the last text read, so a timeout shows up as a failed comparison
  // in the caller.
  WaitFor([&] { return (seen = Text(id)) == expected; }, std::chrono::seconds(5));
  return seen;
}

std::wstring Program::StatusText() const {
  HWND bar = Control(ids::kStatusBar);
  // The bar writes its text only into the program's own memory: a buffer is lent there.
  const size_t chars = size_t(LOWORD(Send(bar, SB_GETTEXTLENGTHW, 0, 0))) + 1;
  auto* remote = static_cast<wchar_t*>(VirtualAllocEx(process_, nullptr, chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  if (remote == nullptr) throw DriverError("no memory in the program for the status bar's text");
  std::wstring text(chars, L'\0');
  const size_t length = LOWORD(Send(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(remote)));
  ReadProcessMemory(process_, remote, &text[0], text.size() * sizeof(wchar_t), nullptr);
  VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
  // The length SB_GETTEXTW returns is clamped to the buffer, without the terminator.
  text.resize(std::min(length, chars - 1));
  return text;
}

void Program::PostClick(HWND window, int x, int y) {
  // The point is in the window's client coordinates. Posting moves neither the real cursor nor the
  // real button state.
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(window, WM_MOUSEMOVE, 0, at);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(window, WM_LBUTTONUP, 0, at);
}

void Program::TypeInto(int id, const std::wstring& text) {
  HWND edit = TypingTarget(Control(id));
  RECT r{};
  GetClientRect(edit, &r);
  // The click in the middle gives the box the focus, and EM_SETSEL 0..−1 selects everything, so
  // the typed characters replace the old text.
  PostClick(edit, r.right / 2, r.bottom / 2);
  PostMessageW(edit, EM_SETSEL, 0, -1);
  // Each WM_CHAR has lParam 1, a repeat count of one. Flush then waits until all of them are
  // handled.
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, WPARAM(c), 1);
  Flush();
}

HWND Program::FocusWindow() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Asks the GUI thread that owns the main window for its focus. Returns nullptr if that thread
  // has no focus or the call fails.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Main(), nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

int Program::FocusedId() const {
  HWND focus = FocusWindow();
  // 0 stands for no focus and also for focus on the main window itself.
  if (focus == nullptr || focus == Main()) return 0;
  HWND parent = GetParent(focus);
  // The edit inside the combo box reports the combo's ID, so tests can name the control they know.
  if (parent != Main() && parent != nullptr && GetDlgCtrlID(parent) == ids::kComboBox) return ids::kComboBox;
  return GetDlgCtrlID(focus);
}

void Program::TypeIntoFocus(const std::wstring& text) {
  HWND focus = FocusWindow();
  if (focus == nullptr) throw DriverError("no control has the keyboard focus");
  for (wchar_t c : text) PostMessageW(focus, WM_CHAR, WPARAM(c), 1);
  Flush();
}

HWND Program::WaitForFocus() const {
  // A message box that has just closed gives the focus back to its owner a moment later.
  HWND focus = nullptr;
  WaitFor([&] { return (focus = FocusWindow()) != nullptr; });
  if (focus == nullptr) throw DriverError("no control has the keyboard focus");
  return focus;
}

void Program::PressKeyInFocus(UINT vk) {
  HWND focus = WaitForFocus();
  // Posted straight to the focused window, without going through the system's input, so
  // GetKeyState in the program does not see the key.
  PostMessageW(focus, WM_KEYDOWN, vk, KeyLParam(vk, false));
  PostMessageW(focus, WM_KEYUP, vk, KeyLParam(vk, true));
  Flush();
}

void Program::PressAltKey(wchar_t key) {
  HWND focus = WaitForFocus();
  // WM_SYSCHAR takes the lower-case letter with Alt's context bit and a repeat count of 1. Then
  // Alt's key-up follows.
  const LPARAM alt = LPARAM(1) << 29;  // the context code: Alt is down
  PostMessageW(focus, WM_SYSKEYDOWN, VK_MENU, alt);
  PostMessageW(focus, WM_SYSCHAR, WPARAM(towlower(key)), alt | 1);
  PostMessageW(focus, WM_KEYUP, VK_MENU, KeyLParam(VK_MENU, true));
  Flush();
}

void Program::ClickSpin(int id, bool up) {
  HWND spin = Control(id);
  RECT r{};
  GetClientRect(spin, &r);
  // The upper arrow is clicked a quarter of the way down, the lower one three quarters down. A
  // 20-pixel spin is clicked at y 5 or y 15.
  PostClick(spin, r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
  Flush();
}

void Program::PressButton(int id) {
  PostMessageW(Control(id), BM_CLICK, 0, 0);
  Flush();
}

void Program::PickComboEntry(int index) {
  HWND combo = Control(ids::kComboBox);
  HWND edit = TypingTarget(combo);
  RECT r{};
  GetClientRect(edit, &r);
  // The click goes 2 pixels from the left edge, inside the combo's edit.
  PostClick(edit, 2, r.bottom / 2);
  auto key = [&](UINT vk) {
    PostMessageW(edit, WM_KEYDOWN, vk, KeyLParam(vk, false));
    PostMessageW(edit, WM_KEYUP, vk, KeyLParam(vk, true));
    Flush();
  };
  key(VK_F4);  // opens the list
  // Moves one entry per key until the selection matches. From entry 2 to entry 5 that takes three
  // Downs. No more than 20 steps are taken, and the check below throws if the target was not
  // reached.
  for (int step = 0; step < 20; ++step) {
    const LRESULT current = Send(combo, CB_GETCURSEL, 0, 0);
    if (current == index) break;
    key(current < index ? VK_DOWN : VK_UP);
  }
  key(VK_RETURN);
  // The list is closed with F4 if Enter left it open.
  if (Send(combo, CB_GETDROPPEDSTATE, 0, 0)) key(VK_F4);
  if (Send(combo, CB_GETCURSEL, 0, 0) != index)
    throw DriverError("the item box did not select entry " + std::to_string(index));
}

// A popup menu is a top-level window of its own class.
void Program::WaitForPopupMenu(wchar_t top) {
  // Any visible #32768 window counts, whichever menu it belongs to. `top` only names the menu in
  // the error.
  const bool open = WaitFor([&] {
    for (HWND w : TopLevelWindowsOf(pid_))
      if (ClassOf(w) == L"#32768" && IsWindowVisible(w)) return true;
    return false;
  });
  if (!open) throw DriverError(std::string("the menu with access key ") + char(top) + " did not open");
}

void Program::OpenMenu(wchar_t top) {
  // SC_KEYMENU with a character in lParam opens the menu-bar entry whose access key that character
  // is.
  PostMessageW(Main(), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(towlower(top)));
  WaitForPopupMenu(top);
  Flush();
}

void Program::ChooseMenu(wchar_t top, wchar_t item) {
  // With item 0 this only posts the menu key and neither waits nor flushes.
  PostMessageW(Main(), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(towlower(top)));
  if (item != 0) {
    // The menu opens its popup through a message it posts to itself: the item's key must
    // come after that, as a person's would.
    WaitForPopupMenu(top);
    Flush();
    // The key as the keyboard sends it; the menu's own TranslateMessage makes the character.
    const UINT vk = UINT(towupper(item));
    PostMessageW(Main(), WM_KEYDOWN, vk, KeyLParam(vk, false));
    // There is no Flush here: the command may open a modal dialog or message box, which the caller
    // then waits for.
    PostMessageW(Main(), WM_KEYUP, vk, KeyLParam(vk, true));
  }
}

void Program::PressKey(UINT vk) {
  // Posted to the main window itself, not to the focused control, and without changing the
  // keyboard state.
  PostMessageW(Main(), WM_KEYDOWN, vk, KeyLParam(vk, false));
  PostMessageW(Main(), WM_KEYUP, vk, KeyLParam(vk, true));
  Flush();
}

void Program::PressShortCut(wchar_t key) {
  // Posted messages leave the keyboard's state alone, and the short-cut keys read it: the keys
  // go through the system's input, to the window in front.
  SetForegroundWindow(Main());
  if (!WaitFor([&] { return GetForegroundWindow() == Main(); }, std::chrono::seconds(5)))
    throw DriverError("the window did not come to the front");
  INPUT keys[4] = {};
  // The order is Ctrl down, key down, key up, Ctrl up. The first two entries are presses and the
  // last two releases.
  const WORD codes[4] = {VK_CONTROL, WORD(towupper(key)), WORD(towupper(key)), VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.wScan = WORD(MapVirtualKeyW(codes[i], MAPVK_VK_TO_VSC));
    keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  if (SendInput(4, keys, sizeof(INPUT)) != 4) throw DriverError("the keys could not be sent");
  Flush();
}

void Program::PressFunctionKey(int n) {
  SetForegroundWindow(Main());
  if (!WaitFor([&] { return GetForegroundWindow() == Main(); }, std::chrono::seconds(5)))
    throw DriverError("the window did not come to the front");
  INPUT keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    // n = 1 gives VK_F1 and n = 5 gives VK_F5. n is not range-checked.
    keys[i].ki.wVk = WORD(VK_F1 + n - 1);
    keys[i].ki.wScan = WORD(MapVirtualKeyW(keys[i].ki.wVk, MAPVK_VK_TO_VSC));
    keys[i].ki.dwFlags = i == 0 ? 0 : KEYEVENTF_KEYUP;
  }
  if (SendInput(2, keys, sizeof(INPUT)) != 2) throw DriverError("the keys could not be sent");
  Flush();
}

void Program::PressKeys(std::initializer_list<UINT> keys) {
  // Like PressShortCut, these keys go through the system's input and need the window in front.
  SetForegroundWindow(Main());
  if (!WaitFor([&] { return GetForegroundWindow() == Main(); }, std::chrono::seconds(5)))
    throw DriverError("the window did not come to the front");
  for (const UINT vk : keys) {
    INPUT input[2] = {};
    for (int i = 0; i < 2; ++i) {
      input[i].type = INPUT_KEYBOARD;
      input[i].ki.wVk = WORD(vk);
      input[i].ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
      input[i].ki.dwFlags = i == 0 ? 0 : KEYEVENTF_KEYUP;
    }
    if (SendInput(2, input, sizeof(INPUT)) != 2) throw DriverError("the keys could not be sent");
    Flush();  // one key handled before the next, as a person types them
  }
}

namespace {
void SendKeyboard(const std::vector<WORD>& down) {
  std::vector<INPUT> input;
  // Keys go down in the order given and come up in reverse: {Ctrl, S} gives Ctrl↓ S↓ S↑ Ctrl↑. For
  // a release at i the index is 2n − 1 − i, so with n = 2, i = 2 picks S and i = 3 picks Ctrl.
  for (size_t i = 0; i < down.size() * 2; ++i) {
    const bool up = i >= down.size();
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = up ? down[down.size() * 2 - 1 - i] : down[i];
    key.ki.wScan = WORD(MapVirtualKeyW(key.ki.wVk, MAPVK_VK_TO_VSC));
    key.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    input.push_back(key);
  }
  if (SendInput(UINT(input.size()), input.data(), sizeof(INPUT)) != input.size())
    throw DriverError("the keys could not be sent");
}
}  // namespace

void Program::SendShortCut(wchar_t key) {
  SetForegroundWindow(Main());
  if (!WaitFor([&] { return GetForegroundWindow() == Main(); }, std::chrono::seconds(5)))
    throw DriverError("the window did not come to the front");
  // There is no Flush, so a short cut that opens a modal box returns at once and the caller waits
  // for the box.
  SendKeyboard({VK_CONTROL, WORD(towupper(key))});
}

void Program::SendKey(UINT vk) {
  SetForegroundWindow(Main());
  if (!WaitFor([&] { return GetForegroundWindow() == Main(); }, std::chrono::seconds(5)))
    throw DriverError("the window did not come to the front");
  SendKeyboard({WORD(vk)});
}

// Only posts WM_CLOSE and returns. Whatever the program does next (asking to save, exiting) has to
// be waited for by the caller.
void Program::Close() { PostMessageW(Main(), WM_CLOSE, 0, 0); }

void Program::Resize(int width, int height) {
  // Sets the size only. The position, the Z order and activation are left alone.
  SetWindowPos(Main(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Flush();
}

// A posted message takes its turn behind everything posted before it, and a handler may post
// more (a menu posts its command; a key press its character; the window its focus update).
// So a marker is posted to an edit box of the window and waited for (the edit's text limit
// serves, put back at once), and the round repeated until one leaves the screen as it was.
// The first round is never the last: a handler run in it may have posted work that shows
// only in the next.
void Program::Flush() {
  HWND edit = Control(ids::MaskEdit(13));
  // The edit's real limit is read once and restored after every round.
  const LRESULT limit = Send(edit, EM_GETLIMITTEXT, 0, 0);
  const auto deadline = Clock::now() + kPatience;
  std::wstring before;
  for (int round = 1;; ++round) {
    // Markers run through 40000–49999 and change each round, so an earlier round's marker cannot
    // pass for this one. When the counter reaches 10000, the marker wraps to 40000.
    const WPARAM marker = WPARAM(40000 + (++flushMarker_ % 10000));
    PostMessageW(edit, EM_SETLIMITTEXT, marker, 0);
    const bool handled =
        WaitFor([&] { return !Running() || WPARAM(Send(edit, EM_GETLIMITTEXT, 0, 0)) == marker; }, kPatience,
                std::chrono::milliseconds(2));
    if (!Running()) throw DriverError("fb_edit.exe ended while handling input");
    // The limit is restored before `handled` is checked, so the edit gets its limit back even when
    // this round throws.
    Send(edit, EM_SETLIMITTEXT, WPARAM(limit), 0);
    if (!handled) throw DriverError("the program did not get round to its input");
    const std::wstring after = Appearance();
    // The loop returns only from round 2 on, when a round leaves Appearance() equal to the one
    // before.
    if (round >= 2 && after == before) return;
    if (Clock::now() >= deadline)
      throw DriverError("the window still changed after " + std::to_string(round) + " rounds of messages (" +
                        std::to_string(kPatience.count()) + " s)");
    before = after;
  }
}

std::wstring Program::Appearance() const {
  std::wstring seen;
  // The focus, caret, capture and menu state of the window's thread.
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  // Left zero-filled if the call fails, so the focus check at the end is then skipped.
  if (GetGUIThreadInfo(GetWindowThreadProcessId(Main(), nullptr), &thread)) {
    for (const auto value : {ULONG_PTR(thread.flags), ULONG_PTR(thread.hwndActive), ULONG_PTR(thread.hwndFocus),
                             ULONG_PTR(thread.hwndCapture), ULONG_PTR(thread.hwndMenuOwner),
                             ULONG_PTR(thread.hwndMoveSize), ULONG_PTR(thread.hwndCaret)})
      seen += std::to_wstring(value) + L" ";
    seen += std::to_wstring(thread.rcCaret.left) + L"," + std::to_wstring(thread.rcCaret.top) + L"\n";
  }
  // Every top-level window of the process (the main window, dialogs, message boxes, open
  // menus): place, style (visible, enabled) and caption.
  wchar_t text[512];
  for (HWND w : TopLevelWindowsOf(pid_)) {
    GetWindowTextW(w, text, 512);
    seen += std::to_wstring(ULONG_PTR(w)) + L" " + RectText(w) + L" " +
            std::to_wstring(GetWindowLongW(w, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) + L" " + text + L"\n";
  }
  // Every control of the main window: style, text, button state. (They move only with the
  // main window's size, seen above.) Reading from another process, the text of a static or a
  // button is the window's name; edit boxes and the status bar keep theirs and are asked.
  for (HWND w : Descendants(Main())) {
    seen += std::to_wstring(ULONG_PTR(w)) + L" " +
            std::to_wstring(GetWindowLongW(w, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) + L" ";
    const std::wstring& cls = CachedClassOf(w);
    text[0] = L'\0';
    if (cls == L"Edit" || cls == STATUSCLASSNAMEW) {
      // Sent with a local buffer, which works because the system carries WM_GETTEXT across
      // processes.
      Send(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    } else {
      GetWindowTextW(w, text, 512);
    }
    seen += text;
    // Buttons add their BM_GETSTATE, so a press or check shows up as a change.
    if (cls == L"Button") seen += L" " + std::to_wstring(Send(w, BM_GETSTATE, 0, 0));
    seen += L"\n";
  }
  if (thread.hwndFocus != nullptr && CachedClassOf(thread.hwndFocus) == L"Edit") {
    // Start and end in one result: pointers would not cross to the other process.
    seen += L"selection " + std::to_wstring(Send(thread.hwndFocus, EM_GETSEL, 0, 0)) + L"\n";
  }
  return seen;
}

const std::wstring& Program::CachedClassOf(HWND window) const {
  // The class is fetched once for each handle and then taken from classes_. This keeps the
  // repeated snapshots of Flush from asking for every control's class again.
  auto known = classes_.find(window);
  if (known == classes_.end()) known = classes_.emplace(window, ClassOf(window)).first;
  return known->second;
}

std::vector<HWND> Program::TopLevelDialogs() const {
  std::vector<HWND> dialogs;
  // #32770 is the system dialog class, so both file dialogs and message boxes are found here. Only
  // visible ones are returned.
  for (HWND w : TopLevelWindowsOf(pid_))
    if (ClassOf(w) == L"#32770" && IsWindowVisible(w)) dialogs.push_back(w);
  return dialogs;
}

FileDialogSeen Program::WaitForFileDialog() {
  FileDialogSeen seen;
  const bool found = WaitFor([&] {
    for (HWND d : TopLevelDialogs())
      if (DescendantById(d, kFileNameBox) != nullptr) {
        seen.window = d;
        return true;
      }
    return false;
  });
  if (!found) {
    // A message box that came up instead of the dialog is quoted in the error with its title and
    // text.
    if (MessageBoxShown()) {
      const MessageBoxSeen box = WaitForMessageBox();
      throw DriverError("a message box instead of the file dialog: " + U8(box.title) + " | " + U8(box.text));
    }
    throw DriverError("no file dialog appeared; windows of the program: " + DescribeWindows(pid_));
  }
  seen.fileName = WindowText(TypingTarget(DescendantById(seen.window, kFileNameBox)));
  // fileType stays empty when the dialog has no type box.
  if (HWND type = DescendantById(seen.window, kFileTypeBox)) seen.fileType = WindowText(type);
  seen.owner = GetWindow(seen.window, GW_OWNER);
  return seen;
}

void Program::AnswerFileDialog(const FileDialogSeen& dialog, const std::wstring& path) {
  // An empty path keeps the name the dialog proposes and just presses OK.
  if (!path.empty()) {
    HWND edit = TypingTarget(DescendantById(dialog.window, kFileNameBox));
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  }
  PostMessageW(GetDlgItem(dialog.window, IDOK), BM_CLICK, 0, 0);
  WaitUntilGone(dialog.window, "the file dialog");
  Flush();
}

HWND Program::AnswerFolderPicker(const std::wstring& folder) {
  HWND picker = nullptr, box = nullptr;
  const bool found = WaitFor([&] {
    for (HWND d : TopLevelDialogs()) {
      // Either control counts, as long as it is visible. The first dialog that has one is taken as
      // the picker.
      for (int id : {0x480, int(kFileNameBox)}) {
        if (HWND b = DescendantById(d, id); b != nullptr && IsWindowVisible(b)) {
          picker = d;
          box = b;
          return true;
        }
      }
    }
    return false;
  });
  if (!found) throw DriverError("no folder picker appeared; windows of the program: " + DescribeWindows(pid_));
  const HWND owner = GetWindow(picker, GW_OWNER);
  Send(TypingTarget(box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  // OK is pressed again, up to three times, for as long as the picker is still there. Each press
  // waits up to 2 s for it to go.
  for (int press = 0; press < 3 && IsWindow(picker); ++press) {
    PostMessageW(GetDlgItem(picker, IDOK), BM_CLICK, 0, 0);
    WaitFor([&] { return !IsWindow(picker); }, std::chrono::seconds(2));
  }
  WaitUntilGone(picker, "the folder picker");
  Flush();
  // The picker's owner is returned so the caller can check which window it belonged to.
  return owner;
}

void Program::CancelFileDialog(const FileDialogSeen& dialog) {
  PostMessageW(GetDlgItem(dialog.window, IDCANCEL), BM_CLICK, 0, 0);
  WaitUntilGone(dialog.window, "the file dialog");
  Flush();
}

int Program::FileListCount(const FileDialogSeen& dialog, std::optional<int> expected) {
  // Stays −1 if the list view never appears within the 5 s.
  int count = -1;
  WaitFor(
      [&] {
        HWND list = DescendantByClass(dialog.window, L"SysListView32");
        if (list == nullptr) return false;
        count = int(Send(list, LVM_GETITEMCOUNT, 0, 0));
        // With no `expected`, the first count read is taken. Otherwise the count is read until it
        // matches or the 5 s run out, and the last count read is returned either way.
        return !expected || count == *expected;
      },
      std::chrono::seconds(5));
  return count;
}

bool Program::FileDialogShown() const {
  for (HWND d : TopLevelDialogs())
    if (DescendantById(d, kFileNameBox) != nullptr) return true;
  return false;
}

bool Program::MessageBoxShown() const {
  for (HWND d : TopLevelDialogs())
    if (DescendantById(d, kMessageText) != nullptr && DescendantById(d, kFileNameBox) == nullptr) return true;
  return false;
}

MessageBoxSeen Program::WaitForMessageBox() {
  MessageBoxSeen seen;
  const bool found = WaitFor([&] {
    for (HWND d : TopLevelDialogs())
      if (DescendantById(d, kMessageText) != nullptr && DescendantById(d, kFileNameBox) == nullptr) {
        seen.window = d;
        return true;
      }
    return false;
  });
  if (!found) throw DriverError("no message box appeared");
  wchar_t title[256] = {};
  GetWindowTextW(seen.window, title, 256);
  seen.title = title;
  seen.text = WindowText(DescendantById(seen.window, kMessageText));
  seen.owner = GetWindow(seen.window, GW_OWNER);
  // Only buttons that exist and are visible are listed, in kMessageButtons' order.
  for (const MessageButton& button : kMessageButtons) {
    HWND control = GetDlgItem(seen.window, button.id);
    if (control != nullptr && IsWindowVisible(control)) seen.buttons.push_back(button.id);
  }
  return seen;
}

void Program::PressMessageButton(const MessageBoxSeen& box, int buttonId) {
  HWND button = GetDlgItem(box.window, buttonId);
  if (button == nullptr) throw DriverError("the message box has no button " + std::to_string(buttonId));
  PostMessageW(button, BM_CLICK, 0, 0);
  WaitUntilGone(box.window, "the message box");
  // The Flush needs the main window, so it is skipped when none was found.
  if (main_ != nullptr) Flush();  // a box of a second start has no window behind it
}

void Program::WaitUntilGone(HWND window, const char* what) {
  // A window that is destroyed or merely hidden both count as gone.
  if (!WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }))
    throw DriverError(std::string(what) + " did not close");
}

HWND Program::WaitForDialog(int controlId) {
  HWND found = nullptr;
  const bool shown = WaitFor([&] {
    for (HWND d : TopLevelDialogs())
      if (DescendantById(d, controlId) != nullptr) {
        found = d;
        return true;
      }
    return false;
  });
  if (!shown) {
    throw DriverError("no dialog with control " + std::to_string(controlId) + " appeared; windows of the program: " +
                      DescribeWindows(pid_));
  }
  // The Flush lets the dialog finish setting itself up (focus, first selection) before the caller
  // looks at it.
  Flush();
  return found;
}

void Program::PressDialogButton(HWND dialog, int buttonId) {
  HWND button = GetDlgItem(dialog, buttonId);
  if (button == nullptr) throw DriverError("the dialog has no button " + std::to_string(buttonId));
  PostMessageW(button, BM_CLICK, 0, 0);
  Flush();
}

std::vector<std::vector<std::wstring>> Program::ListRows(HWND list) const {
  // The list writes its texts only into the program's own memory: a buffer is lent there.
  constexpr size_t kChars = 512;
  // One block in the program holds an LVITEMW followed by room for 512 characters. pszText points
  // at that room, as an address in the program.
  const size_t size = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  if (remote == nullptr) throw DriverError("no memory in the program for the list's texts");
  std::vector<std::vector<std::wstring>> rows;
  const int count = int(Send(list, LVM_GETITEMCOUNT, 0, 0));
  // The column count comes from the list's header control.
  const int columns = int(Send(HWND(Send(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    std::vector<std::wstring> cells;
    for (int column = 0; column < columns; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
      item.cchTextMax = int(kChars);
      // The item is written again before every request, so each cell starts from the same request.
      WriteProcessMemory(process_, remote, &item, sizeof item, nullptr);
      // LVM_GETITEMTEXTW returns the number of characters copied. Only that many are read back,
      // and 0 gives an empty cell. Eleven rows of three columns take 33 round trips.
      const LRESULT length = Send(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(remote));
      std::wstring text(size_t(std::max<LRESULT>(length, 0)), L'\0');
      if (!text.empty()) ReadProcessMemory(process_, remote + sizeof(LVITEMW), &text[0], text.size() * sizeof(wchar_t), nullptr);
      cells.push_back(text);
    }
    rows.push_back(cells);
  }
  VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
  return rows;
}

std::string Program::DialogRecord(HWND dialog) const {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  // The record lists the frame size, the title, and then the direct children in Z order (GW_CHILD,
  // then GW_HWNDNEXT). Buttons give their text and list views their column titles joined by "|";
  // children of other classes are left out.
  std::string record = "size " + std::to_string(frame.right - frame.left) + "x" +
                       std::to_string(frame.bottom - frame.top) + "\n";
  record += "title " + U8(WindowText(dialog)) + "\n";
  // The column titles are written into the program's own memory: a buffer is lent there.
  constexpr size_t kChars = 256;
  const size_t size = sizeof(LVCOLUMNW) + kChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  if (remote == nullptr) throw DriverError("no memory in the program for the list's column titles");
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring& kind = CachedClassOf(child);
    const std::string id = std::to_string(GetDlgCtrlID(child));
    // Class names are compared without regard to case.
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      record += "button " + id + " " + U8(WindowText(child)) + "\n";
    } else if (_wcsicmp(kind.c_str(), WC_LISTVIEWW) == 0) {
      const int columns = int(Send(HWND(Send(child, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
      std::string titles;
      for (int column = 0; column < columns; ++column) {
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT;
        item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVCOLUMNW));
        item.cchTextMax = int(kChars);
        WriteProcessMemory(process_, remote, &item, sizeof item, nullptr);
        // The buffer starts zeroed, so a column whose LVM_GETCOLUMNW fails gives an empty title,
        // and wcsnlen then trims at the first terminator.
        std::wstring text(kChars, L'\0');
        if (Send(child, LVM_GETCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(remote)))
          ReadProcessMemory(process_, remote + sizeof(LVCOLUMNW), &text[0], text.size() * sizeof(wchar_t), nullptr);
        text.resize(wcsnlen(text.c_str(), text.size()));
        titles += (column ? "|" : "") + U8(text);
      }
      record += "list " + id + " " + titles + "\n";
    }
  }
  VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
  return record;
}

int Program::ListSelection(HWND list) const {
  // Searching from −1 starts at the top, so this gives the first selected row, or −1 when none is
  // selected.
  return int(Send(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void Program::SelectListRow(HWND list, int row) {
  auto* remote = static_cast<char*>(VirtualAllocEx(process_, nullptr, sizeof(LVITEMW), MEM_COMMIT, PAGE_READWRITE));
  if (remote == nullptr) throw DriverError("no memory in the program for the list's selection");
  LVITEMW item{};
  // The row gets both the selected and the focused state. LVM_SETITEMSTATE reads its LVITEMW
  // through a pointer, so the item goes into the program's memory.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  WriteProcessMemory(process_, remote, &item, sizeof item, nullptr);
  Send(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(remote));
  VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
  Flush();
}

void Program::DoubleClickListRow(HWND list, int row) {
  SelectListRow(list, row);
  auto* remote = static_cast<char*>(VirtualAllocEx(process_, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE));
  if (remote == nullptr) throw DriverError("no memory in the program for the row's place");
  RECT place{};
  // Putting LVIR_LABEL in `left` before the call asks for the rectangle of the label part only.
  place.left = LVIR_LABEL;
  WriteProcessMemory(process_, remote, &place, sizeof place, nullptr);
  const bool known = Send(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(remote)) != 0 &&
                     ReadProcessMemory(process_, remote, &place, sizeof place, nullptr);
  VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
  if (!known) throw DriverError("the list has no row " + std::to_string(row));
  // The double click goes to the middle of the label, in the list's client coordinates. Selecting
  // the row first makes sure it is the chosen one when the double click arrives.
  const LPARAM at = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  Flush();
}

DWORD Program::WaitForExit() {
  // Waits kPatience, that is 20 000 ms, for the process to end, and throws if it has not.
  if (WaitForSingleObject(process_, DWORD(std::chrono::milliseconds(kPatience).count())) != WAIT_OBJECT_0)
    throw DriverError("fb_edit.exe did not end");
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

// The picture is taken once two captures with a round of the program's messages between them
// agree: in that round the program has painted and handed its window's pixels to the screen.
void Program::SaveScreenshot(const std::wstring& bmpPath, HWND window) {
  // With no window given, the main window is captured.
  if (window == nullptr) window = Main();
  // Everything is repainted first, frame and children included, so the capture does not show stale
  // paint.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Flush();
  auto capture = [&] {
    RECT r{};
    GetWindowRect(window, &r);
    return CaptureScreen(r);
  };
  Pixels shown = capture();
  const bool steady = WaitFor([&] {
    Flush();
    Pixels again = capture();
    const bool same = again.width == shown.width && again.height == shown.height && again.bgr == shown.bgr;
    // Each capture becomes the new reference, so the loop ends when two captures in a row match.
    shown = std::move(again);
    return same;
  });
  if (!steady) throw DriverError("the window's picture on the screen kept changing");
  WriteBmp(shown, bmpPath);
}

std::vector<uint8_t> Program::PixelsAsShown(HWND window, const std::wstring& bmpPath) const {
  RECT r{};
  GetWindowRect(window, &r);
  // One capture with no repaint and no waiting. It returns the top-down, row-padded bytes of
  // Pixels, and writes them to a BMP only if a path is given.
  Pixels shown = CaptureScreen(r);
  if (!bmpPath.empty()) WriteBmp(shown, bmpPath);
  return std::move(shown.bgr);
}

Program::Ink Program::InkOf(HWND control) {
  RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Flush();
  RECT r{};
  GetWindowRect(control, &r);
  const Pixels shown = CaptureScreen(r);
  if (shown.width == 0 || shown.height == 0) throw DriverError("the control shows nothing");
  auto at = [&](int x, int y) {
    // Rows are `stride` bytes apart and pixels 3 bytes apart, stored blue, green, red, hence the
    // reversed order for RGB.
    const uint8_t* p = &shown.bgr[size_t(y) * size_t(shown.stride()) + size_t(x) * 3];
    return RGB(p[2], p[1], p[0]);
  };
  Ink seen;
  // The top-left pixel is taken as the background. The ink is the pixel farthest from it by summed
  // channel difference: black on white gives 255 × 3 = 765. Ties keep the first pixel found,
  // scanning rows from the top. A control of one colour gives ink equal to background.
  seen.background = seen.ink = at(0, 0);
  int farthest = -1;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const COLORREF c = at(x, y);
      const int distance = std::abs(GetRValue(c) - GetRValue(seen.background)) +
                           std::abs(GetGValue(c) - GetGValue(seen.background)) +
                           std::abs(GetBValue(c) - GetBValue(seen.background));
      if (distance > farthest) {
        farthest = distance;
        seen.ink = c;
      }
    }
  }
  return seen;
}

DWORD RunSecondCopy(const std::wstring& file, const std::wstring& folder) {
  DWORD pid = 0;
  HANDLE process = StartFbEdit(&pid, file, folder);
  bool showedWindow = false;
  // Any visible top-level window of the second process is noted while waiting for it to end.
  const bool ended = WaitFor([&] {
    for (HWND w : TopLevelWindowsOf(pid))
      if (IsWindowVisible(w)) showedWindow = true;
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  });
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  // A copy still running after the patience is terminated with code 99 before the error is thrown,
  // so it never outlives the test.
  if (!ended) TerminateProcess(process, 99);
  CloseHandle(process);
  if (!ended) throw DriverError("the second copy did not end");
  if (showedWindow) throw DriverError("the second copy showed a window");
  return code;
}

// --- A window of class TForm1 of our own ---

StandInWindow::StandInWindow(bool marked) : marked_(marked) {
  InitializeCriticalSection(&lock_);
  // A manual-reset event, unsignalled at first. The thread signals it once window_ is set or
  // creation has failed.
  ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = CreateThread(nullptr, 0, &StandInWindow::ThreadStart, this, 0, nullptr);
  // Three things fail construction: the thread cannot be made, it does not signal within 10 s, or
  // it made no window.
  if (thread_ == nullptr || WaitForSingleObject(ready_, 10000) != WAIT_OBJECT_0 || window_ == nullptr)
    throw DriverError("the stand-in TForm1 window could not be made");
}

DWORD WINAPI StandInWindow::ThreadStart(void* self) {
  static_cast<StandInWindow*>(self)->Run();
  return 0;
}

StandInWindow::~StandInWindow() {
  // WM_CLOSE reaches DefWindowProc, which destroys the window. WM_DESTROY then posts the quit
  // message that ends Run's loop, and only then can the thread be waited for.
  if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
  }
  CloseHandle(ready_);
  DeleteCriticalSection(&lock_);
}

std::vector<StandInWindow::CopyData> StandInWindow::Received() const {
  // WM_COPYDATA is handled on the window's own thread, so the list is copied under the lock.
  EnterCriticalSection(&lock_);
  std::vector<CopyData> copy = received_;
  LeaveCriticalSection(&lock_);
  return copy;
}

void StandInWindow::Run() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The class is registered only once per module, so a second instance finds it already there.
  if (!GetClassInfoExW(GetModuleHandleW(nullptr), L"TForm1", &wc)) {
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TForm1";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassExW(&wc);
  }
  // `this` goes in as the creation parameter. Proc keeps it from WM_NCCREATE on.
  window_ = CreateWindowExW(0, L"TForm1", marked_ ? L"stand-in copy" : L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            20, 20, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ != nullptr) SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Only a marked window carries the hand-over property, with kOpenFileTag as its value.
  if (window_ != nullptr && marked_) SetPropW(window_, kHandOverProperty, reinterpret_cast<HANDLE>(kOpenFileTag));
  // The event is signalled even when creation failed, so the constructor finds window_ null and
  // throws without waiting out its 10 s.
  SetEvent(ready_);
  if (window_ == nullptr) return;
  MSG message;
  // The window belongs to this thread, so its messages, WM_COPYDATA among them, are handled only
  // while this loop runs.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK StandInWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<StandInWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      CopyData seen{data->dwData, L""};
      const auto* text = static_cast<const wchar_t*>(data->lpData);
      // Reads up to the first null character or up to cbData / 2 characters, whichever comes
      // first: cbData 10 allows at most 5.
      for (size_t i = 0; text != nullptr && i < data->cbData / sizeof(wchar_t) && text[i] != L'\0'; ++i)
        seen.text.push_back(text[i]);
      EnterCriticalSection(&self->lock_);
      self->received_.push_back(seen);
      LeaveCriticalSection(&self->lock_);
      // The stand-in takes the file as the program does; the other program's window does not
      // know the message.
      return self->marked_ && data->dwData == kOpenFileTag ? TRUE : FALSE;
    }
    case WM_DESTROY:
      // The property is removed before the window goes, and the quit message ends the thread's
      // loop.
      RemovePropW(window, kHandOverProperty);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// --- Settings ---

void DeleteSettingsKey() {
  // RegDeleteTreeW removes the key's values and subkeys, and RegDeleteKeyW the key itself. A key
  // that is not there is ignored.
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

bool SettingsKeyExists() {
  HKEY key = nullptr;
  // Only whether the key opens for reading; its values are not looked at.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::optional<DWORD> ReadFontSize() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG rc = RegQueryValueExW(key, L"FontSize", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // Gives nullopt unless the value exists as a REG_DWORD of exactly 4 bytes.
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
  return value;
}

std::optional<std::wstring> ReadFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  wchar_t value[1024] = {};
  // The read may fill at most one character less than the buffer. The last character stays zero,
  // so the string ends even if the stored one has no terminator.
  DWORD type = 0, size = sizeof value - sizeof(wchar_t);
  const LONG rc = RegQueryValueExW(key, L"Folder", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(value);
}

void WriteSettings(std::optional<DWORD> fontSize, std::optional<std::wstring> folder) {
  HKEY key = nullptr;
  // Creates the key if it is missing and writes only the values that are given. Values left out
  // keep whatever the key already held.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    throw DriverError("cannot create the settings key");
  if (fontSize)
    RegSetValueExW(key, L"FontSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*fontSize), sizeof(DWORD));
  if (folder)
    RegSetValueExW(key, L"Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder->c_str()),
                   DWORD((folder->size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

std::wstring GameIniPath() {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // The INI file is looked for in the Windows directory, as GetWindowsDirectoryW reports it.
  return std::wstring(windows) + L"\\fuyubard_.ini";
}

void WriteGameIni(const std::wstring& hdPath) {
  // The game writes its INI file in the ANSI code page; the test paths are plain ASCII.
  const std::wstring text = L"[Work]\r\nHDPath=" + hdPath + L"\r\n";
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), &bytes[0], n, nullptr, nullptr);
  FILE* out = _wfopen(GameIniPath().c_str(), L"wb");
  if (out == nullptr) throw DriverError("cannot write " + U8(GameIniPath()));
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
}

// Deleting an INI file that is not there is ignored.
void RemoveGameIni() { DeleteFileW(GameIniPath().c_str()); }

bool MayWriteReadOnlyFiles() {
  wchar_t dir[MAX_PATH] = {}, file[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  // A new empty temporary file with the prefix "ro".
  GetTempFileNameW(dir, L"ro", 0, file);
  SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY);
  // If a write handle opens on a read-only file, this process is not held back by the attribute.
  HANDLE h = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool may = h != INVALID_HANDLE_VALUE;
  if (may) CloseHandle(h);
  // The attribute is cleared before the delete, since a read-only file cannot be deleted.
  SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(file);
  return may;
}

}  // namespace gui
