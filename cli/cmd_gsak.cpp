#include "commands.h"

int runGsak(const CliArgs&) { return usageError(); }
