// The program entry of fb_edit.exe: one copy at a time, the application object, the form
// TForm1 in its native window, and the message loop. Every path returns 0.
#include <windows.h>
#include <commctrl.h>
#undef MessageBox

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "datafiles/app_error.h"
#include "base/text_encoding.h"
#include "editor/form/ufb_edit.h"
#include "editor/win32/dpi.h"
#include "editor/win32/hand_over.h"
#include "editor/win32/native_dialogs.h"
#include "editor/win32/registry_settings.h"
#include "editor/win32/single_instance.h"
#include "editor/win32/win32_backend.h"

// What an uncaught exception ends in. The library's own handler first names the exception's type
// on stderr, which a windowed program has not got, and brings a C++ name demangler (some 40 KB)
// for it; this one ends the program in the same way without the message.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

// The standard error display; without a backend, the same box shown directly.
void ShowStartError(ui::TApplication& application, const std::string& message) {
  if (application.GetBackend() != nullptr) {
    application.ShowException(message);
  } else {
    editor::win32::ShowMessageBox(nullptr, message + ".", application.Title(), ui::kMbOk | ui::kMbIconStop);
  }
}

// The full path of this exe (the guide page is shipped beside it).
std::wstring ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);  // cut short: a longer path
  }
}

void Run(HINSTANCE instance, const std::optional<std::wstring>& file) {
  ui::TApplication application;
  std::unique_ptr<editor::win32::Win32Backend> backend;
  std::unique_ptr<editor::win32::RegistrySettingsStore> settings;
  std::unique_ptr<editor::TForm1> form;
  try {
    editor::InitializeApplication(application);
    application.SetExeName(ProgramFile());
    backend = std::make_unique<editor::win32::Win32Backend>(application, instance);
    settings = std::make_unique<editor::win32::RegistrySettingsStore>();
    form = std::make_unique<editor::TForm1>(application, *settings);
    form->Create();                 // FormCreate: the settings and the window mode
    backend->CreateWindows(*form);  // hidden, as the form now stands: nothing is laid out twice
    form->SetVisible(true);         // centred on the screen
    if (file) backend->OpenHandedFile(*file);  // opened from the message loop, as Open would
    backend->RunMessageLoop();
  } catch (const std::exception& error) {
    try {
      ShowStartError(application, editor::win32::SjisErrorText(error));
    } catch (...) {
    }
  }
  // The windows go before the form they mirror.
  if (backend) backend->DestroyWindows();
  form.reset();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Absolute against the folder this start was given, before anything can change it.
  const std::optional<std::wstring> file = editor::win32::FileOnCommandLine();
  // A copy already runs: hand it the file, if one was named, and end, showing nothing of our
  // own unless the file could not be handed over. A copy that ends before its window takes
  // the file leaves the single-copy mark to this start, which then runs in its place.
  using editor::win32::HandOver;
  for (int round = 0; editor::win32::ClaimSingleInstance() == nullptr; ++round) {
    if (!file) return 0;
    const HandOver handed = editor::win32::HandToRunningCopy(*file);
    if (handed == HandOver::kHanded) return 0;
    if (handed != HandOver::kNoCopy || round == 2) {
      editor::win32::ShowHandOverFailure(*file);
      return 0;
    }
  }
  editor::win32::EnableDpiAwareness();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  try {
    Run(instance, file);
  } catch (...) {
  }
  return 0;
}
