// The settings store against the real registry and the real profile-string call. Each test
// works under a scratch key of its own, removed at the end.
#include "editor/win32/registry_settings.h"

#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace editor::win32 {
namespace {

// Passes the UTF-8 literal through Shift-JIS on its way to UTF-16, so every text built with it is
// one that Shift-JIS can hold and the store can round-trip.
std::wstring Wide(const char* utf8) {
  return base::WideFromSjis(base::SjisFromUtf8(utf8));
}

// Gives each test a settings key under a scratch key of its own, so tests never see each other's
// values or a real installation's settings.
class RegistrySettings : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // The test and process id make the scratch key unique per test and per run; the name is
    // widened char by char, which only works for ASCII test names.
    scratch_ = L"Software\\FB_EDIT tests\\" + std::wstring(name.begin(), name.end()) + L"-" +
               std::to_wstring(GetCurrentProcessId());
    // The same sub-path as the store's default key, placed under the scratch key so that deleting
    // the scratch tree removes everything a test wrote.
    keyPath_ = scratch_ + L"\\Tarn\\FB_EDIT";
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
    // RegDeleteKeyW fails while the shared parent still has sub-keys, so only the last test to
    // finish removes it.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\FB_EDIT tests");  // only once it is empty
  }

  // Opens (creating) the settings key for the test's own writes and reads.
  HKEY CreateKey() {
    HKEY key = nullptr;
    // EXPECT rather than ASSERT, because ASSERT cannot return a value from this helper; on failure
    // the caller gets nullptr.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  void PutValue(const wchar_t* name, DWORD type, const void* data, size_t size) {
    HKEY key = CreateKey();
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                             static_cast<DWORD>(size)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void PutString(const wchar_t* name, const std::wstring& text) {
    // Writes the text with one terminating zero, the way Save stores a folder.
    PutValue(name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  }
  // Whether the key exists with any values at all (opened for reading only).
  bool KeyHasValues() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    DWORD values = 0;
    // Only the value count is wanted; every other out-parameter is nullptr.
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return values != 0;
  }

  std::wstring scratch_;
  std::wstring keyPath_;
};

TEST_F(RegistrySettings, MissingKeyIsAFirstRun) {
  RegistrySettingsStore store(keyPath_);
  // Load opens the key with RegOpenKeyExW and never creates it, so a missing key gives nullopt.
  EXPECT_FALSE(store.Load().has_value());
  // Loading does not create the key.
  HKEY key = nullptr;
  // Opening must fail here: the earlier Load left no key behind.
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(RegistrySettings, KeyWithoutValuesGivesNeither) {
  // The key exists but holds no values, so Load succeeds while each field stays nullopt.
  RegCloseKey(CreateKey());
  auto stored = RegistrySettingsStore(keyPath_).Load();
  ASSERT_TRUE(stored.has_value());
  EXPECT_FALSE(stored->fontSize.has_value());
  EXPECT_FALSE(stored->folder.has_value());
}

TEST_F(RegistrySettings, FontSizeIsReadAsAFourByteNumber) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> expected;
  };
  // Load ignores the value's type and accepts exactly four bytes: two or zero bytes make the size
  // check fail, and eight bytes do not fit the four-byte buffer, so the query itself fails.
  const Case cases[] = {
      {"small", REG_DWORD, {1, 0, 0, 0}, 1u},
      {"large", REG_DWORD, {0, 0, 0, 0}, 0u},
      {"other number", REG_DWORD, {2, 0, 0, 0}, 2u},
      {"four bytes of another type", REG_BINARY, {1, 0, 0, 0}, 1u},
      {"two bytes", REG_BINARY, {1, 0}, std::nullopt},
      {"eight bytes", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"empty", REG_BINARY, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same "FontSize" value, so the cases run one after another on one
    // key.
    PutValue(L"FontSize", c.type, c.bytes.data(), c.bytes.size());
    auto stored = RegistrySettingsStore(keyPath_).Load();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fontSize, c.expected);
  }
}

