#pragma once
// The single-copy rule: a named mutex marks a running copy of the program.
#include <windows.h>

namespace editor::win32 {

// Returns nullptr when another copy runs: the mutex opens (that handle is closed again), or
// creating it finds that it already exists, a start that raced another (that handle is
// closed too). Otherwise the handle of the mutex just created, which the caller keeps open
// for the life of the process. A mutex of that name that this user may not open also counts
// as another copy. When the name belongs to another kind of object, no copy holds the lock
// and the program runs without it: the result is then INVALID_HANDLE_VALUE, which needs no
// closing. The name has no namespace prefix.
HANDLE ClaimSingleInstance(const wchar_t* name = L"AppMutex");

}  // namespace editor::win32
