// What Windows shows of fbedit.exe in its properties: the version and the file's names.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/version.h"

namespace {

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

// fbedit.exe is built beside this test program.
std::wstring FbeditBesideThisProgram() {
  wchar_t self[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  const std::wstring path = self;
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"fbedit.exe";
}

TEST(FbeditProgramFile, CarriesTheVersionOfTheBuild) {
  const std::wstring exe = FbeditBesideThisProgram();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const std::wstring text = Wide(FB_EDIT_VERSION_TEXT);  // "0.16a": major 0, minor 16
  EXPECT_EQ(std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)),
            text.substr(0, text.find_first_not_of(L"0123456789.")));

  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                             &length));
  ASSERT_GE(length, sizeof(Translation));
  const auto value = [&](const wchar_t* name) {
    wchar_t key[96];
    swprintf(key, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage, name);
    wchar_t* found = nullptr;
    UINT chars = 0;
    return VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&found), &chars) ? std::wstring(found)
                                                                                       : std::wstring(L"(none)");
  };
  EXPECT_EQ(value(L"FileVersion"), Wide(FB_EDIT_VERSION_LABEL));
  EXPECT_EQ(value(L"ProductVersion"), Wide(FB_EDIT_VERSION_LABEL));
  EXPECT_EQ(value(L"OriginalFilename"), L"fbedit.exe");
  EXPECT_EQ(value(L"ProductName"), L"FB_EDIT");
}

}  // namespace
