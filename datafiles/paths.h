#pragma once
// Paths are held as the platform holds them: UTF-16 on Windows, bytes (UTF-8) elsewhere.
#include <filesystem>
#include <string>

namespace datafiles {

using Path = std::filesystem::path;
using PathString = Path::string_type;  // std::wstring on Windows, std::string elsewhere
using PathChar = Path::value_type;

}  // namespace datafiles
