#pragma once
// DLLs the program loads at run time come from the system folder only: a DLL of the same name
// beside the program (in a downloads folder, say) must never be loaded in their place.
#include <windows.h>

namespace base {

// LoadLibrary of `name` (e.g. L"comdlg32.dll") from the system folder; nullptr when it is not
// there.
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace base
