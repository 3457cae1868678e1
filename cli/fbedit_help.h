#pragma once
// fbedit's usage and help texts, and its answer to bad usage.
#include <iosfwd>
#include <string>

namespace fbedit {

extern const char* const kUsage;  // the short usage, after a usage error
extern const char* const kHelp;   // --help

// "fbedit: PROBLEM" and the usage on `err`; returns kExitUsage.
int UsageError(std::ostream& err, const std::string& problem);

}  // namespace fbedit
