// The program's command line: "Kestrava [--data DIR] [FILE.gpx]", "--help", "--version".
// A file given there is opened instead of the last one and becomes the file
// the next start reopens, as if it had been chosen with "Load GPX File".
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  enum class Action { Run, Help, Version, Fail };
  Action action = Action::Run;
  std::string gpxFile;  // empty: the last file, or the question for one
  std::string dataFolder;  // --data DIR: where the program writes; empty: its own rule
  std::string error;    // for Fail: what was wrong, for the error stream
};

// `arguments` without the program's own name, as the window system's
// options have already been taken out.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help; `program` is the name the program was started by.
std::string usageText(const std::string& program);
