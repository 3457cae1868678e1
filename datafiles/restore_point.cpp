#include "datafiles/restore_point.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "datafiles/backup_store.h"
#include "datafiles/save_image.h"
#include "datafiles/world_block.h"

namespace datafiles {
namespace {

namespace store = backup_store;

constexpr const char* kActionNames[] = {"save-as", "save", "cg-on", "cg-off", "restore"};

// An unfinished restore point younger than this may still be being written by another
// copy of the program, and is left alone.
constexpr long long kUnfinishedGraceSeconds = 10 * 60;

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string IdOf(const store::LocalNow& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

std::string CreatedOf(const store::LocalNow& t) {
  char text[40];
  const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Local seconds of a folder name's time ("YYYYMMDD-HHMMSS..."); nullopt for other names.
std::optional<long long> LocalSecondsOfId(const std::string& id) {
  int y, mo, d, h, mi, s;
  if (id.size() < 15 || std::sscanf(id.c_str(), "%4d%2d%2d-%2d%2d%2d", &y, &mo, &d, &h, &mi, &s) != 6)
    return std::nullopt;
  return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + s;
}

// A copy's name must stay inside its folder.
bool IsPlainFileName(const base::PathString& name) {
  if (name.empty() || name == store::PathFromUtf8(".") || name == store::PathFromUtf8("..")) return false;
  for (const base::PathChar c : name) {
    if (c == base::PathChar('/') || c == base::PathChar('\\') || c == base::PathChar(':') || c == base::PathChar(0)) return false;
  }
  return true;
}

std::optional<std::string> ReadManifest(const base::PathString& folder) {
  return store::ReadWholeFile(store::Join(folder, store::PathFromUtf8(kManifestName)));
}

BackupFailure Failure(const char* reasonUtf8, base::PathString path,
                      BackupFailure::Kind kind = BackupFailure::Kind::MakingRestorePoint) {
  return BackupFailure{kind, reasonUtf8, std::move(path)};
}

// Writes `bytes` as a new file and reads it back: true only when the medium has them.
bool WriteChecked(const base::PathString& path, const std::string& bytes) {
  if (!store::WriteNewFile(path, bytes)) return false;
  const std::optional<std::string> back = store::ReadWholeFile(path);
  return back && *back == bytes;
}

}  // namespace

const char* RestoreActionName(RestoreAction action) { return kActionNames[static_cast<int>(action)]; }

std::optional<RestoreAction> RestoreActionFromName(const std::string& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == kActionNames[i]) return static_cast<RestoreAction>(i);
  }
  return std::nullopt;
}

std::optional<std::string> ManifestJson(const RestorePoint& point) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const RestoreFile& f : point.files) {
    const std::optional<std::string> path = store::Utf8FromPath(f.path);
    const std::optional<std::string> copy = store::Utf8FromPath(f.copy);
    if (!path || !copy) return std::nullopt;
    files.push_back({{"path", *path}, {"size", f.size}, {"copy", *copy}});
  }
  const nlohmann::ordered_json manifest = {{"created", point.created},
                                           {"action", RestoreActionName(point.action)},
                                           {"version", point.version},
                                           {"files", std::move(files)}};
  try {
    // Strict: a path that is not UTF-8 makes no manifest rather than a wrong one.
    return manifest.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<RestorePoint> ParseManifest(const std::string& id, const std::string& json) {
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  try {
    RestorePoint point;
    point.id = id;
    point.created = doc.at("created").get<std::string>();
    point.version = doc.at("version").get<std::string>();
    const std::optional<RestoreAction> action = RestoreActionFromName(doc.at("action").get<std::string>());
    if (!action) return std::nullopt;
    point.action = *action;
    for (const nlohmann::ordered_json& f : doc.at("files")) {
      RestoreFile file;
      file.path = store::PathFromUtf8(f.at("path").get<std::string>());
      file.size = f.at("size").get<uint64_t>();
      file.copy = store::PathFromUtf8(f.at("copy").get<std::string>());
      if (file.path.empty() || !IsPlainFileName(file.copy)) return std::nullopt;
      point.files.push_back(std::move(file));
    }
    return point;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<RestorePointStore> RestorePointStore::AtDefaultRoot() {
  std::optional<base::PathString> root = store::DefaultRoot();
  if (!root) return std::nullopt;
  return RestorePointStore(std::move(*root));
}

base::PathString RestorePointStore::FolderOf(const RestorePoint& point) const {
  return store::Join(root_, store::PathFromUtf8(point.id));
}

base::PathString RestorePointStore::CopyOf(const RestorePoint& point, const RestoreFile& file) const {
  return store::Join(FolderOf(point), file.copy);
}

std::optional<RestorePoint> RestorePointStore::Make(RestoreAction action, const std::vector<base::PathString>& paths,
                                                    BackupFailure* failure) {
  const auto fail = [&](BackupFailure why) -> std::optional<RestorePoint> {
    if (failure != nullptr) *failure = std::move(why);
    return std::nullopt;
  };
  if (!store::MakeFolders(root_)) return fail(Failure("the backup folder cannot be made", root_));

  // A name of its own: the folder is made by the call that fails when it exists, so two
  // commands in the same millisecond, or two copies of the program, never share one.
  const store::LocalNow now = clock_();
  RestorePoint point;
  point.action = action;
  point.version = kProgramVersion;
  point.created = CreatedOf(now);
  const std::string base = IdOf(now);
  bool made = false;
  for (int n = 0; n < 100 && !made; ++n) {
    point.id = n == 0 ? base : base + "-" + TwoDigits(n);
    switch (store::MakeNewFolder(FolderOf(point))) {
      case store::NewFolder::Created:
        made = true;
        break;
      case store::NewFolder::Exists:
        break;
      case store::NewFolder::Failed:
        return fail(Failure("the backup folder cannot be made", FolderOf(point)));
    }
  }
  if (!made) return fail(Failure("the backup folder cannot be made", FolderOf(point)));
  const base::PathString folder = FolderOf(point);
  const auto abandon = [&](BackupFailure why) {
    store::RemoveFlatFolder(folder);
    return fail(std::move(why));
  };

  for (const base::PathString& path : paths) {
    const bool seen = std::any_of(point.files.begin(), point.files.end(),
                                  [&](const RestoreFile& f) { return f.path == path; });
    if (seen || !store::FileExists(path)) continue;  // nothing there to keep
    const std::optional<std::string> bytes = store::ReadWholeFile(path);
    if (!bytes) return abandon(Failure("the file cannot be read", path));
    RestoreFile file;
    file.path = path;
    file.size = bytes->size();
    file.copy = store::FileNamePart(path);
    // Two files of one name from different folders: the second copy is numbered.
    for (int n = 2; std::any_of(point.files.begin(), point.files.end(),
                                [&](const RestoreFile& f) { return f.copy == file.copy; });
         ++n) {
      file.copy = store::PathFromUtf8(std::to_string(n) + "-") + store::FileNamePart(path);
    }
    if (!IsPlainFileName(file.copy) || file.copy == store::PathFromUtf8(kManifestName))
      return abandon(Failure("the file's name cannot be kept", path));
    if (!WriteChecked(CopyOf(point, file), *bytes))
      return abandon(Failure("the copy cannot be written", CopyOf(point, file)));
    point.files.push_back(std::move(file));
  }

  const std::optional<std::string> manifest = ManifestJson(point);
  if (!manifest) return abandon(Failure("a path cannot be written as UTF-8", folder));
  if (!WriteChecked(store::Join(folder, store::PathFromUtf8(kManifestName)), *manifest))
    return abandon(Failure("the manifest cannot be written", folder));
  Prune(point.id);
  return point;
}

void RestorePointStore::Prune(const std::string& madeId) {
  std::vector<base::PathString> names = store::ListFolders(root_);
  std::sort(names.begin(), names.end(), [](const base::PathString& a, const base::PathString& b) { return a > b; });
  const std::optional<long long> madeAt = LocalSecondsOfId(madeId);
  size_t complete = 0;
  for (const base::PathString& name : names) {
    const std::optional<std::string> id = store::Utf8FromPath(name);
    const std::optional<long long> at = id ? LocalSecondsOfId(*id) : std::nullopt;
    if (!at) continue;  // not a restore point: not ours to remove
    const base::PathString folder = store::Join(root_, name);
    const std::optional<std::string> manifest = ReadManifest(folder);
    if (manifest && ParseManifest(*id, *manifest)) {
      if (++complete > kRestorePointsKept) store::RemoveFlatFolder(folder);
    } else if (madeAt && *madeAt - *at > kUnfinishedGraceSeconds) {
      store::RemoveFlatFolder(folder);
    }
  }
}

std::vector<RestorePoint> RestorePointStore::List() const {
  std::vector<base::PathString> names = store::ListFolders(root_);
  std::sort(names.begin(), names.end(), [](const base::PathString& a, const base::PathString& b) { return a > b; });
  std::vector<RestorePoint> points;
  for (const base::PathString& name : names) {
    const std::optional<std::string> id = store::Utf8FromPath(name);
    if (!id || !LocalSecondsOfId(*id)) continue;
    const std::optional<std::string> manifest = ReadManifest(store::Join(root_, name));
    if (!manifest) continue;
    if (std::optional<RestorePoint> point = ParseManifest(*id, *manifest)) points.push_back(std::move(*point));
  }
  return points;
}

std::optional<RestorePoint> RestorePointStore::Find(const std::string& id) const {
  if (!LocalSecondsOfId(id) || !IsPlainFileName(store::PathFromUtf8(id))) return std::nullopt;
  const std::optional<std::string> manifest = ReadManifest(store::Join(root_, store::PathFromUtf8(id)));
  return manifest ? ParseManifest(id, *manifest) : std::nullopt;
}

RestorePointStore::WriteBackOutcome RestorePointStore::WriteBack(const RestorePoint& point) const {
  WriteBackOutcome outcome;
  for (const RestoreFile& file : point.files) {
    const std::optional<std::string> bytes = store::ReadWholeFile(CopyOf(point, file));
    if (!bytes || bytes->size() != file.size) {
      outcome.failed.push_back(Failure("its copy in the restore point is missing or damaged", file.path,
                                            BackupFailure::Kind::CopyDamaged));
      continue;
    }
    const std::optional<std::string> back =
        store::WriteWholeFile(file.path, *bytes) ? store::ReadWholeFile(file.path) : std::nullopt;
    if (!back || *back != *bytes) {
      outcome.failed.push_back(Failure("the file cannot be written", file.path, BackupFailure::Kind::CannotWriteBack));
      continue;
    }
    outcome.restored.push_back(file.path);
  }
  return outcome;
}

std::optional<SavedGameSummary> SummarizeCopy(const RestorePointStore& store, const RestorePoint& point,
                                              const RestoreFile& file) {
  const std::optional<std::string> bytes = store::ReadWholeFile(store.CopyOf(point, file));
  if (!bytes || bytes->size() < kMinSaveFileSize || bytes->size() > kMaxSaveFileSize) return std::nullopt;
  SaveImage image;
  image.buffer.assign(bytes->begin(), bytes->end());
  image.bytesRead = static_cast<uint32_t>(bytes->size());
  if (!HasSaveData(image)) return std::nullopt;
  const WorldBlock world = ReadWorldBlock(image);
  return SavedGameSummary{world.year + 1, world.month, world.day, CharacterName(image, 0)};
}

}  // namespace datafiles
