#pragma once
// Where the program keeps its restore points while tests run: a folder of the tests' own,
// never the home folder of whoever runs them.
#include <gtest/gtest.h>

#include <memory>

#include "base/paths.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

// Points FB_EDIT_BACKUP_DIR at `folder` (which need not exist) for this process.
void UseBackupFolder(const base::Path& folder);

// Registered once per test program: every test starts with the restore points in a fresh
// temporary folder, unless it chooses another.
class BackupFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  const base::Path& Folder() const { return folder_; }

 private:
  std::unique_ptr<TempDir> dir_;
  base::Path folder_;
};

}  // namespace testsupport
