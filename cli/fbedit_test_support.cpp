/*
 * Shared helpers for fbedit's tests. A global environment registered at static initialisation
 * handles the backup folder, and SetBackupDir points it at a test's own folder. WritePoint builds
 * a restore point by hand: the folder, the file copy, then a manifest from ManifestText.
 * ListPoints and Shown run the command in-process and parse its JSON. EditFolder writes an edited
 * sample save and a play list into a temporary folder.
 */
#include "cli/fbedit_test_support.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "datafiles/edit_rules.h"
#include "tests/support/backup_folder.h"

namespace fbedit_test {

namespace {
// Held in a variable so that the registration runs during static initialisation, before any test
// starts.
const auto* const kBackups = ::testing::AddGlobalTestEnvironment(new testsupport::BackupFolderEnvironment);
}  // namespace

void SetBackupDir(const Path& folder) { testsupport::UseBackupFolder(folder); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::string ManifestText(const std::string& created, const std::string& action, const Path& file,
                         const std::string& copyBytes) {
  const nlohmann::json manifest = {
      {"created", created},
      {"action", action},
      {"version", "0.16a"},
      {"files", {{{"path", file.u8string()}, {"size", copyBytes.size()}, {"copy", file.filename().u8string()}}}}};
  return manifest.dump();
}

void WritePoint(const Path& backups, const std::string& id, const std::string& created, const Path& file,
                const std::string& copyBytes, const std::string& action) {
  fsys::create_directories(backups / id);
  testsupport::WriteText(backups / id / file.filename(), copyBytes);
  testsupport::WriteText(backups / id / datafiles::kManifestName, ManifestText(created, action, file, copyBytes));
}

std::string PointId(const std::string& day, int i) {
  char id[32];
  // Turns `i` seconds into minutes and seconds, so i = 75 gives "<day>-000115-000". Values of 0 to
  // 299 keep both fields at two digits.
  std::snprintf(id, sizeof id, "%s-00%02d%02d-000", day.c_str(), i / 60, i % 60);
  return id;
}
std::string PointCreated(const std::string& isoDay, int i) {
  char created[40];
  // Uses the same split as PointId, so i = 75 gives "<isoDay>T00:01:15+09:00" and the ids and
  // times of a day agree.
  std::snprintf(created, sizeof created, "%sT00:%02d:%02d+09:00", isoDay.c_str(), i / 60, i % 60);
  return created;
}

Listed ListPoints() {
  const Result r = Fbedit("backups", "--json");
  EXPECT_EQ(r.code, 0) << r.err;
  Listed listed;
  for (const auto& p : nlohmann::json::parse(r.out)) {
    // An unreadable point goes only into `unreadable`, so `ids` and `actions` stay index-aligned.
    if (p.value("unreadable", false)) {
      listed.unreadable.push_back(p["id"]);
    } else {
      listed.ids.push_back(p["id"]);
      listed.actions.push_back(p["action"]);
    }
  }
  return listed;
}

bool MayWriteReadOnly(const Path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  // Checks the effective rights, so this returns true when running as root, which may write a
  // read-only file. On Windows it always returns false.
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

void MakeReadOnly(const Path& path) {
  // Replaces every permission bit with read-only for owner, group and others, which clears all
  // write bits.
  fsys::permissions(path, fsys::perms::owner_read | fsys::perms::group_read | fsys::perms::others_read);
}

void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  // Little-endian, low byte first: 0x01020304 becomes 04 03 02 01. The caller must leave four
  // bytes from `offset`, since nothing is bounds-checked.
  for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

EditFolder::EditFolder() {
  // Set before anything else, so restore points made by later commands land inside this test's
  // temporary folder.
  SetBackupDir(dir / "backups");
  testsupport::SampleSave sample = testsupport::DefaultSampleSave();
  sample.characters[3].maxHp = 130;
  sample.characters[3].hp = 105;
  sample.characters[2].itemIndex = 9;
  // The bonus is taken from the table at the same index, so the item and its bonus agree.
  sample.characters[2].itemBonus = datafiles::ItemBonusTable[9];
  bytes = testsupport::SaveBytes(sample);
  WriteBytes(save, bytes);
  testsupport::WriteText(list, listText);
}

std::vector<datafiles::RestorePoint> EditFolder::Points() const {
  return datafiles::RestorePointStore((dir / "backups").native()).List();
}

nlohmann::json Shown(const Path& save) {
  const Result r = Fbedit("show", "--json", save);
  EXPECT_EQ(r.code, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

std::vector<uint8_t> MemoryWithoutFlagValues(size_t size) {
  std::vector<uint8_t> bytes = testsupport::MemoryBytes(size);
  // Clears every 0 and 1 from the buffer, so a flag rewritten to either value differs from what
  // was there.
  for (uint8_t& b : bytes)
    if (b <= 1) b = 0xA5;
  return bytes;
}


std::vector<std::pair<std::string, std::vector<uint8_t>>> FolderContents(const Path& folder) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    all.emplace_back(entry.path().filename().u8string(), ReadBytes(entry.path()));
  // Sorted by name, so two listings compare equal whatever order the directory iterator returns.
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace fbedit_test
