/*
 * Shows the system's file and folder dialogs and message boxes, converting between the model's
 * Shift-JIS strings and the wide strings Win32 takes. The common-dialog functions and the COM
 * entry points are looked up in system libraries on first use and kept in function-local statics,
 * and any failure to get them becomes a DialogError. RunFileDialog fills an OPENFILENAMEW from the
 * dialog's fields, and RunFolderDialog drives IFileOpenDialog in folder mode; each writes the
 * choice back into the dialog only when the person confirms. SjisErrorText and ShowMessageBox let
 * callers report any exception as Shift-JIS text in a box.
 */
#include "editor/win32/native_dialogs.h"

#include <cderr.h>
#include <commdlg.h>
#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "datafiles/app_error.h"
#include "base/text_encoding.h"
#include "base/system_library.h"

namespace editor::win32 {
namespace {

// Room for a long path: the dialog refuses names that do not fit.
constexpr size_t kFileBufferChars = 32768;

// The common dialogs are loaded when first shown, not at start: most runs of the editor
// never show one before the window is ready, and the library costs start-up time.
struct CommonDialogs {
  using FileDialogFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
  using ExtendedErrorFn = DWORD(WINAPI*)();
  // All three stay null until loaded; extendedError also serves as the loaded flag that
  // LoadCommonDialogs checks first.
  FileDialogFn getOpenFileName = nullptr;
  FileDialogFn getSaveFileName = nullptr;
  ExtendedErrorFn extendedError = nullptr;
};

// Loads comdlg32.dll from the system folder once; throws when it cannot be had.
const CommonDialogs& LoadCommonDialogs() {
  static CommonDialogs dialogs;
  // A failed load leaves this null, so the next call tries the library again and throws again if
  // it still fails.
  if (dialogs.extendedError != nullptr) return dialogs;
  HMODULE module = base::LoadSystemLibrary(L"comdlg32.dll");
  if (module != nullptr) {
    dialogs.getOpenFileName =
        reinterpret_cast<CommonDialogs::FileDialogFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetOpenFileNameW")));
    dialogs.getSaveFileName =
        reinterpret_cast<CommonDialogs::FileDialogFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetSaveFileNameW")));
    dialogs.extendedError =
        reinterpret_cast<CommonDialogs::ExtendedErrorFn>(reinterpret_cast<void*>(GetProcAddress(module, "CommDlgExtendedError")));
  }
  if (dialogs.getOpenFileName == nullptr || dialogs.getSaveFileName == nullptr ||
      dialogs.extendedError == nullptr) {
    // Without this reset, a struct with only some pointers filled would pass the check at the top
    // on the next call.
    dialogs.extendedError = nullptr;
    throw DialogError(base::SjisFromUtf8("ファイルのダイアログを表示できません (comdlg32.dll)"));
  }
  return dialogs;
}

}  // namespace

std::wstring FilterList(const std::string& filter) {
  // The '|' separators are replaced only after the conversion to wide text, because in Shift-JIS
  // the byte of '|' can also be the second byte of a double-byte character.
  std::wstring list = base::WideFromSjis(filter);
  // An empty filter stays empty, so RunFileDialog passes null and the dialog shows no filter list.
  if (list.empty()) return list;
  for (wchar_t& c : list) {
    if (c == L'|') c = L'\0';
  }
  // Each entry ends in one NUL and the list in a second one.
  list.push_back(L'\0');
  // Example: "Text|*.txt" becomes Text, NUL, *.txt, NUL, NUL.
  list.push_back(L'\0');
  return list;
}

bool RunFileDialog(HWND owner, ui::TFileDialog& dialog) {
  const CommonDialogs& dialogs = LoadCommonDialogs();
  const std::wstring filter = FilterList(dialog.Filter());
  const std::wstring initial_dir = dialog.InitialDir();
  const std::wstring default_ext = base::WideFromSjis(dialog.DefaultExt());
  const std::wstring title = base::WideFromSjis(dialog.Title());
  // The buffer is both input (the preset name) and output (the chosen path); nMaxFile gives the
  // dialog its size in characters.
  std::vector<wchar_t> file(kFileBufferChars, L'\0');

  for (int attempt = 0; attempt < 2; ++attempt) {
    // A preset name the dialog cannot take (too long, or not a valid name) is dropped and
    // the dialog shown once more without it.
    std::fill(file.begin(), file.end(), L'\0');
    if (attempt == 0) {
      const std::wstring& preset = dialog.FileName();
      // A preset as long as the buffer or longer is left out, so the buffer always keeps a
      // terminating NUL and the dialog opens with no name.
      if (preset.size() < file.size()) std::copy(preset.begin(), preset.end(), file.begin());
    }
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    // Filter indices count from 1, so this selects the first description and pattern pair.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
    ofn.lpstrDefExt = default_ext.empty() ? nullptr : default_ext.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // The program checks for itself that a file exists and whether it may be written.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING |
                OFN_PATHMUSTEXIST;
    const BOOL ok = dialog.IsSave() ? dialogs.getSaveFileName(&ofn) : dialogs.getOpenFileName(&ofn);
    if (ok) {
      dialog.SetFileName(std::wstring(file.data()));
      return true;
    }
    // CommDlgExtendedError returns zero when the person cancelled or closed the dialog, and an
    // error code otherwise.
    const DWORD error = dialogs.extendedError();
    if (error == 0) return false;  // cancelled
    // Only the first attempt with a non-empty preset is retried; the second runs with an empty
    // buffer, so the same error there is thrown.
    if (error == FNERR_INVALIDFILENAME && attempt == 0 && !dialog.FileName().empty()) continue;
    char code[16];
    // Example: error 12 is written as "0x000C"; sixteen characters hold any DWORD in this form.
    std::snprintf(code, sizeof code, "0x%04lX", static_cast<unsigned long>(error));
    throw DialogError(
        base::SjisFromUtf8("ファイルのダイアログを表示できません (エラー ") + code + ")");
  }
  return false;
}

namespace {

// The shell's folder picker, through COM from ole32 and shell32 loaded when first shown.
struct ShellFolderPicker {
  // Each pointer stays null when its library or export is missing; Ready() then reports false and
  // RunFolderDialog throws.
  decltype(&CoInitializeEx) coInitialize = nullptr;
  decltype(&CoCreateInstance) coCreateInstance = nullptr;
  decltype(&CoTaskMemFree) coTaskMemFree = nullptr;
  decltype(&SHCreateItemFromParsingName) createItem = nullptr;
  bool Ready() const {
    return coInitialize != nullptr && coCreateInstance != nullptr && coTaskMemFree != nullptr && createItem != nullptr;
  }
};

const ShellFolderPicker& LoadShellFolderPicker() {
  // The lambda runs once per process under C++ static initialization, so a failed lookup is kept
  // and later calls fail without trying the libraries again, unlike LoadCommonDialogs.
  static const ShellFolderPicker picker = [] {
    ShellFolderPicker p;
    if (HMODULE ole32 = base::LoadSystemLibrary(L"ole32.dll")) {
      p.coInitialize = reinterpret_cast<decltype(p.coInitialize)>(reinterpret_cast<void*>(GetProcAddress(ole32, "CoInitializeEx")));
      p.coCreateInstance = reinterpret_cast<decltype(p.coCreateInstance)>(
          reinterpret_cast<void*>(GetProcAddress(ole32, "CoCreateInstance")));
      p.coTaskMemFree = reinterpret_cast<decltype(p.coTaskMemFree)>(reinterpret_cast<void*>(GetProcAddress(ole32, "CoTaskMemFree")));
    }
    if (HMODULE shell32 = base::LoadSystemLibrary(L"shell32.dll")) {
      p.createItem = reinterpret_cast<decltype(p.createItem)>(
          reinterpret_cast<void*>(GetProcAddress(shell32, "SHCreateItemFromParsingName")));
    }
    // COM stays on for the window's thread; a thread that has it already keeps its own.
    if (p.coInitialize != nullptr) p.coInitialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    return p;
  }();
  return picker;
}

// {DC1C5A9C-E88A-4dde-A5A1-60F82A20AEF7}: the system's file open dialog.
constexpr CLSID kFileOpenDialogClass = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
// {D57C7288-D4AD-4768-BE02-9D969532D960}: IFileOpenDialog.
constexpr IID kFileOpenDialogInterface = {0xD57C7288, 0xD4AD, 0x4768, {0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60}};
// {43826D1E-E718-42EE-BC55-A1E261C37BFE}: IShellItem.
constexpr IID kShellItemInterface = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};

// Releases the held interface when the scope ends, so each early return and throw in
// RunFolderDialog drops the COM references taken so far; a null pointer is skipped.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p != nullptr) p->Release();
  }
};

}  // namespace

