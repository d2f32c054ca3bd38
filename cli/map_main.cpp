// kestrava-cli-map: the map command of kestrava-cli in a program of its own,
// the only one of the two that links Qt. `kestrava-cli map ARGS` runs
// `kestrava-cli-map ARGS` from its own folder.
#include "allocator_tuning.h"
#include "cachedb/cache_database.h"
#include "commands.h"
#include "session.h"

int main(int argc, char** argv) {
  // Files as large as the ones read in parallel parts, as for kestrava-cli.
  tuneAllocatorForLargeInput(argv, CacheDatabase::kParallelLoadMinimumBytes);
  CliArgs args(argv + 1, argv + argc);
  if (const int status = takeDataFolder(args)) endProcess(status);
  endProcess(runMap(args));
}
