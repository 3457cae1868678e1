// The single-copy claim with real named mutexes.
#include "editor/win32/single_instance.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

namespace editor::win32 {
namespace {

// A name of this test process's own, so that parallel runs do not meet.
std::wstring ScratchName(const wchar_t* what) {
  return std::wstring(L"FB_EDIT test ") + what + L" " + std::to_wstring(GetCurrentProcessId());
}

TEST(SingleInstance, OnlyOneClaimHoldsTheName) {
  const std::wstring name = ScratchName(L"mutex");
  HANDLE first = ClaimSingleInstance(name.c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // While the first claim holds the name, any further claim finds another copy.
  EXPECT_EQ(ClaimSingleInstance(name.c_str()), nullptr);
  EXPECT_EQ(ClaimSingleInstance(name.c_str()), nullptr);
  // A refused claim closed what it opened: closing the first handle frees the name.
  ASSERT_TRUE(CloseHandle(first));
  HANDLE again = ClaimSingleInstance(name.c_str());
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

// A copy started by another user may have made the mutex so that we can only wait on it:
// neither opening nor creating it with full access works, and that still means a copy runs.
TEST(SingleInstance, MutexThatThisUserMayNotOpenStillCounts) {
  const std::wstring name = ScratchName(L"guarded");
  PSECURITY_DESCRIPTOR waitOnly = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;0x100000;;;WD)", SDDL_REVISION_1, &waitOnly, nullptr));
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, waitOnly, FALSE};
  HANDLE other = CreateMutexW(&attributes, FALSE, name.c_str());
  LocalFree(waitOnly);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(ClaimSingleInstance(name.c_str()), nullptr);
  CloseHandle(other);
}

TEST(SingleInstance, NameOfAnotherKindOfObjectLetsTheProgramRun) {
  const std::wstring name = ScratchName(L"event");
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(ClaimSingleInstance(name.c_str()), INVALID_HANDLE_VALUE);
  CloseHandle(event);
}

}  // namespace
}  // namespace editor::win32
