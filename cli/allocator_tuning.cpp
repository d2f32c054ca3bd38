#include "allocator_tuning.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

void tuneAllocatorForLargeInput(char** argv, unsigned long long largeBytes) {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables != nullptr) {
    // Run again by the lines below: the allocator has read them.
    if (std::strcmp(tunables, kLargeInputTunables) == 0) unsetenv("GLIBC_TUNABLES");
    return;
  }
  bool large = false;
  for (char** argument = argv + 1; *argument != nullptr && !large; ++argument) {
    struct stat status {};
    large = stat(*argument, &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<unsigned long long>(status.st_size) >= largeBytes;
  }
  if (!large || setenv("GLIBC_TUNABLES", kLargeInputTunables, 1) != 0) return;
  execv("/proc/self/exe", argv);
  // It could not be run again: on in this process, as it is.
  unsetenv("GLIBC_TUNABLES");
}
