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
int runDevice(const CliArgs& args);
// In kestrava-cli-map only.
int runMap(const CliArgs& args);

// The usage text, printed on stderr for wrong usage (exit 1).
int usageError();

// Takes "--data DIR" out of the arguments and makes DIR the folder the tool
// reads its settings from (and init-settings writes to). 0, or the exit
// status after a message.
int takeDataFolder(CliArgs& args);

// The program that runs `kestrava-cli map` (runMap), kept beside
// kestrava-cli so that only the map loads Qt.
inline constexpr const char* kMapProgramName = "kestrava-cli-map";
