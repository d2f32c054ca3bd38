#include "commands.h"

int runExport(const CliArgs&) { return usageError(); }
