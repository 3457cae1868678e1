/*
 * Makes, for one existing file, other paths that reach the same file, and lists with a reason each
 * kind it could not make. Every platform gets a doubled separator. Windows adds ".\", an
 * upper-cased path, the 8.3 short name when it differs, and a drive letter mapped to the folder,
 * or else, under Wine, the Z: path. Other systems add "./" and a folder symlink in `scratch`. The
 * destructor removes the drive mapping this object defined.
 */
#include "tests/support/other_spellings.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

OtherSpellings::OtherSpellings(const base::Path& file, const base::Path& scratch) {
  namespace stdfs = std::filesystem;
  const base::Path folder = file.parent_path();
  const base::PathString name = file.filename().native();
  const base::PathString sep(1, base::kPathSeparator);
  // For folder "d" and file "f" this is "d//f".
  list_.push_back({"doubled separators", base::Path(folder.native() + sep + sep + name)});
#ifdef _WIN32
  list_.push_back({".\\", base::Path(folder.native() + L"\\.\\" + name)});
  std::wstring upper = file.native();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  list_.push_back({"case", base::Path(upper)});
  wchar_t shortName[MAX_PATH];
  const DWORD n = GetShortPathNameW(file.c_str(), shortName, MAX_PATH);
  // Only a short name that differs from the path counts; 0 (failure) and a result of MAX_PATH or
  // more (the size needed) go to Skipped().
  if (n > 0 && n < MAX_PATH && !base::SamePath(shortName, file.native()))
    list_.push_back({"8.3 short name", base::Path(shortName)});
  else
    skipped_.push_back("8.3 short name: the file system gives none for " + file.u8string());
  // A drive of its own for the folder, as `subst` makes one.
  for (wchar_t letter = L'Q'; letter <= L'Y' && drive_.empty(); ++letter) {
    const std::wstring drive{letter, L':'};
    // Tries Q: through Y:, skips letters that already have a root, and stops at the first mapping
    // that succeeds.
    if (GetDriveTypeW((drive + L"\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
    if (DefineDosDeviceW(0, drive.c_str(), folder.c_str())) drive_ = drive;
  }
  const auto reaches = [&](const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
  // The mapping is kept only when the file can be reached through it.
  if (!drive_.empty() && !reaches(drive_ + L"\\" + name)) {
    // Wine keeps such a definition as an object its file system never follows.
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive_.c_str(), nullptr);
    drive_.clear();
  }
  if (!drive_.empty()) {
    list_.push_back({"another drive", base::Path(drive_ + L"\\" + name)});
  } else if (auto unixName = reinterpret_cast<char*(__cdecl*)(const wchar_t*)>(reinterpret_cast<void*>(
                 GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")))) {
    // Under wine a mapped or subst drive is another drive letter in the prefix's dosdevices
    // leading to the same folder; every prefix has one: Z:, leading to the root.
    std::wstring z;
    if (char* u = unixName(file.c_str())) {
      // The first call gives the length in wide characters, terminator included; the Unix name is
      // freed with HeapFree once it is converted.
      const int n = MultiByteToWideChar(CP_UTF8, 0, u, -1, nullptr, 0);
      std::wstring unixPath(n > 0 ? size_t(n) : 0, L'\0');
      if (n > 0) MultiByteToWideChar(CP_UTF8, 0, u, -1, unixPath.data(), n);
      HeapFree(GetProcessHeap(), 0, u);
      if (!unixPath.empty()) unixPath.pop_back();  // the terminating zero
      for (wchar_t& c : unixPath)
        if (c == L'/') c = L'\\';
      if (!unixPath.empty()) z = L"Z:" + unixPath;
    }
    if (!z.empty() && reaches(z))
      list_.push_back({"another drive", base::Path(z)});
    else
      skipped_.push_back("another drive: wine's Z: does not reach " + file.u8string());
  } else {
    skipped_.push_back("another drive: DefineDosDeviceW made none");
  }
  (void)scratch;
#else
  list_.push_back({"./", base::Path(folder.native() + "/./" + name)});
  const base::Path linked = scratch / "linked folder";
  stdfs::create_directories(scratch);
  // create_directory_symlink throws when it fails, for instance when `scratch` already holds
  // "linked folder".
  stdfs::create_directory_symlink(folder, linked);
  list_.push_back({"linked folder", linked / name});
#endif
}
OtherSpellings::~OtherSpellings() {
#ifdef _WIN32
  // Removes the drive mapping only if this object made one.
  if (!drive_.empty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive_.c_str(), nullptr);
#endif
}

}  // namespace testsupport
