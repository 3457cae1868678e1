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
  list_.push_back({"doubled separators", base::Path(folder.native() + sep + sep + name)});
#ifdef _WIN32
  list_.push_back({".\\", base::Path(folder.native() + L"\\.\\" + name)});
  std::wstring upper = file.native();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  list_.push_back({"case", base::Path(upper)});
  wchar_t shortName[MAX_PATH];
  const DWORD n = GetShortPathNameW(file.c_str(), shortName, MAX_PATH);
  if (n > 0 && n < MAX_PATH && !base::SamePath(shortName, file.native()))
    list_.push_back({"8.3 short name", base::Path(shortName)});
  else
    skipped_.push_back("8.3 short name: the file system gives none for " + file.u8string());
  // A drive of its own for the folder, as `subst` makes one (and a mapped drive is to wine:
  // another drive letter leading to the same folder).
  for (wchar_t letter = L'Q'; letter <= L'Y' && drive_.empty(); ++letter) {
    const std::wstring drive{letter, L':'};
    if (GetDriveTypeW((drive + L"\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
    if (DefineDosDeviceW(0, drive.c_str(), folder.c_str())) drive_ = drive;
  }
  if (!drive_.empty())
    list_.push_back({"another drive", base::Path(drive_ + L"\\" + name)});
  else
    skipped_.push_back("another drive: DefineDosDeviceW made none");
  (void)scratch;
#else
  list_.push_back({"./", base::Path(folder.native() + "/./" + name)});
  const base::Path linked = scratch / "linked folder";
  stdfs::create_directories(scratch);
  stdfs::create_directory_symlink(folder, linked);
  list_.push_back({"linked folder", linked / name});
#endif
}
OtherSpellings::~OtherSpellings() {
#ifdef _WIN32
  if (!drive_.empty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive_.c_str(), nullptr);
#endif
}

}  // namespace testsupport
