// Every test of the data layer runs with a store and a state folder of its own: none ever
// takes the lock or keeps a point in the real backup folder of whoever runs it.
#include "tests/support/backup_folder.h"

namespace {
const auto* const kBackups = ::testing::AddGlobalTestEnvironment(new testsupport::BackupFolderEnvironment);
}  // namespace
