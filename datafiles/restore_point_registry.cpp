// The in-process registry of protected restore points: RestorePointCommand adds its ids
// while it lives; Make adds each point it makes to every live command.
#include "datafiles/restore_point_registry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "datafiles/restore_point.h"

namespace datafiles {
namespace {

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

}  // namespace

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

}  // namespace datafiles
