// The manifest of a restore point: written as JSON, read strictly (nothing the program would
// not have written is believed), and the names of the actions it records.
#include "datafiles/restore_manifest.h"

#include <iterator>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "datafiles/restore_point.h"
#include "datafiles/restore_time.h"

namespace datafiles {
namespace {

// A name's position is the value of its RestoreAction: both converters below rely on this order,
// so the list must follow the enumerators' order.
constexpr const char* kActionNames[] = {"save-as", "save",    "cg-on",      "cg-off",
                                        "restore", "edit", "game-write", "copy-character"};

}  // namespace

// Rejects empty, ".", ".." and the manifest's own name, then any '/', '\\', ':' or NUL, so a
// copy's name cannot leave its folder or replace the manifest.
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

const char* RestoreActionName(RestoreAction action) { return kActionNames[static_cast<int>(action)]; }

std::optional<RestoreAction> RestoreActionFromName(const std::string& name) {
  // Looks the name up by exact comparison; an unknown name or a different letter case yields
  // nullopt.
  for (int i = 0; i < int(std::size(kActionNames)); ++i) {
    if (name == kActionNames[i]) return static_cast<RestoreAction>(i);
  }
  return std::nullopt;
}

// Keys keep their insertion order: created, action, version, then sequence only when the point has
// one, then files; nullopt if any path or copy name cannot be converted to UTF-8.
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
  // The size limit is checked before any parsing starts.
  if (json.size() > kMaxManifestBytes) return std::nullopt;
  // A manifest is three levels deep; deeper nesting is refused while it is read, so that no
  // deep structure is ever built.
  bool tooDeep = false;
  // Parsing with exceptions off yields a discarded value on bad syntax; once the callback sets
  // tooDeep, it returns false for every later event, so the flag stays set and the document is
  // refused.
  const Json doc = Json::parse(
      json,
      [&](int depth, Json::parse_event_t, Json&) {
        if (depth > 4) tooDeep = true;
        return !tooDeep;
      },
      false);
  if (tooDeep || doc.is_discarded() || !doc.is_object()) return std::nullopt;
  // Gives a pointer into doc only when the key exists and holds a string; a number or null under
  // the key counts as missing.
  const auto text = [](const Json& object, const char* key) -> const std::string* {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* created = text(doc, "created");
  const std::string* action = text(doc, "action");
  const std::string* version = text(doc, "version");
  // A created text that UtcSecondsOfCreated cannot read refuses the whole manifest, as does a
  // missing created, action or version.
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
    // Sequence is optional, but when it is present it must be an unsigned integer; -1 or 2.5
    // refuse the manifest.
    if (!sequence->is_number_unsigned()) return std::nullopt;
    point.sequence = sequence->get<uint64_t>();
  }

  const auto files = doc.find("files");
  // A point must list at least one file; an empty array is refused.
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
    // Sizes must fit in int64_t: 2^63 is refused, 2^63 - 1 is accepted.
    if (file.size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    // A NUL in the path is refused here; a NUL in the copy name is caught by IsPlainFileName
    // below.
    if (path->find('\0') != std::string::npos) return std::nullopt;
    file.path = fs::PathFromUtf8(*path);
    file.copy = fs::PathFromUtf8(*copy);
    if (!base::IsAbsolutePath(file.path) || !IsPlainFileName(file.copy)) return std::nullopt;
    // A second entry with the same path or the same copy name refuses the whole manifest instead
    // of keeping either one.
    if (!paths.insert(file.path).second || !copies.insert(file.copy).second) return std::nullopt;
    point.files.push_back(std::move(file));
  }
  return point;
}

}  // namespace datafiles
