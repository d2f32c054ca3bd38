/*
 * Reads the arguments once from left to right and builds the help text. Help, version and errors
 * return at once with a fresh result that drops what was gathered before, so the first of them
 * decides. Otherwise the action stays Run.
 */
#include "app/command_line.h"

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      return {CommandLine::Action::Help, {}, {}, {}};
    } else if (!optionsEnded && argument == "--version") {
      return {CommandLine::Action::Version, {}, {}, {}};
    } else if (!optionsEnded && argument == "--data") {
      // An empty dataFolder means "not given yet", which is why an empty value is refused below.
      if (!line.dataFolder.empty()) return {CommandLine::Action::Fail, {}, {}, "--data is given twice"};
      if (i + 1 >= arguments.size() || arguments[i + 1].empty())
        return {CommandLine::Action::Fail, {}, {}, "--data needs a folder"};
      // Steps over the folder so it is not read as a file: in "--data d a.gpx", i goes from 0 to 1
      // and a.gpx comes next.
      line.dataFolder = arguments[++i];
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      return {CommandLine::Action::Fail, {}, {}, "unknown option " + argument};
    } else {
      // A lone "-" lands here too, as does "-x.gpx" after "--".
      line.gpxFiles.push_back(argument);
    }
  }
  return line;
}

std::string usageText(const std::string& program) {
  return "Usage: " + program +
         " [--data DIR] [FILE ...]\n"
         "A geocaching companion: lists the caches of GPX files by distance from a centre.\n"
         "\n"
         "  FILE ...    open these GPX files or ZIP archives (several as one list) instead\n"
         "              of the last ones; the next start reopens them\n"
         "  --data DIR  keep settings, logs and pages in DIR (made if missing) instead of\n"
         "              the program folder or the user's folders\n"
         "  --help      show this text and exit\n"
         "  --version   show the version and exit\n";
}
