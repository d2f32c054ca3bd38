#include "commands.h"

int runList(const CliArgs&) { return usageError(); }
