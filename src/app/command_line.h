// The program's command line: "Kestrava [--data DIR] [FILE ...]", "--help", "--version".
// Files given there (GPX files or ZIP archives, several as one list) are
// opened instead of the last ones and are what the next start reopens, as
// if they had been chosen with "Load GPX File".
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  enum class Action { Run, Help, Version, Fail };
  Action action = Action::Run;
  std::vector<std::string> gpxFiles;  // none: the last files, or the question for one
  std::string dataFolder;  // --data DIR: where the program writes; empty: its own rule
  std::string error;    // for Fail: what was wrong, for the error stream
};

// `arguments` without the program's own name, as the window system's
// options have already been taken out.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help; `program` is the name the program was started by.
std::string usageText(const std::string& program);
