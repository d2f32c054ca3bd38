#include "commands.h"

int runReport(const CliArgs&) { return usageError(); }
