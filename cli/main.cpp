// kestrava-cli: the program's list, pages, reports and exports without a
// window, through the same logic the list view uses.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "allocator_tuning.h"
#include "cachedb/cache_database.h"
#include "commands.h"
#include "persist/path.h"
#include "session.h"

namespace {

// `map` draws with Qt, which no other command needs: it is a program of its
// own beside this one, so that the others start without the dynamic loader
// mapping Qt and what Qt loads. It takes the arguments after "map" (--data
// too) and ends with the status of the command.
int runMapProgram(int argc, char** argv) {
  // The folder of the running executable, not of a link to it (/usr/bin).
  const std::string program = CPath().GetAppFolder() + "/" + kMapProgramName;
  std::vector<char*> arguments{const_cast<char*>(program.c_str())};
  arguments.insert(arguments.end(), argv + 2, argv + argc);
  arguments.push_back(nullptr);
  std::fflush(nullptr);
  execv(program.c_str(), arguments.data());
  const int error = errno;
  std::fprintf(stderr, "kestrava-cli map needs the program %s beside kestrava-cli: %s: %s\n", kMapProgramName,
               program.c_str(), std::strerror(error));
  return 2;
}

int run(int argc, char** argv) {
  if (argc < 2) return usageError();
  const std::string command = argv[1];
  CliArgs args(argv + 2, argv + argc);
  if (const int status = takeDataFolder(args)) return status;
  if (command == "list") return runList(args);
  if (command == "settings") return runSettings(args);
  if (command == "init-settings") return runInitSettings(args);
  if (command == "page") return runPage(args);
  if (command == "report") return runReport(args);
  if (command == "export") return runExport(args);
  if (command == "gsak") return runGsak(args);
  if (command == "fieldnotes") return runFieldNotes(args);
  if (command == "device") return runDevice(args);
  return usageError();
}

}  // namespace

int main(int argc, char** argv) {
  // The map's program tunes its own allocator as it starts.
  if (argc >= 2 && std::strcmp(argv[1], "map") == 0) endProcess(runMapProgram(argc, argv));
  // Files as large as the ones read in parallel parts.
  tuneAllocatorForLargeInput(argv, CacheDatabase::kParallelLoadMinimumBytes);
  endProcess(run(argc, argv));
}
