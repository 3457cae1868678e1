/*
 * Gives each test a scratch folder of its own and whole-file byte and text reads and writes.
 * TempDir makes a folder with a random name under the system temp path, and its destructor makes
 * the files inside writable before deleting the tree, reporting no errors. IsWineReplaceLeftover
 * spots, only under wine, the empty file that its file replace leaves behind.
 */
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  const fs::path base = fs::temp_directory_path();
  // create_directory returns false when the name already exists, so a clash just draws another
  // name; after 100 clashes the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("fbedit-test-" + std::to_string(rd()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing; an error ends the permission walk,
  // but removal is still tried.
  std::error_code ec;
  // Tests may leave read-only files behind; make them writable so they can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

base::PathString TempDir::folder() const {
  base::PathString s = path_.native();
  // For example, "/tmp/fbedit-test-42" becomes "/tmp/fbedit-test-42/".
  s.push_back(fs::path::preferred_separator);
  return s;
}

void WriteBytes(const base::Path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Checked after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const base::Path& path, const std::string& bytes) {
  WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ReadBytes(const base::Path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // The binary stream passes zero bytes and CR LF through unchanged.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const base::Path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool IsWineReplaceLeftover(const base::Path& file) {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Only wine's ntdll exports wine_get_version, so the check is false on Windows.
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return false;
  const std::wstring name = file.filename().native();
  std::error_code error;
  // The name is "rf", four characters, then ".tmp", which makes ten; if the size cannot be read,
  // the result is false.
  return name.size() == 10 && name.compare(0, 2, L"rf") == 0 && name.compare(6, 4, L".tmp") == 0 &&
         std::filesystem::file_size(file, error) == 0 && !error;
#else
  (void)file;
  return false;
#endif
}

}  // namespace testsupport
