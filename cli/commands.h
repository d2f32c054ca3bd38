// The sub-commands of kestrava-cli. Each takes the arguments after its name
// and returns the process exit status.
#pragma once

#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

int runList(const CliArgs& args);
int runSettings(const CliArgs& args);
int runInitSettings(const CliArgs& args);
int runPage(const CliArgs& args);
int runReport(const CliArgs& args);
int runExport(const CliArgs& args);
int runGsak(const CliArgs& args);
int runFieldNotes(const CliArgs& args);
int runMap(const CliArgs& args);

// The usage text, printed on stderr for wrong usage (exit 1).
int usageError();