bool RunFolderDialog(HWND owner, ui::TFolderDialog& dialog) {
  const ShellFolderPicker& shell = LoadShellFolderPicker();
  Released<IFileOpenDialog> picker;
  // When creation fails, picker.p stays null and its destructor does nothing.
  if (!shell.Ready() || FAILED(shell.coCreateInstance(kFileOpenDialogClass, nullptr, CLSCTX_INPROC_SERVER,
                                                      kFileOpenDialogInterface, reinterpret_cast<void**>(&picker.p)))) {
    throw DialogError(base::SjisFromUtf8("フォルダのダイアログを表示できません"));
  }
  DWORD options = 0;
  // The picker's own options are kept and the folder flags added; FOS_FORCEFILESYSTEM limits the
  // choice to items with a file-system path, which SIGDN_FILESYSPATH below needs.
  picker.p->GetOptions(&options);
  picker.p->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  const std::wstring title = base::WideFromSjis(dialog.Title());
  if (!title.empty()) picker.p->SetTitle(title.c_str());
  if (!dialog.InitialDir().empty()) {
    Released<IShellItem> start;
    // An initial folder that cannot be parsed into a shell item is ignored, and the picker opens
    // at its default place.
    if (SUCCEEDED(shell.createItem(dialog.InitialDir().c_str(), nullptr, kShellItemInterface,
                                   reinterpret_cast<void**>(&start.p))))
      picker.p->SetFolder(start.p);
  }
  if (FAILED(picker.p->Show(owner))) return false;  // cancelled (or closed)
  Released<IShellItem> chosen;
  if (FAILED(picker.p->GetResult(&chosen.p))) return false;
  wchar_t* path = nullptr;
  // GetDisplayName allocates the path with the COM task allocator, so it is copied into the dialog
  // first and then freed with CoTaskMemFree.
  if (FAILED(chosen.p->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return false;
  dialog.SetFolder(std::wstring(path));
  shell.coTaskMemFree(path);
  return true;
}

std::string SjisErrorText(const std::exception& error) {
  const std::string what = error.what();
  // These two types already carry Shift-JIS messages, which must not be converted a second time.
  if (dynamic_cast<const datafiles::AppError*>(&error) != nullptr || dynamic_cast<const DialogError*>(&error) != nullptr)
    return what;
  bool ascii = true;
  for (unsigned char c : what) ascii = ascii && c < 0x80;
  // ASCII reads the same in the system code page and in Shift-JIS, so such a message comes back
  // unchanged.
  if (ascii) return what;
  // The first call only measures the wide length; a zero result means the conversion failed, and
  // the text is returned as it is.
  const int length = MultiByteToWideChar(CP_ACP, 0, what.data(), static_cast<int>(what.size()), nullptr, 0);
  if (length <= 0) return what;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, what.data(), static_cast<int>(what.size()), wide.data(), length);
  return base::SjisFromWide(wide);
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& title, unsigned flags) {
  // An owner handle that no longer names a window is dropped, so the box is shown without an
  // owner.
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  const std::wstring wide_text = base::WideFromSjis(text);
  const std::wstring wide_title = base::WideFromSjis(title);
  return ::MessageBoxW(owner, wide_text.c_str(), wide_title.c_str(), flags);
}

}  // namespace editor::win32
