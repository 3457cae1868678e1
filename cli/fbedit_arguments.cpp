// fbedit's command line: the arguments turned into one command and its options (CLI11),
// then handed to that command.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/fbedit_commands.h"
#include "cli/fbedit_help.h"
#include "cli/fbedit_output.h"
#include "base/version.h"

namespace fbedit {

namespace {

// The arguments in UTF-8 for the parser, and the way back to each one as the platform gave
// it, so that a FILE reaches the file system unchanged (on Windows an argument may hold
// UTF-16 that has no UTF-8 form; it gets a stand-in word of its own).
class ArgumentWords {
 public:
  explicit ArgumentWords(const std::vector<base::PathString>& args) : args_(args) {
    for (size_t i = 0; i < args.size(); ++i) {
      std::string word = Utf8Argument(args[i]);
      if (word == "\xEF\xBF\xBD") word += "#" + std::to_string(i);
      words_.push_back(std::move(word));
    }
  }
  const std::vector<std::string>& Words() const { return words_; }
  // The argument a parsed word came from.
  base::PathString Original(const std::string& word) const {
    for (size_t i = 0; i < words_.size(); ++i)
      if (words_[i] == word) return args_[i];
    return base::Path(std::filesystem::u8path(word)).native();
  }

 private:
  const std::vector<base::PathString>& args_;
  std::vector<std::string> words_;
};

constexpr const char* kCommands[] = {"show", "set", "max", "copy", "diff", "cg", "backups", "restore", "slots"};

}  // namespace

int RunFbedit(const std::vector<base::PathString>& args, std::ostream& out, std::ostream& err,
              RunInfo* info) {
  RunInfo ignored;
  RunInfo& said = info != nullptr ? *info : ignored;
  const ArgumentWords arguments(args);
  const std::vector<std::string>& words = arguments.Words();
  // --help wins wherever it stands before "--", also after a mistake.
  for (const std::string& word : words) {
    if (word == "--") break;
    if (word == "--help" || word == "-h") {
      out << kHelp;
      return kExitDone;
    }
  }
  // --version alone, as other tools take it.
  if (words.size() == 1 && words[0] == "--version") {
    out << "fbedit " FB_EDIT_VERSION_TEXT "\n";
    return kExitDone;
  }
  if (words.empty()) return UsageError(err, "a command is needed");
  if (words[0].empty() || words[0][0] != '-') {
    if (std::find(std::begin(kCommands), std::end(kCommands), words[0]) == std::end(kCommands))
      return UsageError(err, "unknown command '" + PrintableText(words[0]) + "'");
  }

  CLI::App app("fbedit", "fbedit");
  app.set_help_flag();  // --help is answered above, with the tool's own text
  app.allow_windows_style_options(false);  // "/x" is a path, not an option
  app.require_subcommand(1);
  bool json = false;
  bool noBackup = false;
  std::string file, onOff, id;

  CLI::App* show = app.add_subcommand("show");
  show->add_flag("--json", json);
  show->add_option("FILE", file)->required();

  std::vector<std::string> assignments;
  CLI::App* set = app.add_subcommand("set");
  set->add_flag("--no-backup", noBackup);
  set->add_option("FILE", file)->required();
  set->add_option("ASSIGNMENT", assignments)->required();

  std::string what;
  CLI::App* max = app.add_subcommand("max");
  max->add_flag("--no-backup", noBackup);
  max->add_option("FILE", file)->required();
  max->add_option("WHAT", what)
      ->required()
      ->check(CLI::IsMember({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "all", "hp", "world"}));

  std::string which, toFile, toWhich;
  CLI::App* copy = app.add_subcommand("copy");
  copy->add_flag("--no-backup", noBackup);
  copy->add_flag("--json", json);
  copy->add_option("FROM", file)->required();
  copy->add_option("N", which)->required()->check(
      CLI::IsMember({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "all"}));
  copy->add_option("TO", toFile)->required();
  copy->add_option("M", toWhich)->check(CLI::IsMember({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

  std::string newFile;
  CLI::App* diff = app.add_subcommand("diff");
  diff->add_flag("--json", json);
  diff->add_option("OLD|ID", file)->required();
  const CLI::Option* newGiven = diff->add_option("NEW", newFile);

  CLI::App* cg = app.add_subcommand("cg");
  cg->add_flag("--no-backup", noBackup);
  cg->add_option("on|off", onOff)->required()->check(CLI::IsMember({"on", "off"}));
  cg->add_option("FILE", file)->required();

  CLI::App* backups = app.add_subcommand("backups");
  backups->add_flag("--json", json);

  CLI::App* slots = app.add_subcommand("slots");
  slots->add_flag("--json", json);
  slots->add_option("FOLDER", file)->required();

  CLI::App* restore = app.add_subcommand("restore");
  restore->add_flag("--no-backup", noBackup);
  restore->add_option("ID", id)->required();

  try {
    std::vector<std::string> reversed(words.rbegin(), words.rend());  // the order CLI11 takes
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return UsageError(err, PrintableText(e.what()));
  }

  const bool backup = !noBackup;
  const base::Path filePath(arguments.Original(file));
  if (show->parsed()) {
    said.json = json;
    return ShowSave(filePath, json, out, err);
  }
  said.writes = set->parsed() || max->parsed() || copy->parsed() || cg->parsed() || restore->parsed();
  said.diff = diff->parsed();
  if (set->parsed()) return SetValues(filePath, assignments, backup, out, err);
  if (max->parsed()) return MaxValues(filePath, what, backup, out, err);
  if (copy->parsed()) {
    said.json = json;
    return CopyCharacters(filePath, which, base::Path(arguments.Original(toFile)), toWhich, backup, json, out, err);
  }
  if (diff->parsed()) {
    said.json = json;
    if (newGiven->count() == 0) return DiffRestorePoint(file, json, out, err);
    return DiffSaves(filePath, base::Path(arguments.Original(newFile)), json, out, err);
  }
  if (cg->parsed()) return RewriteCgFlags(filePath, onOff == "on", backup, out, err);
  if (backups->parsed()) {
    said.json = json;
    return ListRestorePoints(json, out, err);
  }
  if (restore->parsed()) return RestoreFiles(id, backup, out, err);
  if (slots->parsed()) {
    said.json = json;
    return ListSlots(filePath, json, out, err);
  }
  return UsageError(err, "a command is needed");
}

}  // namespace fbedit