TEST_F(RegistrySettings, SaveThenLoadGivesBackBothValues) {
  // ソ is 0x83 0x5C in Shift-JIS: its second byte is the backslash.
  const std::wstring folders[] = {Wide("C:\\ゲーム\\ソフト\\DATA\\SAVE\\"),
                                  L"Z:\\tmp\\fuyubard\\DATA\\SAVE\\", L""};
  for (uint32_t fontSize : {kFontSizeSmall, kFontSizeLarge}) {
    for (const std::wstring& folder : folders) {
      RegistrySettingsStore store(keyPath_);
      ASSERT_TRUE(store.Save(fontSize, folder));
      auto stored = store.Load();
      ASSERT_TRUE(stored.has_value());
      EXPECT_EQ(stored->fontSize, fontSize);
      // An empty folder comes back as an empty string, not nullopt: the zero alone gives length 0,
      // and 0 + 1 bytes is within the limit.
      EXPECT_EQ(stored->folder, folder);
    }
  }
}

TEST_F(RegistrySettings, SaveWritesADwordAndTheTextWithOneZero) {
  RegistrySettingsStore store(keyPath_);
  ASSERT_TRUE(store.Save(kFontSizeLarge, L"C:\\abc\\"));
  HKEY key = CreateKey();
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, L"FontSize", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  ASSERT_EQ(RegQueryValueExW(key, L"Folder", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // "C:\abc\" is seven characters plus one zero: 8 UTF-16 units, 16 bytes.
  EXPECT_EQ(size, 8u * sizeof(wchar_t));
  ASSERT_EQ(RegQueryValueExA(key, "Folder", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // Through the A call the same eight characters are eight bytes, since each is ASCII.
  EXPECT_EQ(size, 8u);

  // An empty folder is the terminating zero alone: one character, one byte in the A view.
  ASSERT_TRUE(store.Save(kFontSizeSmall, L""));
  ASSERT_EQ(RegQueryValueExW(key, L"Folder", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof(wchar_t));
  // Filled with 'x' so the test can tell that the call really wrote a zero into the first byte.
  char narrow[4] = {'x', 'x', 'x', 'x'};
  size = sizeof narrow;
  ASSERT_EQ(RegQueryValueExA(key, "Folder", nullptr, &type, reinterpret_cast<BYTE*>(narrow), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(narrow[0], '\0');
  RegCloseKey(key);
}

// "Folder" passes when its Shift-JIS text and zero fit in 255 bytes.
TEST_F(RegistrySettings, FolderLengthIsCountedInShiftJisBytes) {
  const std::wstring so = Wide("ソ");  // two bytes
  auto repeat = [](const std::wstring& unit, size_t n) {
    std::wstring s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
  };
  struct Case {
    const char* what;
    std::wstring text;
    bool readable;
  };
  // Traced: 254 'a' plus the zero is 255 bytes and passes; 255 'a' makes 256 and fails; 127 ソ are
  // 254 bytes and pass; one more 'a' or ソ goes past 255.
  const Case cases[] = {
      {"254 ASCII bytes", std::wstring(254, L'a'), true},
      {"255 ASCII bytes", std::wstring(255, L'a'), false},
      {"254 bytes of double-byte characters", repeat(so, 127), true},
      {"255 bytes, mixed", repeat(so, 127) + L"a", false},
      {"127 characters, 256 bytes", repeat(so, 128), false},
      {"far longer than the buffer", std::wstring(4000, L'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutString(L"Folder", c.text);
    auto stored = RegistrySettingsStore(keyPath_).Load();
    ASSERT_TRUE(stored.has_value());
    if (c.readable)
      EXPECT_EQ(stored->folder, c.text);
    else
      EXPECT_FALSE(stored->folder.has_value());
  }
}

TEST_F(RegistrySettings, FolderStoredOddlyIsReadWithinItsBytes) {
  struct Case {
    const char* what;
    DWORD type;
    std::wstring data;  // stored as data.size() * 2 + extraBytes bytes
    int extraBytes;
    std::optional<std::wstring> expected;
  };
  const std::wstring full254(254, L'b');
  // Traced: 255 characters without a zero fill the buffer, then count 256 Shift-JIS bytes with the
  // zero and fail; the odd case stores 11 bytes, which is 5 whole characters, "C:\ab"; text after
  // the first zero is dropped.
  const Case cases[] = {
      {"no terminating zero", REG_SZ, L"C:\\abc\\", 0, L"C:\\abc\\"},
      {"254 characters, no terminating zero", REG_SZ, full254, 0, full254},
      {"255 characters, no terminating zero", REG_SZ, std::wstring(255, L'b'), 0, std::nullopt},
      {"odd byte count", REG_SZ, std::wstring(L"C:\\ab\0", 6), -1, L"C:\\ab"},
      {"text after a zero", REG_SZ, std::wstring(L"C:\\a\0junk\0", 10), 0, L"C:\\a"},
      {"no bytes at all", REG_SZ, L"", 0, L""},
      {"expandable string", REG_EXPAND_SZ, std::wstring(L"C:\\a\0", 5), 0, std::nullopt},
      {"binary", REG_BINARY, std::wstring(L"C:\\a\0", 5), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutValue(L"Folder", c.type, c.data.data(), c.data.size() * sizeof(wchar_t) + c.extraBytes);
    auto stored = RegistrySettingsStore(keyPath_).Load();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->folder, c.expected);
  }
}

// A key this user may only read: Load treats it as a first run, Save writes nothing.
TEST_F(RegistrySettings, RecentFilesAreAMultiStringReadOnlyWithinItsBytes) {
  RegistrySettingsStore store(keyPath_);
  const std::vector<std::wstring> files{L"C:\\game\\DATA\\SAVE\\Data003.dat", L"D:\\セーブ\\Data001.dat"};
  // Save first so the key exists: SaveRecent only opens the key and does not create it.
  ASSERT_TRUE(store.Save(1, L"C:\\"));
  ASSERT_TRUE(store.SaveRecent(files));
  std::optional<StoredSettings> loaded = store.Load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->recent, files);
  // SaveRecent writes only "Recent", so the folder written by Save is still there.
  EXPECT_EQ(loaded->folder, std::optional<std::wstring>(L"C:\\"));  // the other values stay

  // Bad values give no files, and nothing is read past the value's end.
  const struct {
    const char* what;
    DWORD type;
    std::wstring data;  // as stored, zeros included
    std::vector<std::wstring> expected;
  } cases[] = {
      {"a plain string", REG_SZ, std::wstring(L"C:\\a.dat\0", 9), {}},
      {"no final empty string", REG_MULTI_SZ, std::wstring(L"C:\\a.dat\0C:\\b.dat", 17), {L"C:\\a.dat", L"C:\\b.dat"}},
      {"an empty list", REG_MULTI_SZ, std::wstring(L"\0\0", 2), {}},
      {"more than eight", REG_MULTI_SZ, std::wstring(L"1\0" L"2\0" L"3\0" L"4\0" L"5\0" L"6\0" L"7\0" L"8\0" L"9\0\0", 19),
       {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutValue(L"Recent", c.type, c.data.data(), c.data.size() * sizeof(wchar_t));
    loaded = store.Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->recent, c.expected);
  }
  // Eight units past the buffer's capacity: the query fails for lack of room, and Load still
  // succeeds with an empty list.
  std::wstring huge(kRecentValueMaxBytes / sizeof(wchar_t) + 8, L'x');
  huge.push_back(L'\0');
  PutValue(L"Recent", REG_MULTI_SZ, huge.data(), huge.size() * sizeof(wchar_t));
  loaded = store.Load();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->recent.empty()) << "an overlong value is ignored";
}

TEST_F(RegistrySettings, KeyWithoutFullAccess) {
  HKEY key = CreateKey();
  PSECURITY_DESCRIPTOR readOnly = nullptr;
  // An SDDL descriptor with a protected DACL that lets everyone read the key and nothing more.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly, nullptr));
  ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly), ERROR_SUCCESS);
  LocalFree(readOnly);
  RegCloseKey(key);

  RegistrySettingsStore store(keyPath_);
  // Load asks for full access and Save's RegCreateKeyExW asks for it too, so both fail on a key
  // that may only be read.
  EXPECT_FALSE(store.Load().has_value());
  EXPECT_FALSE(store.Save(kFontSizeLarge, L"C:\\abc\\"));
  EXPECT_FALSE(KeyHasValues());

  // Give the key back to everyone, so that it can be removed.
  PSECURITY_DESCRIPTOR full = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KA;;;WD)",
                                                                   SDDL_REVISION_1, &full, nullptr));
  HKEY owner = nullptr;
  // The key's owner may change its DACL whatever the DACL says, which is why WRITE_DAC opens a key
  // that otherwise only allows reading.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, WRITE_DAC, &owner), ERROR_SUCCESS);
  // Full access for everyone again, so TearDown's RegDeleteTreeW can remove the key.
  EXPECT_EQ(RegSetKeySecurity(owner, DACL_SECURITY_INFORMATION, full), ERROR_SUCCESS);
  LocalFree(full);
  RegCloseKey(owner);
}

// A key that cannot be created: Save reports it and creates nothing.
TEST_F(RegistrySettings, SaveThroughAKeyThatCannotBeCreated) {
  // A lasting key cannot live under a volatile one.
  HKEY parent = nullptr;
  // The registry refuses a non-volatile key under a volatile parent, so Save's create call fails
  // here.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (scratch_ + L"\\Tarn").c_str(), 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(parent);
  EXPECT_FALSE(RegistrySettingsStore(keyPath_).Save(kFontSizeSmall, L"C:\\abc\\"));
  EXPECT_FALSE(KeyHasValues());

  // A name no key can have (a leading separator).
  EXPECT_FALSE(RegistrySettingsStore(L"\\" + keyPath_).Save(kFontSizeSmall, L"C:\\abc\\"));
  EXPECT_FALSE(KeyHasValues());
}

class IniFile : public ::testing::Test {
 protected:
  // The file's full path as the ASCII name the store takes.
  std::string Name(const char* file) {
    // The store takes the file name as char and widens each byte, so only an all-ASCII path
    // reaches it unchanged.
    const std::wstring wide = (dir_.path() / file).wstring();
    std::string ascii;
    for (wchar_t c : wide) {
      EXPECT_LT(c, 0x80) << "the temporary folder's path is not ASCII";
      ascii.push_back(static_cast<char>(c));
    }
    return ascii;
  }
  testsupport::TempDir dir_;
  // The store reads only the INI file here, so its key path is never opened.
  RegistrySettingsStore store_{L"Software\\FB_EDIT tests\\unused"};
};

TEST_F(IniFile, ReadsTheKeyOrTheDefault) {
  // The first HDPath under [Other] checks that the section name is honoured.
  testsupport::WriteText(dir_ / "game.ini",
                         "[Other]\r\nHDPath=D:\\wrong\r\n[Work]\r\nHDPath=D:\\Games\\fuyu\r\n"
                         "Empty=\r\n");
  const std::wstring dflt = L"C:fuyubard";
  const std::string ini = Name("game.ini");
  EXPECT_EQ(store_.ReadIniString(ini.c_str(), "Work", "HDPath", dflt), L"D:\\Games\\fuyu");
  // A key present with an empty value gives the empty string, not the default.
  EXPECT_EQ(store_.ReadIniString(ini.c_str(), "Work", "Empty", dflt), L"");
  EXPECT_EQ(store_.ReadIniString(ini.c_str(), "Work", "Missing", dflt), dflt);
  EXPECT_EQ(store_.ReadIniString(ini.c_str(), "Nowhere", "HDPath", dflt), dflt);
  const std::string missing = Name("missing.ini");
  // A missing file also yields the default.
  EXPECT_EQ(store_.ReadIniString(missing.c_str(), "Work", "HDPath", dflt), dflt);
}

// The game's INI file is named without a folder: the call looks in the Windows folder.
TEST_F(IniFile, BareNameIsLookedUpInTheWindowsFolder) {
  wchar_t windows[MAX_PATH] = {};
  ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::string bare = "fb_edit_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
  const base::Path file = base::Path(windows) / bare;
  try {
    // WriteText throws when the Windows folder cannot be written to, and the test is skipped then.
    testsupport::WriteText(file, "[Work]\r\nHDPath=E:\\fuyu\r\n");
  } catch (const std::exception&) {
    GTEST_SKIP() << "the Windows folder is not writable here";
  }
  EXPECT_EQ(store_.ReadIniString(bare.c_str(), "Work", "HDPath", L"C:fuyubard"), L"E:\\fuyu");
  std::error_code ec;
  // Removed with an error code, so a failed removal does not fail the test.
  std::filesystem::remove(file, ec);
}

TEST_F(IniFile, TakesAtMost254Characters) {
  std::string value;
  for (int i = 0; i < 300; ++i) value.push_back(static_cast<char>('a' + i % 26));
  testsupport::WriteText(dir_ / "long.ini", "[Work]\r\nHDPath=" + value + "\r\n");
  const std::string ini = Name("long.ini");
  const std::wstring read = store_.ReadIniString(ini.c_str(), "Work", "HDPath", L"C:fuyubard");
  // The buffer holds kGameIniValueMaxBytes characters including the zero, so 300 characters come
  // back cut to 254.
  EXPECT_EQ(read, std::wstring(value.begin(), value.begin() + 254));
}

}  // namespace
}  // namespace editor::win32
