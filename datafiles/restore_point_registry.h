#pragma once
// The restore points that the commands alive in this process protect from pruning (see
// RestorePointCommand in restore_point.h).
#include <set>
#include <string>

namespace datafiles {

// Every id a live RestorePointCommand names, and every point made while one lives.
std::set<std::string> ProtectedIds();
// A point just made: protected by every command alive now.
void ProtectMadePoint(const std::string& id);

}  // namespace datafiles
