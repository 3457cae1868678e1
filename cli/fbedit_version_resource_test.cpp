// What Windows reads from fbedit.exe itself: the version and the file's names its properties
// show, and the manifest it starts the program by.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/version.h"

namespace {

// A macro's expansion as text.
#define FB_TEXT_OF(...) #__VA_ARGS__
#define FB_EXPANDED_TEXT(...) FB_TEXT_OF(__VA_ARGS__)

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

// Long paths, the Windows versions the program was made for (so that none treats it as an
// old program), and no elevation.
TEST(FbeditProgramFile, CarriesItsManifest) {
  HMODULE module = LoadLibraryExW(FbeditBesideThisProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(manifest, nullptr) << "no manifest";
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
  const std::string text(bytes, SizeofResource(module, manifest));
  FreeLibrary(module);
  EXPECT_NE(text.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"),
            std::string::npos);
  EXPECT_NE(text.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos);  // 10, 11
  EXPECT_NE(text.find("<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"), std::string::npos);  // 7
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  // The build's version, as the version resource's four numbers give it.
  std::string version = FB_EXPANDED_TEXT(FB_EDIT_VERSION_NUMBERS);
  std::replace(version.begin(), version.end(), ',', '.');
  EXPECT_NE(text.find("<assemblyIdentity type=\"win32\" name=\"Tarn.FB_EDIT.fbedit\" version=\"" + version + "\""),
            std::string::npos);
}

}  // namespace
