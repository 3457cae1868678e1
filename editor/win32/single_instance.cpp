#include "editor/win32/single_instance.h"

namespace editor::win32 {

HANDLE ClaimSingleInstance(const wchar_t* name) { return CreateMutexW(nullptr, FALSE, name); }

}  // namespace editor::win32
