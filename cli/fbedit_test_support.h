#pragma once
// What fbedit's tests share: running the tool in-process, restore points written by hand,
// and a game folder to edit.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "cli/fbedit_commands.h"
#include "datafiles/restore_point.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

namespace fbedit_test {

using base::Path;
using base::PathString;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
namespace fsys = std::filesystem;

struct Result {
  int code = -1;
  std::string out, err;
  bool json = false;  // what the command says of its output
};

// A keyword or a file name given in UTF-8, as the platform passes arguments.
inline PathString Arg(const std::string& utf8) { return std::filesystem::u8path(utf8).native(); }
inline PathString Arg(const char* utf8) { return Arg(std::string(utf8)); }
inline PathString Arg(const Path& path) { return path.native(); }

template <typename... Args>
Result Fbedit(const Args&... args) {
  std::vector<PathString> list{Arg(args)...};
  std::ostringstream out, err;
  Result result;
  fbedit::RunInfo info;
  result.code = fbedit::RunFbedit(list, out, err, &info);
  result.json = info.json;
  result.out = out.str();
  result.err = err.str();
  return result;
}

void SetBackupDir(const Path& folder);

inline std::string Line(const std::string& sjisMessage) { return base::Utf8FromSjis(sjisMessage) + "\n"; }

std::vector<std::string> Lines(const std::string& text);
bool Contains(const std::vector<std::string>& list, const std::string& item);

// ---- Restore points written by hand ----

std::string ManifestText(const std::string& created, const std::string& action, const Path& file,
                         const std::string& copyBytes);
// A complete restore point as the program writes one: the copy of `file`, then the manifest.
void WritePoint(const Path& backups, const std::string& id, const std::string& created, const Path& file,
                const std::string& copyBytes, const std::string& action = "cg-on");
// Restore point number `i` (0-299) of a day: ids and times one second apart.
std::string PointId(const std::string& day, int i);
std::string PointCreated(const std::string& isoDay, int i);

struct Listed {
  std::vector<std::string> ids;         // complete points, newest first
  std::vector<std::string> actions;
  std::vector<std::string> unreadable;  // ids of points listed as unreadable
};
Listed ListPoints();

// True where the refusal of a read-only file cannot be seen: root may write one.
bool MayWriteReadOnly(const Path& path);
void MakeReadOnly(const Path& path);

// The current folder changed for one test.
class InFolder {
 public:
  explicit InFolder(const Path& folder) : old_(fsys::current_path()) { fsys::current_path(folder); }
  ~InFolder() { fsys::current_path(old_); }

 private:
  Path old_;
};

// ---- A save to edit ----

void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);
inline size_t FieldAt(int character, size_t offsetInRecord) { return 136 * size_t(character) + offsetInRecord; }
constexpr size_t kMaxHpAt = 20, kHpAt = 24, kAffectionAt = 48, kItemIndexAt = 68, kItemBonusAt = 76;

// A game folder with Data001.dat (character 3 at ＨＰ 105 of 130, character 2 holding
// 結界石) and a PlayList.dat of three lines.
struct EditFolder {
  TempDir dir;
  Path save = dir / "Data001.dat";
  Path list = dir / "PlayList.dat";
  std::vector<uint8_t> bytes;
  std::string listText = testsupport::PlayListText(3);
  EditFolder();
  std::vector<datafiles::RestorePoint> Points() const;
};

// The values a save shows, by `show --json`.
nlohmann::json Shown(const Path& save);

// A Memory.dat whose bytes are neither 0 nor 1, so that every flag byte shows its change.
std::vector<uint8_t> MemoryWithoutFlagValues(size_t size);

// Every file of a folder with its bytes: what a command that only reads must leave alone.
std::vector<std::pair<std::string, std::vector<uint8_t>>> FolderContents(const Path& folder);

}  // namespace fbedit_test
