#include "datafiles/restore_point.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "datafiles/writer_lock.h"

namespace datafiles {
namespace {

constexpr const char* kActionNames[] = {"save-as", "save",       "cg-on",         "cg-off",
                                        "restore", "edit", "game-write", "copy-character"};

std::string IdOf(const fs::LocalNow& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

// The calendar date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
int64_t UtcSecondsOf(const fs::LocalNow& t);

std::string CreatedOf(fs::LocalNow t) {
  // A zone 24 hours or more from UTC (which some systems accept) has no place in the
  // manifest's form: the time is then written in UTC.
  if (t.utcOffsetMinutes <= -24 * 60 || t.utcOffsetMinutes >= 24 * 60) {
    const int64_t utc = UtcSecondsOf(t);
    const int64_t days = (utc >= 0 ? utc : utc - 86399) / 86400;
    const int64_t rest = utc - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.utcOffsetMinutes = 0;
  }
  char text[40];
  const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

bool IsRealTime(int y, int mo, int d, int h, int mi, int s) {
  return mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h < 24 && mi < 60 && s < 60;
}

// The number written in text[from, from + count), or -1 unless all of them are digits.
int Digits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return -1;
  int n = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

int64_t UtcSecondsOf(const fs::LocalNow& t) {
  return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
         t.hour * 3600 + t.minute * 60 + t.second - int64_t{t.utcOffsetMinutes} * 60;
}

// The instant (seconds since 1970 UTC) of a manifest's "created": exactly
// "YYYY-MM-DDTHH:MM:SS+HH:MM" (or "-HH:MM") of a real date and time; nullopt otherwise.
std::optional<int64_t> UtcSecondsOfCreated(const std::string& created) {
  if (created.size() != 25 || created[4] != '-' || created[7] != '-' || created[10] != 'T' || created[13] != ':' ||
      created[16] != ':' || (created[19] != '+' && created[19] != '-') || created[22] != ':')
    return std::nullopt;
  const int y = Digits(created, 0, 4), mo = Digits(created, 5, 2), d = Digits(created, 8, 2);
  const int h = Digits(created, 11, 2), mi = Digits(created, 14, 2), s = Digits(created, 17, 2);
  const int oh = Digits(created, 20, 2), om = Digits(created, 23, 2);
  if (std::min({y, mo, d, h, mi, s, oh, om}) < 0 || !IsRealTime(y, mo, d, h, mi, s) || oh > 23 || om > 59)
    return std::nullopt;
  const fs::LocalNow t{y, mo, d, h, mi, s, 0, (created[19] == '-' ? -1 : 1) * (oh * 60 + om)};
  return UtcSecondsOf(t);
}

// A copy's name must stay inside its folder and be no manifest.
bool IsPlainFileName(const base::PathString& name) {
  if (name.empty() || name == fs::PathFromUtf8(".") || name == fs::PathFromUtf8("..") ||
      name == fs::PathFromUtf8(kManifestName))
    return false;
  for (const base::PathChar c : name) {
    if (c == base::PathChar('/') || c == base::PathChar('\\') || c == base::PathChar(':') || c == base::PathChar(0))
      return false;
  }
  return true;
}

bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

bool IsSystemPseudoPath(const base::PathString& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
#endif
}

BackupFailure Failure(const char* reasonUtf8, base::PathString path,
                      BackupFailure::Kind kind = BackupFailure::Kind::MakingRestorePoint) {
  return BackupFailure{kind, reasonUtf8, std::move(path)};
}

// Writes `bytes` as a new file and reads it back: true only when the medium has them.
bool WriteChecked(const base::PathString& path, const std::string& bytes) {
  if (!fs::WriteNewFile(path, bytes)) return false;
  const std::optional<std::string> back = fs::ReadWholeFileBounded(path, bytes.size());
  return back && *back == bytes;
}

base::PathString ManifestPath(const base::PathString& folder) {
  return fs::Join(folder, fs::PathFromUtf8(kManifestName));
}

std::optional<RestorePoint> ReadPoint(const base::PathString& folder, const std::string& id) {
  const std::optional<std::string> manifest = fs::ReadWholeFileBounded(ManifestPath(folder), kMaxManifestBytes);
  return manifest ? ParseManifest(id, *manifest) : std::nullopt;
}

// The restore-point commands alive in this process, each with the ids it protects.
struct Commands {
  std::mutex mutex;
  uint64_t nextSerial = 0;
  std::map<uint64_t, std::vector<std::string>> kept;
};
Commands& LiveCommands() {
  static Commands commands;
  return commands;
}

std::set<std::string> ProtectedIds() {
  Commands& commands = LiveCommands();
  std::lock_guard<std::mutex> lock(commands.mutex);
  std::set<std::string> ids;
  for (const auto& entry : commands.kept) ids.insert(entry.second.begin(), entry.second.end());
  return ids;
}

void ProtectMadePoint(const std::string& id) {
  Commands& commands = LiveCommands();
  std::lock_guard<std::mutex> lock(commands.mutex);
  for (auto& entry : commands.kept) entry.second.push_back(id);
}

}  // namespace

RestorePointCommand::RestorePointCommand(std::vector<std::string> keptIds) {
  Commands& commands = LiveCommands();
  std::lock_guard<std::mutex> lock(commands.mutex);
  serial_ = commands.nextSerial++;
  commands.kept.emplace(serial_, std::move(keptIds));
}

RestorePointCommand::~RestorePointCommand() {
  Commands& commands = LiveCommands();
  std::lock_guard<std::mutex> lock(commands.mutex);
  commands.kept.erase(serial_);
}

const char* RestoreActionName(RestoreAction action) { return kActionNames[static_cast<int>(action)]; }

std::optional<RestoreAction> RestoreActionFromName(const std::string& name) {
  for (int i = 0; i < int(std::size(kActionNames)); ++i) {
    if (name == kActionNames[i]) return static_cast<RestoreAction>(i);
  }
  return std::nullopt;
}

bool IsRestorePointId(const std::string& id) {
  if (id.size() != 19 && id.size() != 22) return false;
  if (id[8] != '-' || id[15] != '-' || Digits(id, 16, 3) < 0) return false;
  if (id.size() == 22 && (id[19] != '-' || Digits(id, 20, 2) < 1)) return false;
  const int y = Digits(id, 0, 4), mo = Digits(id, 4, 2), d = Digits(id, 6, 2);
  const int h = Digits(id, 9, 2), mi = Digits(id, 11, 2), s = Digits(id, 13, 2);
  return std::min({y, mo, d, h, mi, s}) >= 0 && IsRealTime(y, mo, d, h, mi, s);
}

std::optional<std::string> ManifestJson(const RestorePoint& point) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const RestoreFile& f : point.files) {
    const std::optional<std::string> path = fs::Utf8FromPath(f.path);
    const std::optional<std::string> copy = fs::Utf8FromPath(f.copy);
    if (!path || !copy) return std::nullopt;
    files.push_back({{"path", *path}, {"size", f.size}, {"copy", *copy}});
  }
  nlohmann::ordered_json manifest = {{"created", point.created},
                                     {"action", RestoreActionName(point.action)},
                                     {"version", point.version}};
  if (point.sequence) manifest["sequence"] = *point.sequence;
  manifest["files"] = std::move(files);
  try {
    // Strict: a path that is not UTF-8 makes no manifest rather than a wrong one.
    return manifest.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<RestorePoint> ParseManifest(const std::string& id, const std::string& json) {
  using Json = nlohmann::json;
  if (json.size() > kMaxManifestBytes) return std::nullopt;
  // A manifest is three levels deep; deeper nesting is refused while it is read, so that no
  // deep structure is ever built.
  bool tooDeep = false;
  const Json doc = Json::parse(
      json,
      [&](int depth, Json::parse_event_t, Json&) {
        if (depth > 4) tooDeep = true;
        return !tooDeep;
      },
      false);
  if (tooDeep || doc.is_discarded() || !doc.is_object()) return std::nullopt;
  const auto text = [](const Json& object, const char* key) -> const std::string* {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* created = text(doc, "created");
  const std::string* action = text(doc, "action");
  const std::string* version = text(doc, "version");
  if (created == nullptr || action == nullptr || version == nullptr || !UtcSecondsOfCreated(*created))
    return std::nullopt;
  RestorePoint point;
  point.id = id;
  point.created = *created;
  point.version = *version;
  const std::optional<RestoreAction> known = RestoreActionFromName(*action);
  if (!known) return std::nullopt;
  point.action = *known;
  if (const auto sequence = doc.find("sequence"); sequence != doc.end()) {
    if (!sequence->is_number_unsigned()) return std::nullopt;
    point.sequence = sequence->get<uint64_t>();
  }

  const auto files = doc.find("files");
  if (files == doc.end() || !files->is_array() || files->empty()) return std::nullopt;
  std::set<base::PathString> paths, copies;
  for (const Json& f : *files) {
    if (!f.is_object()) return std::nullopt;
    const std::string* path = text(f, "path");
    const std::string* copy = text(f, "copy");
    const auto size = f.find("size");
    // A whole, non-negative number of bytes: no float (12.9, 1e300), no negative.
    if (path == nullptr || copy == nullptr || size == f.end() || !size->is_number_unsigned()) return std::nullopt;
    RestoreFile file;
    file.size = size->get<uint64_t>();
    if (file.size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    if (path->find('\0') != std::string::npos) return std::nullopt;
    file.path = fs::PathFromUtf8(*path);
    file.copy = fs::PathFromUtf8(*copy);
    if (!base::IsAbsolutePath(file.path) || !IsPlainFileName(file.copy)) return std::nullopt;
    if (!paths.insert(file.path).second || !copies.insert(file.copy).second) return std::nullopt;
    point.files.push_back(std::move(file));
  }
  return point;
}

std::optional<RestorePointStore> RestorePointStore::AtDefaultRoot() {
  std::optional<base::PathString> root = fs::DefaultBackupRoot();
  if (!root) return std::nullopt;
  return RestorePointStore(std::move(*root));
}

base::PathString RestorePointStore::FolderOf(const RestorePoint& point) const {
  return fs::Join(root_, fs::PathFromUtf8(point.id));
}

base::PathString RestorePointStore::CopyOf(const RestorePoint& point, const RestoreFile& file) const {
  return fs::Join(FolderOf(point), file.copy);
}

struct RestorePointStore::Scan {
  fs::FolderListing::Status status = fs::FolderListing::Status::Missing;
  struct Complete {
    RestorePoint point;
    int64_t createdUtc = 0;
  };
  std::vector<Complete> complete;       // newest first
  std::vector<std::string> unreadable;  // by name, latest first
  struct Unfinished {
    std::string id;
    int64_t modifiedUtc = 0;
  };
  std::vector<Unfinished> unfinished;
};

namespace {

// Newest first. Numbered points by their number: the order they were made in, whatever the
// clock said. Points of older versions (no number) rank before every numbered one, by the
// instant in "created"; within one second the name's milliseconds (and its "-NN") tell the
// order: they are the same in every time zone, unlike the rest of the name.
bool NewerFirst(const RestorePointStore::Scan::Complete& a, const RestorePointStore::Scan::Complete& b) {
  if (a.point.sequence.has_value() != b.point.sequence.has_value()) return a.point.sequence.has_value();
  if (a.point.sequence && *a.point.sequence != *b.point.sequence) return *a.point.sequence > *b.point.sequence;
  if (a.createdUtc != b.createdUtc) return a.createdUtc > b.createdUtc;
  const std::string subA = a.point.id.substr(16), subB = b.point.id.substr(16);
  return subA != subB ? subA > subB : a.point.id > b.point.id;
}

}  // namespace

MadeRestorePoint RestorePointStore::Make(RestoreAction action, const std::vector<base::PathString>& paths) {
  std::vector<KeptFile> files;
  for (const base::PathString& path : paths) files.push_back({path, std::nullopt});
  return Make(action, std::move(files));
}

MadeRestorePoint RestorePointStore::MakeFromBytes(RestoreAction action, const std::vector<KeptBytes>& files) {
  std::vector<KeptFile> kept;
  for (const KeptBytes& file : files) {
    // Two different contents for one file: which one to keep is unknown.
    if (std::count_if(files.begin(), files.end(), [&](const KeptBytes& f) { return f.path == file.path; }) > 1) {
      MadeRestorePoint result;
      result.failure = Failure("the file is named twice", file.path);
      return result;
    }
    kept.push_back({file.path, file.bytes});
  }
  return Make(action, std::move(kept));
}

MadeRestorePoint RestorePointStore::Make(RestoreAction action, std::vector<KeptFile> files, bool prune) {
  MadeRestorePoint result;
  const auto fail = [&](BackupFailure why) {
    result.outcome = MadeRestorePoint::Outcome::Failed;
    result.failure = std::move(why);
    return result;
  };

  // Only full paths in UTF-8: the manifest must name the same file from wherever it is read.
  std::vector<KeptFile> present;
  for (KeptFile& file : files) {
    if (!base::IsAbsolutePath(file.path)) return fail(Failure("the path is not a full path", file.path));
    const std::optional<std::string> utf8 = fs::Utf8FromPath(file.path);
    if (!utf8 || !IsUtf8(*utf8)) return fail(Failure("the path cannot be written as UTF-8", file.path));
    if (std::any_of(present.begin(), present.end(), [&](const KeptFile& p) { return p.path == file.path; })) continue;
    // A file that is not there has nothing to keep.
    if (file.bytes || fs::FileExists(file.path)) present.push_back(std::move(file));
  }
  if (present.empty()) {
    result.outcome = MadeRestorePoint::Outcome::NothingToKeep;
    return result;
  }
  if (!fs::MakeFolders(root_)) return fail(Failure("the backup folder cannot be made", root_));
  // Numbering and pruning happen under the writers' lock, so that no other copy of the
  // program numbers the same, or removes a point a running command still needs.
  const WriterLock lock = WriterLock::Acquire(root_);
  if (lock.status() == WriterLock::Status::Busy)
    return fail(Failure("another FB_EDIT is writing (the lock stayed held)", root_));
  if (!lock.held()) return fail(Failure("the lock of the backup folder cannot be taken", root_));
  const Scan before = ScanRoot();
  if (before.status == fs::FolderListing::Status::Unreadable)
    return fail(Failure("the backup folder cannot be read", root_));

  // A name of its own: the folder is made by the call that fails when it exists, so two
  // commands in the same millisecond, or two copies of the program, never share one.
  const fs::LocalNow now = clock_();
  RestorePoint point;
  point.action = action;
  point.version = kProgramVersion;
  point.created = CreatedOf(now);
  uint64_t sequence = 0;
  for (const Scan::Complete& c : before.complete) sequence = std::max(sequence, c.point.sequence.value_or(0));
  point.sequence = sequence + 1;
  const std::string base = IdOf(now);
  bool made = false;
  for (int n = 0; n < 100 && !made; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%02d", n);
    point.id = n == 0 ? base : base + suffix;
    switch (fs::MakeNewFolder(FolderOf(point))) {
      case fs::NewFolder::Created:
        made = true;
        break;
      case fs::NewFolder::Exists:
        break;
      case fs::NewFolder::Failed:
        return fail(Failure("the backup folder cannot be made", FolderOf(point)));
    }
  }
  if (!made) return fail(Failure("the backup folder cannot be made", FolderOf(point)));
  const base::PathString folder = FolderOf(point);
  const auto abandon = [&](BackupFailure why) {
    fs::RemoveFlatFolder(folder);
    return fail(std::move(why));
  };

  for (KeptFile& kept : present) {
    if (!kept.bytes) kept.bytes = fs::ReadWholeFileBounded(kept.path, kMaxKeptFileBytes);
    if (!kept.bytes) return abandon(Failure("the file cannot be read, or is larger than any game file", kept.path));
    RestoreFile file;
    file.path = kept.path;
    file.size = kept.bytes->size();
    file.copy = base::FileNamePart(kept.path);
    // Two files of one name from different folders: the second copy is numbered.
    for (int n = 2; std::any_of(point.files.begin(), point.files.end(),
                                [&](const RestoreFile& f) { return f.copy == file.copy; });
         ++n) {
      file.copy = fs::PathFromUtf8(std::to_string(n) + "-") + base::FileNamePart(kept.path);
    }
    if (!IsPlainFileName(file.copy)) return abandon(Failure("the file's name cannot be kept", kept.path));
    if (!WriteChecked(CopyOf(point, file), *kept.bytes))
      return abandon(Failure("the copy cannot be written", CopyOf(point, file)));
    point.files.push_back(std::move(file));
  }

  // The manifest appears whole or not at all: a crash leaves an unfinished folder, never a
  // half-written manifest. It must read back as the point it describes: a manifest this
  // version would not believe is no restore point.
  const std::optional<std::string> manifest = ManifestJson(point);
  if (!manifest) return abandon(Failure("a path cannot be written as UTF-8", folder));
  const std::optional<RestorePoint> parsed = ParseManifest(point.id, *manifest);
  if (!parsed || parsed->created != point.created || parsed->files.size() != point.files.size())
    return abandon(Failure("the manifest would not be readable", folder));
  const base::PathString manifestPath = ManifestPath(folder);
  const std::optional<std::string> back =
      fs::ReplaceWholeFile(manifestPath, *manifest, fs::Target::MayCreate) == fs::ReplaceResult::Replaced
          ? fs::ReadWholeFileBounded(manifestPath, manifest->size())
          : std::nullopt;
  if (!back || *back != *manifest) return abandon(Failure("the manifest cannot be written", folder));

  ProtectMadePoint(point.id);
  if (prune) Prune(before, point);
  result.outcome = MadeRestorePoint::Outcome::Made;
  result.point = std::move(point);
  return result;
}

RestorePointStore::Scan RestorePointStore::ScanRoot() const {
  Scan scan;
  const fs::FolderListing listing = fs::ListSubFolders(root_);
  scan.status = listing.status;
  for (const fs::SubFolder& folder : listing.folders) {
    const std::optional<std::string> id = fs::Utf8FromPath(folder.name);
    if (!id || !IsRestorePointId(*id)) continue;  // not a restore point: not ours
    const base::PathString path = fs::Join(root_, folder.name);
    if (!fs::AnythingAt(ManifestPath(path))) {
      scan.unfinished.push_back({*id, folder.modifiedUtcSeconds});
    } else if (std::optional<RestorePoint> point = ReadPoint(path, *id)) {
      const int64_t created = UtcSecondsOfCreated(point->created).value_or(0);
      scan.complete.push_back({std::move(*point), created});
    } else {
      scan.unreadable.push_back(*id);
    }
  }
  std::sort(scan.complete.begin(), scan.complete.end(), NewerFirst);
  std::sort(scan.unreadable.begin(), scan.unreadable.end(), std::greater<>());
  return scan;
}

void RestorePointStore::Prune(const Scan& before, const RestorePoint& made) {
  if (before.status != fs::FolderListing::Status::Listed && before.status != fs::FolderListing::Status::Missing)
    return;
  // The scan before the point was made, and the point: the newest of all.
  std::vector<const RestorePoint*> complete{&made};
  for (const Scan::Complete& c : before.complete) complete.push_back(&c.point);
  std::set<std::string> kept = ProtectedIds();
  kept.insert(made.id);
  // Protected points count among the kept ones; the newest of the others fill the rest.
  size_t count = 0;
  for (const RestorePoint* p : complete) count += kept.count(p->id);
  for (const RestorePoint* p : complete) {
    if (kept.count(p->id) != 0) continue;
    if (count < kRestorePointsKept)
      ++count;
    else
      fs::RemoveFlatFolder(fs::Join(root_, fs::PathFromUtf8(p->id)));
  }
  // Age by the folder's own last change against the time now: a clock gone back makes
  // nothing old.
  const int64_t now = UtcSecondsOf(clock_());
  for (const Scan::Unfinished& u : before.unfinished) {
    const base::PathString folder = fs::Join(root_, fs::PathFromUtf8(u.id));
    if (kept.count(u.id) == 0 && now - u.modifiedUtc > kUnfinishedGraceSeconds && !fs::AnythingAt(ManifestPath(folder)))
      fs::RemoveFlatFolder(folder);
  }
}

void RestorePointStore::PruneAfter(const RestorePoint& made) {
  const WriterLock lock = WriterLock::Acquire(root_);
  if (!lock.held()) return;
  Scan scan = ScanRoot();
  scan.complete.erase(std::remove_if(scan.complete.begin(), scan.complete.end(),
                                     [&](const Scan::Complete& c) { return c.point.id == made.id; }),
                      scan.complete.end());
  Prune(scan, made);
}

RestorePointListing RestorePointStore::ListAll() const {
  Scan scan = ScanRoot();
  RestorePointListing listing;
  listing.readable = scan.status != fs::FolderListing::Status::Unreadable;
  for (Scan::Complete& c : scan.complete) listing.points.push_back(std::move(c.point));
  listing.unreadable = std::move(scan.unreadable);
  return listing;
}

std::vector<RestorePoint> RestorePointStore::List() const { return ListAll().points; }

bool RestorePointStore::Readable() const {
  return fs::ListSubFolders(root_).status != fs::FolderListing::Status::Unreadable;
}

std::optional<RestorePoint> RestorePointStore::Find(const std::string& id) const {
  if (!IsRestorePointId(id)) return std::nullopt;
  const base::PathString folder = fs::Join(root_, fs::PathFromUtf8(id));
  if (!fs::IsRealFolder(folder)) return std::nullopt;  // a link leads somewhere not ours
  return ReadPoint(folder, id);
}

std::optional<std::string> RestorePointStore::ReadCopy(const RestorePoint& point, const RestoreFile& file) const {
  std::optional<std::string> bytes = fs::ReadWholeFileBounded(CopyOf(point, file), file.size);
  if (!bytes || bytes->size() != file.size) return std::nullopt;
  return bytes;
}

RestorePointStore::WriteBackOutcome RestorePointStore::WriteBack(const RestorePoint& point,
                                                                 const ExpectedFiles* expected) const {
  WriteBackOutcome outcome;
  for (const RestoreFile& file : point.files) {
    if (expected) {
      const auto kept = std::find_if(expected->begin(), expected->end(),
                                     [&](const auto& e) { return e.first == file.path; });
      const std::optional<std::string> now =
          fs::FileExists(file.path) ? fs::ReadWholeFileBounded(file.path, kMaxKeptFileBytes) : std::nullopt;
      if (kept != expected->end() && now != kept->second) {
        outcome.failed.push_back(Failure("another program changed the file after it was kept; it was left as it is",
                                         file.path, BackupFailure::Kind::CannotWriteBack));
        continue;
      }
    }
    // A device or a process's own file (/dev/stdin of an older point) leads to whatever the
    // restoring process has open there: never a game file.
    if (IsSystemPseudoPath(file.path)) {
      outcome.failed.push_back(
          Failure("it is not a regular file", file.path, BackupFailure::Kind::CannotWriteBack));
      continue;
    }
    const std::optional<std::string> bytes = ReadCopy(point, file);
    if (!bytes) {
      outcome.failed.push_back(Failure("its copy in the restore point is missing or damaged", file.path,
                                       BackupFailure::Kind::CopyDamaged));
      continue;
    }
    switch (fs::ReplaceWholeFile(file.path, *bytes, fs::Target::MayCreate)) {
      case fs::ReplaceResult::ReadOnly:
        outcome.failed.push_back(Failure("the file is read-only", file.path, BackupFailure::Kind::ReadOnly));
        continue;
      case fs::ReplaceResult::Failed:
        outcome.failed.push_back(
            Failure("the file cannot be written", file.path, BackupFailure::Kind::CannotWriteBack));
        continue;
      case fs::ReplaceResult::Replaced:
        break;
    }
    const std::optional<std::string> back = fs::ReadWholeFileBounded(file.path, bytes->size());
    if (!back || *back != *bytes) {
      outcome.failed.push_back(Failure("the file cannot be written", file.path, BackupFailure::Kind::CannotWriteBack));
      continue;
    }
    outcome.restored.push_back(file.path);
  }
  return outcome;
}

}  // namespace datafiles
