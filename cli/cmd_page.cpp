#include "commands.h"

int runPage(const CliArgs&) { return usageError(); }
